/*
 * Checks ParseKeyPath with tables of accepted and refused texts, and FormatKeyPath with a path and
 * with a bare hive. The refused texts are compared with the full message, so a change of wording
 * in the parser shows up here.
 */
#include "ctl/key_path.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(KeyPathTest, AcceptsLongAndShortHiveNamesInAnyCase) {
  struct Case {
    std::string_view text;
    Hive hive;
    std::string_view path;
  };
  // Covers what must stay as written, such as a forward slash, letters outside ASCII and a
  // trailing space, and what must go, a single trailing backslash.
  const Case cases[] = {
      {"HKLM\\Software\\Brell Software", Hive::kLocalMachine, "Software\\Brell Software"},
      {"HKEY_LOCAL_MACHINE\\Software\\X", Hive::kLocalMachine, "Software\\X"},
      {"hkcu", Hive::kCurrentUser, ""},
      {"HKCU\\", Hive::kCurrentUser, ""},
      {"hkey_classes_root\\.txt", Hive::kClassesRoot, ".txt"},
      {"HKU\\S-1-5-18\\Software\\", Hive::kUsers, "S-1-5-18\\Software"},
      {"HKCC\\System/Slash\\Grüße ", Hive::kCurrentConfig, "System/Slash\\Grüße "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const std::optional<KeyPath> key = ParseKeyPath(c.text, &error);
    // Stops the test here on a failure, because the lines below dereference the optional.
    ASSERT_TRUE(key.has_value()) << error;
    EXPECT_EQ(key->hive, c.hive);
    EXPECT_EQ(key->path, c.path);
  }
}

TEST(KeyPathTest, RejectsUnknownHiveAndEmptyNames) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  // A text that starts with a backslash has an empty hive name, hence the empty quotes in its
  // message.
  const Case cases[] = {
      {"", "empty key path"},
      {"HKEY_LOCAL\\Software", "unknown hive 'HKEY_LOCAL'"},
      {"Software\\X", "unknown hive 'Software'"},
      {"\\HKLM\\X", "unknown hive ''"},
      {"HKLM\\\\", "empty key name in 'HKLM\\\\'"},
      {"HKLM\\a\\\\b", "empty key name in 'HKLM\\a\\\\b'"},
      {"HKLM\\\\a", "empty key name in 'HKLM\\\\a'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseKeyPath(c.text, &error).has_value());
    EXPECT_EQ(error, c.error);
  }
}

TEST(KeyPathTest, FormatsTheLongForm) {
  EXPECT_EQ(FormatKeyPath({Hive::kLocalMachine, "Software\\X"}), "HKEY_LOCAL_MACHINE\\Software\\X");
  // The root is written without a trailing backslash.
  EXPECT_EQ(FormatKeyPath({Hive::kUsers, ""}), "HKEY_USERS");
}

}  // namespace
}  // namespace vx
