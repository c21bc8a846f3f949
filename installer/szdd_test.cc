/*
 * Checks the SZDD compressor and expander against each other and against the external msexpand and
 * mscompress commands, so that a mistake shared by our two halves does not cancel out. The round
 * trips run one common table of samples, while the damage tests start from a valid stream and
 * shorten it or change its length field. Tests that touch files work in a TempDir of their own.
 * Inside a loop the names in.sz and out are reused, so each pass relies on the previous output
 * being truncated.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "installer/szdd_compressor.h"
#include "installer/szdd_expander.h"
#include "installer/test_support.h"

namespace vx {
namespace {

using testutil::AsBytes;
using testutil::ReadBytes;
using testutil::TempDir;

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  testutil::WriteFile(path, testutil::AsString(bytes));
}

struct Sample {
  const char* label;
  std::vector<uint8_t> bytes;
};

// Inputs chosen for the edges of a window compressor: nothing to match, matches that overlap
// themselves, leading spaces, incompressible noise and sizes far beyond the 4096-byte window. The
// label names the failing sample in a test message.
std::vector<Sample> Samples() {
  std::vector<uint8_t> distance_4096(5000);
  // A block repeated exactly 4096 bytes later: the one distance the window
  // holds but we do not use.
  const std::vector<uint8_t> noise = testutil::RandomBytes(4096, 7);
  std::copy(noise.begin(), noise.end(), distance_4096.begin());
  // The first 904 noise bytes fill the rest of the vector exactly, 4096 + 904 = 5000. Because the
  // noise is random, a long match for them is to be expected at that one distance only.
  std::copy(noise.begin(), noise.begin() + 904, distance_4096.begin() + 4096);
  std::vector<uint8_t> all_bytes;
  // 40 rounds of 256 values make 10240 bytes that repeat at distance 256, and each value has to
  // appear as a literal before it can be matched.
  for (int round = 0; round < 40; ++round) {
    for (int b = 0; b < 256; ++b) all_bytes.push_back(static_cast<uint8_t>(b));
  }
  return {
      {"empty", {}},
      {"one byte", {'x'}},
      {"two bytes", {'x', 'y'}},
      {"leading spaces", AsBytes(std::string(40, ' ') + "then text   and more spaces")},
      {"only spaces", AsBytes(std::string(5000, ' '))},
      {"long run", std::vector<uint8_t>(100000, 0)},
      {"short period", AsBytes([] {
         std::string s;
         // This gives 60000 bytes with a period of three, so a match longer than three bytes has
         // to copy from output it is still producing.
         for (int i = 0; i < 20000; ++i) s += "abc";
         return s;
       }())},
      {"random", testutil::RandomBytes(100000, 1)},
      {"all byte values", all_bytes},
      {"distance 4096", distance_4096},
      {"text", AsBytes(testutil::WordText(300000, 2))},
  };
}

TEST(SzddCompressorTest, WritesTheHeader) {
  // The second argument comes back as byte 9 of the header, and the input's length of 5 follows in
  // bytes 10 to 13, lowest byte first.
  const std::vector<uint8_t> out = SzddCompress(AsBytes("hello"), 'T');
  ASSERT_GE(out.size(), 14u);
  const std::vector<uint8_t> header(out.begin(), out.begin() + 14);
  const std::vector<uint8_t> expected = {'S',  'Z', 'D', 'D', 0x88, 0xF0, 0x27,
                                         0x33, 'A', 'T', 5,   0,    0,    0};
  EXPECT_EQ(header, expected);
}

// Only the text after the last dot counts, so "a.b.c" gives 'c'. Without a dot, or with nothing
// after it, the result is 0.
TEST(SzddCompressorTest, MissingCharIsTheLastCharacterOfTheExtension) {
  EXPECT_EQ(SzddMissingChar("SETUP.EXE"), 'E');
  EXPECT_EQ(SzddMissingChar("a.b.c"), 'c');
  EXPECT_EQ(SzddMissingChar("README"), 0);
  EXPECT_EQ(SzddMissingChar("trailing."), 0);
}

TEST(SzddCompressorTest, RoundTripsThroughLibmspack) {
  TempDir dir;
  for (const Sample& sample : Samples()) {
    WriteBytes(dir.Path("in.sz"), SzddCompress(sample.bytes));
    // ASSERT ends the test here, because comparing the output of a failed expansion would only add
    // noise.
    ASSERT_TRUE(ExpandSzddFile(dir.Path("in.sz"), dir.Path("out"), 0644).ok()) << sample.label;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole samples of up to 300000
    // bytes.
    EXPECT_TRUE(ReadBytes(dir.Path("out")) == sample.bytes) << sample.label;
  }
}

TEST(SzddCompressorTest, RoundTripsThroughMsexpand) {
  TempDir dir;
  for (const Sample& sample : Samples()) {
    WriteBytes(dir.Path("in.sz"), SzddCompress(sample.bytes));
    // msexpand works as a filter here, from stdin to stdout. If it is not installed, RunCommand
    // returns 127 and the test fails rather than being skipped.
    ASSERT_EQ(testutil::RunCommand({"msexpand"}, dir.Path("in.sz"), dir.Path("out")), 0)
        << sample.label;
    EXPECT_TRUE(ReadBytes(dir.Path("out")) == sample.bytes) << sample.label;
  }
}

TEST(SzddCompressorTest, CompressesRedundantData) {
  const std::vector<uint8_t> text = AsBytes(testutil::WordText(200000, 3));
  // The bounds are loose on purpose of the check: 200000 bytes of text must shrink below 100000,
  // and 90000 equal bytes below 11250.
  EXPECT_LT(SzddCompress(text).size(), text.size() / 2);
  EXPECT_LT(SzddCompress(std::vector<uint8_t>(90000, 'z')).size(), 90000u / 8);
}

TEST(SzddExpanderTest, ExpandsMscompressOutput) {
  TempDir dir;
  const std::vector<uint8_t> text = AsBytes(testutil::WordText(150000, 4));
  WriteBytes(dir.Path("doc.txt"), text);
  // mscompress leaves its result beside the input under the name with "_" appended, so neither
  // standard stream carries data.
  ASSERT_EQ(testutil::RunCommand({"mscompress", dir.Path("doc.txt")}, "/dev/null", "/dev/null"), 0);
  ASSERT_TRUE(ExpandSzddFile(dir.Path("doc.txt_"), dir.Path("out"), 0644).ok());
  EXPECT_TRUE(ReadBytes(dir.Path("out")) == text);
}

// Replaces the header's length in bytes 10 to 13, lowest byte first: 1000 is 0x3E8 and becomes E8
// 03 00 00. The stream must hold at least 14 bytes. It is taken by value, so the caller's copy
// stays intact for the next case.
std::vector<uint8_t> WithLength(std::vector<uint8_t> szdd, uint32_t length) {
  for (int i = 0; i < 4; ++i) szdd[10 + i] = static_cast<uint8_t>(length >> (8 * i));
  return szdd;
}

TEST(SzddExpanderTest, RefusesDamagedStreams) {
  const std::vector<uint8_t> text = AsBytes(testutil::WordText(20000, 5));
  const std::vector<uint8_t> good = SzddCompress(text);
  // The header survives the cut and still announces 20000 bytes, so the missing data has to be
  // noticed from the output.
  std::vector<uint8_t> cut(good.begin(), good.end() - 100);
  // The signature departs from the regular one at the third byte, so this stream is refused for
  // its format.
  std::vector<uint8_t> qbasic = {'S',  'Z', ' ', 0x88, 0xF0, 0x27, 0x33,
                                 0xD1, 1,   0,   0,    0,    0xFF, 'x'};
  const std::vector<Sample> cases = {
      {"plain text", AsBytes("just some text, not compressed at all")},
      {"header only half", std::vector<uint8_t>(good.begin(), good.begin() + 9)},
      {"stream cut short", cut},
      {"length too large", WithLength(good, static_cast<uint32_t>(text.size() + 1))},
      {"length too small", WithLength(good, static_cast<uint32_t>(text.size() - 1))},
      {"qbasic variant", qbasic},
  };
  TempDir dir;
  for (const Sample& c : cases) {
    WriteBytes(dir.Path("in.sz"), c.bytes);
    EXPECT_EQ(ExpandSzddFile(dir.Path("in.sz"), dir.Path("out"), 0644).code, EBADMSG) << c.label;
  }
  // Output stops at the header's length rather than running on.
  WriteBytes(dir.Path("in.sz"), WithLength(good, 1000));
  ExpandSzddFile(dir.Path("in.sz"), dir.Path("out"), 0644);
  // The check is for at most 1000 because a failed expansion may leave any shorter part behind.
  EXPECT_LE(ReadBytes(dir.Path("out")).size(), 1000u);
}

TEST(SzddExpanderTest, ReportsFileErrorsWithTheirErrno) {
  TempDir dir;
  // ENOENT arises on both sides: first the source is missing, then the target's parent directory.
  EXPECT_EQ(ExpandSzddFile(dir.Path("missing"), dir.Path("out"), 0644).code, ENOENT);
  WriteBytes(dir.Path("in.sz"), SzddCompress(AsBytes("data")));
  EXPECT_EQ(ExpandSzddFile(dir.Path("in.sz"), dir.Path("no/such/dir"), 0644).code, ENOENT);
}

TEST(SzddExpanderTest, DoesNotFollowASymbolicLinkAtTheTarget) {
  TempDir dir;
  testutil::WriteFile(dir.Path("victim"), "untouched");
  ASSERT_EQ(symlink(dir.Path("victim").c_str(), dir.Path("link").c_str()), 0);
  WriteBytes(dir.Path("in.sz"), SzddCompress(AsBytes("attack")));
  // ELOOP is what open reports when O_NOFOLLOW meets a symbolic link as the last path component.
  // Reading the linked file afterwards shows that it was not truncated either.
  EXPECT_EQ(ExpandSzddFile(dir.Path("in.sz"), dir.Path("link"), 0644).code, ELOOP);
  EXPECT_EQ(testutil::ReadFile(dir.Path("victim")), "untouched");
}

TEST(SzddExpanderTest, CreatesTheTargetWithTheGivenMode) {
  TempDir dir;
  // The umask belongs to the whole process, so it is fixed for the two expansions and then
  // restored. With 022, both 0755 and 0644 pass through unchanged, whatever the shell had set.
  const mode_t old_umask = umask(022);
  WriteBytes(dir.Path("in.sz"), SzddCompress(AsBytes("#!/bin/sh\n")));
  ASSERT_TRUE(ExpandSzddFile(dir.Path("in.sz"), dir.Path("exec"), 0755).ok());
  ASSERT_TRUE(ExpandSzddFile(dir.Path("in.sz"), dir.Path("plain"), 0644).ok());
  umask(old_umask);
  struct stat info;
  ASSERT_EQ(stat(dir.Path("exec").c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permission, set-id and sticky bits, so an
  // unexpected special bit would fail too.
  EXPECT_EQ(info.st_mode & 07777, 0755u);
  ASSERT_EQ(stat(dir.Path("plain").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace vx
