/*
 * Compares the output of RoffEscape and ManPageHead with exact roff text; in these literals every
 * backslash is doubled.
 */
#include "platform/roff_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// The cases with dots show that position decides: at the start of the text or after a line break a
// dot is guarded, inside a line it is not.
TEST(RoffTextTest, EscapesWhatRoffWouldReadAsMarkup) {
  struct Case {
    const char* what;
    const char* text;
    const char* roff;
  } cases[] = {
      {"plain text stays", "run a job", "run a job"},
      {"a dash is the ASCII minus", "--home DIR", "\\-\\-home DIR"},
      {"a backslash prints as one", "HKLM\\Software", "HKLM\\eSoftware"},
      {"a leading dot is no request", ".reg files", "\\&.reg files"},
      {"a leading quote is no request", "'x'", "\\&'x'"},
      {"a dot after a line break too", "a\n.b", "a\n\\&.b"},
      {"a dot inside a line stays", "a.reg", "a.reg"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoffEscape(c.text), c.roff) << c.what;
}

// The "\\-" here comes from ManPageHead itself, as neither the name nor the summary holds a dash.
TEST(RoffTextTest, HeadNamesThePageAndItsSection) {
  EXPECT_EQ(ManPageHead("vxctl", "1", "1.0.0", "the tool"),
            ".TH VXCTL 1 \"\" \"Vantorix 1.0.0\" \"Vantorix Manual\"\n"
            ".SH NAME\nvxctl \\- the tool\n");
}

}  // namespace
}  // namespace vx
