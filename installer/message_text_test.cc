/*
 * Checks the formatter on a table of texts, arguments and results, and the error texts for known
 * and unknown codes. The expected system texts are those of the C library.
 */
#include "installer/message_text.h"

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

namespace vx {
namespace {

struct FormatCase {
  const char* text;
  std::vector<FormatArgument> arguments;
  const char* expected;
};

TEST(MessageTextTest, FormatsOnlyWithTheArgumentsPassed) {
  // Cases with a missing, unsuitable or unknown placeholder expect the text back unchanged. In "%s
  // %s" the first placeholder takes the only argument and the second stays.
  const std::vector<FormatCase> cases = {
      {"Setup failed.", {}, "Setup failed."},
      {"100%% done", {}, "100% done"},
      {"a %s b %d c %lx", {}, "a %s b %d c %lx"},
      {"trailing %", {}, "trailing %"},
      {"Code = 0x%lx", {uint64_t{0x1f}}, "Code = 0x1f"},
      {"%X", {uint64_t{255}}, "FF"},
      {"%d and %u", {int64_t{-5}, uint64_t{7}}, "-5 and 7"},
      {"%i%c", {int64_t{42}, uint64_t{'!'}}, "42!"},
      {"Install %s?", {std::string_view("Stashly")}, "Install Stashly?"},
      {"%s %s", {std::string_view("one")}, "one %s"},
      {"%d", {std::string_view("text")}, "%d"},
      {"%s", {int64_t{1}}, "%s"},
      {"%q", {int64_t{1}}, "%q"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(FormatText(c.text, c.arguments), c.expected) << c.text;
  }
}

// The last two codes have no system text; -1 must show as a 32-bit value.
TEST(MessageTextTest, SystemTextOrUnknownCode) {
  EXPECT_EQ(SystemErrorText(ENOENT), "No such file or directory");
  EXPECT_EQ(SystemErrorText(EBADMSG), "Bad message");
  EXPECT_EQ(SystemErrorText(0x7fff), "Unknown error. Code = 0x7fff");
  EXPECT_EQ(SystemErrorText(-1), "Unknown error. Code = 0xffffffff");
}

}  // namespace
}  // namespace vx
