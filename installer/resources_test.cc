/*
 * Exercises the resource block by building images with AppendResources and reading them back with
 * ReadResources, whole, bare or with single bytes altered. The damage tests compute byte offsets
 * by hand from the lengths in kTexts and the 4-byte code "code", so they depend on the block
 * layout. MappedFile is checked separately on real files in a temporary directory.
 */
#include "installer/resources.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "installer/test_support.h"

namespace vx {
namespace {

using testutil::AsBytes;

const std::array<std::string, kTextCount> kTexts = {"Caption", "Question?", "Failed.", "Bad TEMP."};

std::string_view View(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(ResourcesTest, ReadsBackTextsAndPayloadBehindTheCode) {
  // The literal is split because a hex escape takes in as many hex digits as follow, and the "E"
  // of "ELF" would be read as one.
  const std::vector<uint8_t> code = AsBytes(
      "\x7f"
      "ELF pretend code");
  const std::vector<uint8_t> payload = AsBytes("payload bytes");
  const std::vector<uint8_t> image = AppendResources(code, kTexts, payload);

  ResourceView view;
  size_t code_size = 0;
  ASSERT_EQ(ReadResources(image, &view, &code_size), ResourceState::kPresent);
  EXPECT_EQ(code_size, code.size());
  EXPECT_TRUE(std::equal(code.begin(), code.end(), image.begin()));
  for (int id = 1; id <= kTextCount; ++id) EXPECT_EQ(view.Text(id), kTexts[id - 1]);
  ASSERT_TRUE(view.payload.has_value());
  EXPECT_EQ(View(*view.payload), "payload bytes");
}

TEST(ResourcesTest, PayloadIsOptionalAndMissingTextsReadEmpty) {
  const std::vector<uint8_t> image = AppendResources(AsBytes("code"), kTexts, std::nullopt);
  ResourceView view;
  ASSERT_EQ(ReadResources(image, &view), ResourceState::kPresent);
  EXPECT_FALSE(view.payload.has_value());
  EXPECT_EQ(ResourceView{}.Text(2), "");
  // Ids start at 1, so 0 and 5 lie just outside both ends of the range and must not index the
  // array.
  EXPECT_EQ(view.Text(0), "");
  EXPECT_EQ(view.Text(5), "");
}

TEST(ResourcesTest, ABareExecutableHasNone) {
  ResourceView view;
  size_t code_size = 0;
  // Longer than the 24-byte trailer, so the answer comes from the magic comparison; the empty
  // image below is turned away by its size instead.
  const std::vector<uint8_t> bare = AsBytes(
      "\x7f"
      "ELF and nothing else, no trailer here at all");
  EXPECT_EQ(ReadResources(bare, &view, &code_size), ResourceState::kNone);
  EXPECT_EQ(code_size, bare.size());
  EXPECT_EQ(ReadResources({}, &view), ResourceState::kNone);
}

TEST(ResourcesTest, DamagedBlocksAreRecognised) {
  const std::vector<uint8_t> image = AppendResources(AsBytes("code"), kTexts, AsBytes("data"));
  ResourceView view;

  // The trailer still records offset 4 and the old block length, but one byte fewer now lies in
  // front of it, so the two no longer add up.
  std::vector<uint8_t> shortened = image;  // a byte lost before the block
  shortened.erase(shortened.begin());
  EXPECT_EQ(ReadResources(shortened, &view), ResourceState::kDamaged);

  std::vector<uint8_t> overlong = image;  // a resource length reaching past the block
  // Skips the 4 code bytes, then the type and id, to reach the low byte of the first length.
  // "Caption" goes from 7 to 255 bytes, while only 100 bytes of the block follow that header.
  overlong[4 + 8] = 0xFF;
  EXPECT_EQ(ReadResources(overlong, &view), ResourceState::kDamaged);

  std::array<std::string, kTextCount> twice = kTexts;
  std::vector<uint8_t> doubled = AppendResources(AsBytes("code"), twice, AsBytes("data"));
  // Turn text 2 into a second text 1.
  const size_t second = 4 + 16 + kTexts[0].size();
  // `second` is 4 + 16 + 7 = 27, where the header of text 2 begins. Its id sits 4 bytes further
  // on, at 31, and the low byte alone turns 2 into 1.
  doubled[second + 4] = 1;
  EXPECT_EQ(ReadResources(doubled, &view), ResourceState::kDamaged);
}

TEST(ResourcesTest, ReplacingTheBlockKeepsTheCode) {
  const std::vector<uint8_t> code = AsBytes(
      "\x7f"
      "ELF code");
  const std::vector<uint8_t> first = AppendResources(code, kTexts, AsBytes("first"));
  ResourceView view;
  size_t code_size = 0;
  ASSERT_EQ(ReadResources(first, &view, &code_size), ResourceState::kPresent);
  // Cutting at `code_size` drops the old block together with its trailer, so blocks do not pile up
  // when a stub is given new resources.
  const std::vector<uint8_t> second =
      AppendResources(std::span<const uint8_t>(first).first(code_size), kTexts, AsBytes("second"));
  ASSERT_EQ(ReadResources(second, &view, &code_size), ResourceState::kPresent);
  EXPECT_EQ(code_size, code.size());
  EXPECT_EQ(View(*view.payload), "second");
}

TEST(ResourcesTest, MapsAWholeFile) {
  testutil::TempDir dir;
  testutil::WriteFile(dir.Path("file"), "mapped contents");
  MappedFile file;
  ASSERT_EQ(file.Open(dir.Path("file")), 0);
  EXPECT_EQ(View(file.bytes()), "mapped contents");

  testutil::WriteFile(dir.Path("empty"), "");
  MappedFile empty;
  // An empty file must succeed without a mapping, unlike the missing file below, which reports the
  // errno of open.
  ASSERT_EQ(empty.Open(dir.Path("empty")), 0);
  EXPECT_TRUE(empty.bytes().empty());

  MappedFile missing;
  EXPECT_EQ(missing.Open(dir.Path("missing")), ENOENT);
}

}  // namespace
}  // namespace vx
