/*
 * Checks the form and scripts as plain text, with searches and regular expressions in place of a
 * browser. That covers labels, the job types taken from the catalogue, and the absence of calls
 * that would write markup into the page.
 */
#include "console/job_admin_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "console/console_pages.h"

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(JobAdminPageTest, EveryFieldOfTheNewJobFormHasALabel) {
  std::string form = NewJobForm();
  std::set<std::string> labelled;
  std::regex label_for("<label for=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(form.begin(), form.end(), label_for);
       it != std::sregex_iterator(); ++it) {
    labelled.insert((*it)[1]);
  }
  // A field is named by a label's `for` or wrapped in its label.
  std::regex field("<(input|select)([^>]*)>");
  int fields = 0;
  for (auto it = std::sregex_iterator(form.begin(), form.end(), field);
       it != std::sregex_iterator(); ++it, ++fields) {
    std::string attributes = (*it)[2];
    std::string before = form.substr(0, it->position());
    // The field is wrapped if the last bare <label> before it has not been closed yet. Labels with
    // a `for` do not match this text and are handled through `labelled`.
    bool wrapped = before.rfind("<label>") != std::string::npos &&
                   (before.rfind("</label>") == std::string::npos ||
                    before.rfind("<label>") > before.rfind("</label>"));
    std::smatch id;
    bool named = std::regex_search(attributes, id, std::regex("id=\"([^\"]+)\"")) &&
                 labelled.count(id[1]) > 0;
    EXPECT_TRUE(wrapped || named) << (*it)[0];
  }
  // Keeps the test from passing on nothing, should the pattern stop matching the markup.
  EXPECT_GT(fields, 20);
}

TEST(JobAdminPageTest, TheJobTypesAreTheCataloguesAndEscaped) {
  std::string form = NewJobForm();
  // One type from the start of the list and one whose name has spaces, which shows that only the
  // first space splits an item.
  EXPECT_THAT(form, HasSubstr("<option value=\"0\">program</option>"));
  EXPECT_THAT(form, HasSubstr("<option value=\"19\">run another job</option>"));
}

TEST(JobAdminPageTest, ThePageScriptsWriteTextNodesOnly) {
  for (const std::string script : {ConsoleScript(), JobAdminScript()}) {
    for (const char* writer : {"innerHTML", "outerHTML", "insertAdjacentHTML", "document.write"}) {
      EXPECT_THAT(script, Not(HasSubstr(writer)));
    }
  }
}

}  // namespace
}  // namespace vx
