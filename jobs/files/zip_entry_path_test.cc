/*
 * Two table-driven suites check which archive entry names and which link targets are accepted. A
 * row holds the input and the expected answer, and its `what` is the text shown for the case. A
 * refused entry name is a row with no expected parts, so the name test branches on that before it
 * looks at a path.
 */
#include "jobs/files/zip_entry_path.h"

#include <gtest/gtest.h>

#include "testing/test_name.h"

namespace vx {
namespace {

struct NameCase {
  const char* what;
  std::string name;
  // The names below the folder, or empty when the entry is refused.
  std::vector<std::string> names;
  // Set where the name ends in "/" and still has parts, as "a/b/" does. Refused rows such as "./"
  // leave it false, since the test returns before comparing it.
  bool folder = false;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.what; }

class SafeEntryPathTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeEntryPathTest, KeepsEveryEntryBelowTheFolder) {
  const NameCase& c = GetParam();
  std::optional<EntryPath> path = SafeEntryPath(c.name);
  // "/" and "./" have nothing left once empty and dot parts are dropped; they must give no path at
  // all, not a path without names.
  if (c.names.empty()) {
    EXPECT_FALSE(path) << c.name;
    return;
  }
  // Must be fatal: the next lines dereference the optional.
  ASSERT_TRUE(path) << c.name;
  EXPECT_EQ(path->names, c.names);
  EXPECT_EQ(path->folder, c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SafeEntryPathTest,
    ::testing::Values(
        NameCase{"a plain file", "report.txt", {"report.txt"}},
        NameCase{"a file in folders", "a/b/c.txt", {"a", "b", "c.txt"}},
        NameCase{"a folder entry", "a/b/", {"a", "b"}, true},
        NameCase{"dot and empty names are dropped", "./a//./b", {"a", "b"}},
        NameCase{"three dots is a name", "...", {"..."}}, NameCase{"dot dot first", "../x", {}},
        NameCase{"dot dot climbing out", "a/../../x", {}},
        NameCase{"dot dot staying inside is refused too", "a/../x", {}},
        NameCase{"dot dot last", "a/..", {}}, NameCase{"an absolute name", "/etc/passwd", {}},
        NameCase{"a Windows path", "a\\..\\..\\x", {}}, NameCase{"a drive path", "c:\\x", {}},
        NameCase{"a backslash in a name", "a\\b", {}}, NameCase{"empty", "", {}},
        NameCase{"only a slash", "/", {}}, NameCase{"only a dot folder", "./", {}}),
    NameFromWhat());

struct LinkCase {
  const char* what;
  // The link's own path in parts, its own name last. The parts before it are the levels a target
  // may climb: {"a", "b", "l"} allows "../../x", while {"l"} does not even allow "../x".
  std::vector<std::string> link;
  std::string target;
  bool inside;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.what; }

class LinkStaysInsideTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkStaysInsideTest, AcceptsOnlyTargetsThatCannotLeave) {
  const LinkCase& c = GetParam();
  // "b/../x" is refused from {"a", "l"} although as plain text it comes to a/x: ".." counts only
  // at the front of a target.
  EXPECT_EQ(LinkStaysInside(c.link, c.target), c.inside) << c.target;
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkStaysInsideTest,
    ::testing::Values(LinkCase{"a sibling", {"l"}, "x", true},
                      LinkCase{"down into a folder", {"l"}, "a/b/x", true},
                      LinkCase{"the folder itself", {"l"}, ".", true},
                      LinkCase{"up one from one deep", {"a", "l"}, "../x", true},
                      LinkCase{"up to the folder from one deep", {"a", "l"}, "..", true},
                      LinkCase{"up two from two deep", {"a", "b", "l"}, "../../x", true},
                      LinkCase{"up from the top", {"l"}, "../x", false},
                      LinkCase{"up two from one deep", {"a", "l"}, "../../x", false},
                      LinkCase{"dot dot after a name", {"a", "l"}, "b/../x", false},
                      LinkCase{"absolute", {"l"}, "/etc", false},
                      LinkCase{"backslashes", {"l"}, "a\\b", false},
                      LinkCase{"empty", {"l"}, "", false}),
    NameFromWhat());

}  // namespace
}  // namespace vx
