/*
 * Checks the payload container from both sides: entries written by PayloadWriter are read back
 * with ParsePayload, and hand-built byte strings pin down the layout and the error codes. The
 * builders Concat, U32 and Head assemble raw bytes without going through the writer, so damage the
 * writer would not produce can be spelled out piece by piece. Entry names are tested twice, inside
 * whole payloads and directly through IsSafeEntryName.
 */
#include "installer/payload.h"

#include <gtest/gtest.h>

#include "installer/test_support.h"

namespace vx {
namespace {

using testutil::AsBytes;

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Each cast keeps the low 8 bits of the shifted value, so the least significant byte comes first:
// 100 gives 64 00 00 00 in hex.
std::vector<uint8_t> U32(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// An entry header and name, without its data.
std::vector<uint8_t> Head(uint32_t size, std::string_view name) {
  // The name is preceded by 9 fixed bytes: the size, a time of 1 and a compressed flag of 0. The
  // size is only claimed here, so a case can state one that does not match the data it appends.
  std::vector<uint8_t> name_bytes = AsBytes(name);
  name_bytes.push_back(0);
  return Concat({U32(size), U32(1), {0}, name_bytes});
}

TEST(PayloadTest, ReadsWhatTheWriterWrote) {
  PayloadWriter writer;
  writer.Add("README.TXT", 1000, false, AsBytes("plain"));
  // The negative time checks that the sign survives the trip through four stored bytes.
  writer.Add("SETUP.EXE", -7, true, AsBytes("SZDDxyz"));
  writer.Add("a..b", 0, false, AsBytes("x"));
  const std::vector<uint8_t> payload = writer.Finish();

  std::vector<PayloadEntry> entries;
  ASSERT_EQ(ParsePayload(payload, &entries), PayloadError::kNone);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "README.TXT");
  EXPECT_EQ(entries[0].time, 1000);
  EXPECT_FALSE(entries[0].compressed);
  EXPECT_EQ(testutil::AsString({entries[0].data.begin(), entries[0].data.end()}), "plain");
  EXPECT_EQ(entries[1].name, "SETUP.EXE");
  EXPECT_EQ(entries[1].time, -7);
  EXPECT_TRUE(entries[1].compressed);
  EXPECT_EQ(entries[1].data.size(), 7u);
  EXPECT_EQ(entries[2].name, "a..b");
}

TEST(PayloadTest, LayoutIsLittleEndianWithNulEndedNames) {
  PayloadWriter writer;
  writer.Add("AB", 0x01020304, true, AsBytes("xyz"));
  // Read in order: size 3, the time 0x01020304 with its low byte first, flag 1, "AB" with its NUL,
  // the three data bytes, and a zero u32 as the end marker.
  const std::vector<uint8_t> expected = {3,   0, 0,   0,   4,   3, 2, 1, 1, 'A',
                                         'B', 0, 'x', 'y', 'z', 0, 0, 0, 0};
  EXPECT_EQ(writer.Finish(), expected);
}

TEST(PayloadTest, EndMarkerAloneIsAnEmptyPayloadAndTrailingBytesAreIgnored) {
  std::vector<PayloadEntry> entries;
  EXPECT_EQ(ParsePayload(U32(0), &entries), PayloadError::kNone);
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(ParsePayload(Concat({U32(0), AsBytes("junk")}), &entries), PayloadError::kNone);
  EXPECT_TRUE(entries.empty());
}

struct BadPayload {
  const char* label;
  std::vector<uint8_t> bytes;
  PayloadError error;
};

TEST(PayloadTest, RefusesDamagedPayloads) {
  // The damaged inputs differ in where they stop. "header cut short" has a size but only two bytes
  // of the time, while "size past the end" claims 100 bytes with 9 left. "huge size" uses the
  // largest u32, which would wrap if a parser added it to a 32-bit position. The last case puts a
  // good entry first, so names must be checked beyond the first entry.
  const std::vector<BadPayload> cases = {
      {"empty", {}, PayloadError::kTruncated},
      {"marker cut short", {0, 0, 0}, PayloadError::kTruncated},
      {"no end marker", Concat({Head(1, "A"), {'x'}}), PayloadError::kTruncated},
      {"header cut short", Concat({U32(5), {1, 0}}), PayloadError::kTruncated},
      {"name without NUL", Concat({U32(1), U32(0), {0}, AsBytes("NAME")}),
       PayloadError::kTruncated},
      {"size past the end", Concat({Head(100, "A"), AsBytes("short"), U32(0)}),
       PayloadError::kSizePastEnd},
      {"huge size", Concat({Head(0xFFFFFFFF, "A"), U32(0)}), PayloadError::kSizePastEnd},
      {"parent name", Concat({Head(1, ".."), {'x'}, U32(0)}), PayloadError::kBadName},
      {"dot name", Concat({Head(1, "."), {'x'}, U32(0)}), PayloadError::kBadName},
      {"empty name", Concat({Head(1, ""), {'x'}, U32(0)}), PayloadError::kBadName},
      {"directory part", Concat({Head(1, "sub/A"), {'x'}, U32(0)}), PayloadError::kBadName},
      {"climbing out", Concat({Head(1, "../A"), {'x'}, U32(0)}), PayloadError::kBadName},
      {"absolute", Concat({Head(1, "/etc/A"), {'x'}, U32(0)}), PayloadError::kBadName},
      {"backslash part", Concat({Head(1, "..\\A"), {'x'}, U32(0)}), PayloadError::kBadName},
      {"second entry bad", Concat({Head(1, "OK"), {'x'}, Head(1, "x/../../B"), {'y'}, U32(0)}),
       PayloadError::kBadName},
  };
  for (const BadPayload& c : cases) {
    std::vector<PayloadEntry> entries;
    EXPECT_EQ(ParsePayload(c.bytes, &entries), c.error) << c.label;
  }
}

TEST(PayloadTest, SafeNames) {
  // Dots count as harmful only when they are the whole name "." or "..", and a colon or a leading
  // dash is accepted.
  for (const char* name : {"SETUP.EXE", "a..b", "...", "-rf", "with space", "C:x"}) {
    EXPECT_TRUE(IsSafeEntryName(name)) << name;
  }
  for (const char* name : {"", ".", "..", "a/b", "/x", "a\\b", "x/"}) {
    EXPECT_FALSE(IsSafeEntryName(name)) << name;
  }
  // The length limit is inclusive: 255 characters pass and 256 do not.
  EXPECT_TRUE(IsSafeEntryName(std::string(255, 'n')));
  EXPECT_FALSE(IsSafeEntryName(std::string(256, 'n')));
}

}  // namespace
}  // namespace vx
