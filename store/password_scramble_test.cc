/*
 * Checks the scrambling in both directions: one fixed result, round trips over several keys, the
 * effect of a changed key, and the inputs that come back unchanged.
 */
#include "store/password_scramble.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

TEST(PasswordScrambleTest, FixedVectorWithTheDefaultKey) {
  // A fixed vector catches a change made alike to both directions, which a round trip would miss
  // and which would make stored passwords unreadable.
  const std::string stored("\x09\x2B\x6B\x24\xC5\x8F\x7D\xA9\xB1", 9);
  EXPECT_EQ(ScrambleForStore("Secret-42", ScrambleKey{}), stored);
  EXPECT_EQ(UnscrambleStoredPassword(stored, false, ScrambleKey{}), "Secret-42");
}

TEST(PasswordScrambleTest, RoundTrip) {
  // The last key drives the 32-bit product past its limit: (65535 + 255) * 65535 exceeds 2^32.
  const ScrambleKey keys[] = {ScrambleKey{}, ScrambleKey{0x0001, 0x0003, 0xFFFF},
                              ScrambleKey{0xFFFF, 0xFFFF, 0x0000}};
  std::string every_byte;
  for (int c = 0; c < 256; ++c) every_byte += static_cast<char>(c);
  const std::string texts[] = {"", "a", "pass word", every_byte, std::string(1000, 'z')};
  for (const ScrambleKey& key : keys) {
    for (const std::string& text : texts) {
      std::string stored = ScrambleForStore(text, key);
      EXPECT_EQ(stored.size(), text.size());
      EXPECT_EQ(UnscrambleStoredPassword(stored, false, key), text) << key.initial;
    }
  }
}

TEST(PasswordScrambleTest, KeyValuesMatter) {
  // Repeated letters must not show through, and a store written with other values must not
  // read back as the password.
  std::string stored = ScrambleForStore("aaaaaaaa", ScrambleKey{});
  EXPECT_NE(stored.find_first_not_of(stored[0]), std::string::npos);
  // Only the addend differs, by one, so the first byte still decodes and the mismatch starts
  // later.
  EXPECT_NE(UnscrambleStoredPassword(stored, false, ScrambleKey{0x5A3C, 0xCE6D, 0x58BE}),
            "aaaaaaaa");
}

TEST(PasswordScrambleTest, IniModeAndEmptyTextComeBackUnchanged) {
  const std::string stored("\x09\x2B\x6B", 3);
  EXPECT_EQ(UnscrambleStoredPassword(stored, true, ScrambleKey{}), stored);
  EXPECT_EQ(UnscrambleStoredPassword("plain", true, ScrambleKey{}), "plain");
  EXPECT_EQ(UnscrambleStoredPassword("", false, ScrambleKey{}), "");
}

}  // namespace
}  // namespace vx
