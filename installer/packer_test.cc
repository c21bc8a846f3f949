/*
 * Tests the command-line parser, the texts parser and Pack() itself. The Pack() tests share a
 * fixture that writes a small stub and a few inputs into a temporary directory, packs them into
 * "out" there, and reads the result back through ReadResources() and ParsePayload(). The packer's
 * output is thus judged by the reading code as well as by direct looks at bytes and file modes. A
 * test calls DoPack() before Load(), because Load() reads whatever "out" holds at that moment.
 */
#include "installer/packer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "installer/file_times.h"
#include "installer/payload.h"
#include "installer/szdd_expander.h"
#include "installer/test_support.h"

namespace vx {
namespace {

using testutil::ListDir;
using testutil::TempDir;
using Strings = std::vector<std::string>;

TEST(ParsePackArgsTest, AcceptsTheDocumentedForms) {
  PackArgs args;
  std::string error;
  // Both value forms appear here, "--stub s" and "--texts=t", and --store is repeated to show that
  // its values add up in order. After "--", "-dash" counts as a file although it begins with a
  // dash.
  ASSERT_TRUE(ParsePackArgs(Strings{"-o", "out", "--stub", "s", "--texts=t", "--store", "B",
                                    "--store=C", "a", "b/B", "--", "-dash"},
                            &args, &error))
      << error;
  EXPECT_EQ(args.output, "out");
  EXPECT_EQ(args.stub, "s");
  EXPECT_EQ(args.texts_file, "t");
  EXPECT_EQ(args.store, (Strings{"B", "C"}));
  EXPECT_EQ(args.files, (Strings{"a", "b/B", "-dash"}));

  // The same PackArgs is parsed into again, so the empty file list and the absent stub show that
  // nothing survives from the parse above. A command line without files is accepted here; Pack()
  // only warns about it.
  ASSERT_TRUE(ParsePackArgs(Strings{"--output=x"}, &args, &error));
  EXPECT_EQ(args.output, "x");
  EXPECT_TRUE(args.files.empty());
  EXPECT_FALSE(args.stub.has_value());
  // --help is accepted without an output name.
  ASSERT_TRUE(ParsePackArgs(Strings{"--help"}, &args, &error));
  EXPECT_TRUE(args.help);
}

TEST(ParsePackArgsTest, RefusesBadCommandLines) {
  // In order: no output name, -o without a value, an empty output name, --stub without a value, an
  // unknown option, and "--stubby=1", which would slip through if option names were matched by
  // prefix.
  const Strings cases[] = {
      {"file"},
      {"-o"},
      {"-o", ""},
      {"-o", "x", "--stub"},
      {"-o", "x", "--bogus"},
      {"-o", "x", "--stubby=1"},
  };
  for (const Strings& c : cases) {
    PackArgs args;
    std::string error;
    EXPECT_FALSE(ParsePackArgs(c, &args, &error)) << c.size();
    EXPECT_FALSE(error.empty());
  }
}

TEST(ParseTextsTest, FourLines) {
  std::array<std::string, kTextCount> texts;
  std::string error;
  ASSERT_TRUE(ParseTexts("one\ntwo\nthree\nfour\n", &texts, &error));
  EXPECT_EQ(texts[0], "one");
  EXPECT_EQ(texts[3], "four");
  // The CR goes with the line end, an empty third line is a valid text, and the last line needs no
  // end.
  ASSERT_TRUE(ParseTexts("one\r\ntwo\r\n\r\nfour", &texts, &error));
  EXPECT_EQ(texts[1], "two");
  EXPECT_EQ(texts[2], "");
  EXPECT_EQ(texts[3], "four");
  // Refused are no lines, three lines, five lines, a fifth line that is empty, and a NUL byte. The
  // last case gives its length, 9, because a view made from the bare literal would stop at the NUL
  // and fail for having two lines instead.
  for (std::string_view bad :
       std::initializer_list<std::string_view>{"", "a\nb\nc\n", "a\nb\nc\nd\ne\n", "a\nb\nc\nd\n\n",
                                               std::string_view("a\nb\0\nc\nd\n", 9)}) {
    EXPECT_FALSE(ParseTexts(bad, &texts, &error)) << bad;
  }
}

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The literal is split after \x7f because the E of ELF is itself a hex digit and would be read
    // as part of the escape. The length given, 13, is the code size that later tests expect.
    testutil::WriteFile(dir_.Path("stub"),
                        std::string("\x7f"
                                    "ELF stub code",
                                    13),
                        0755);
    testutil::WriteFile(dir_.Path("SETUP.EXE"), "#!/bin/sh\necho setup\n");
    testutil::WriteFile(dir_.Path("readme.txt"), testutil::WordText(40000, 21));
    testutil::WriteFile(dir_.Path("raw.dat"), "stored as it is");
    // Only readme.txt gets a fixed modification time; it is the one whose packed time is compared.
    const struct timespec times[2] = {{1100000000, 0}, {1100000000, 0}};
    utimensat(AT_FDCWD, dir_.Path("readme.txt").c_str(), times, 0);
  }

  // Files become full paths in the temporary directory, while --store names are set by the tests
  // as plain base names, which is what the packer matches.
  PackArgs Args(Strings files) {
    PackArgs args;
    args.output = dir_.Path("out");
    args.stub = dir_.Path("stub");
    for (const std::string& file : files) args.files.push_back(dir_.Path(file));
    return args;
  }

  // The default stub is a path that should not exist, so a test that clears args.stub gets an
  // error rather than some stub found by chance. Clearing the warnings keeps each call's list
  // separate.
  bool DoPack(const PackArgs& args, std::string* error = nullptr) {
    std::string ignored;
    warnings_.clear();
    return Pack(args, "/nonexistent/packstart", kBias, &warnings_, error ? error : &ignored);
  }

  // Reads the built installer's resources and entries.
  void Load(std::vector<PayloadEntry>* entries) {
    // A failed ASSERT here returns from Load() only; the calling test goes on, which is why
    // callers assert the entry count before they index.
    image_ = testutil::ReadBytes(dir_.Path("out"));
    ASSERT_EQ(ReadResources(image_, &view_), ResourceState::kPresent);
    ASSERT_TRUE(view_.payload.has_value());
    ASSERT_EQ(ParsePayload(*view_.payload, entries), PayloadError::kNone);
  }

  // Not zero, so that the time comparison can notice a bias lost on the way through Pack().
  static constexpr int64_t kBias = -3600;
  TempDir dir_;
  Strings warnings_;
  std::vector<uint8_t> image_;
  ResourceView view_;
};

TEST_F(PackTest, PacksFilesInOrderCompressedUnlessStored) {
  PackArgs args = Args({"readme.txt", "raw.dat", "SETUP.EXE"});
  args.store = {"raw.dat"};
  std::string error;
  ASSERT_TRUE(DoPack(args, &error)) << error;
  EXPECT_TRUE(warnings_.empty());

  std::vector<PayloadEntry> entries;
  Load(&entries);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "readme.txt");
  EXPECT_EQ(entries[1].name, "raw.dat");
  EXPECT_EQ(entries[2].name, "SETUP.EXE");
  EXPECT_TRUE(entries[0].compressed);
  EXPECT_FALSE(entries[1].compressed);
  EXPECT_TRUE(entries[2].compressed);
  EXPECT_EQ(entries[0].time, UtcToPackedTime(1100000000, kBias));
  EXPECT_EQ(testutil::AsString({entries[1].data.begin(), entries[1].data.end()}),
            "stored as it is");

  // The compressed entry expands to the file.
  testutil::WriteFile(dir_.Path("entry.sz"),
                      testutil::AsString({entries[0].data.begin(), entries[0].data.end()}));
  ASSERT_TRUE(ExpandSzddFile(dir_.Path("entry.sz"), dir_.Path("expanded"), 0644).ok());
  EXPECT_EQ(testutil::ReadFile(dir_.Path("expanded")), testutil::ReadFile(dir_.Path("readme.txt")));

  // Default texts, the stub's code in front, an executable result.
  for (int id = 1; id <= kTextCount; ++id) EXPECT_EQ(view_.Text(id), kDefaultTexts[id - 1]);
  // The stub's 13 bytes must come through unchanged at the front, since they are the program that
  // runs.
  EXPECT_EQ(testutil::AsString({image_.begin(), image_.begin() + 13}), std::string("\x7f"
                                                                                   "ELF stub code",
                                                                                   13));
  struct stat info;
  ASSERT_EQ(stat(dir_.Path("out").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & 0100, 0u);
}

TEST_F(PackTest, RepackingReplacesThePayloadAndKeepsTheTexts) {
  testutil::WriteFile(dir_.Path("texts"), "Cap\nAsk?\nFailed\nNo temp\n");
  PackArgs args = Args({"readme.txt", "SETUP.EXE"});
  args.texts_file = dir_.Path("texts");
  ASSERT_TRUE(DoPack(args));
  // Both packs write to "out", so the first result is moved aside to serve as the stub of the
  // second.
  ASSERT_EQ(rename(dir_.Path("out").c_str(), dir_.Path("first").c_str()), 0);

  args = Args({"SETUP.EXE"});
  args.stub = dir_.Path("first");
  ASSERT_TRUE(DoPack(args));
  std::vector<PayloadEntry> entries;
  Load(&entries);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "SETUP.EXE");
  EXPECT_EQ(view_.Text(1), "Cap");
  EXPECT_EQ(view_.Text(4), "No temp");
  // The code size is still 13 after two packs. Had the new resource block been put behind the old
  // one, the first block would count as code and the size would be larger.
  size_t code_size = 0;
  ReadResources(image_, &view_, &code_size);
  EXPECT_EQ(code_size, 13u);
}

TEST_F(PackTest, NoFilesGivesTheEmptyPayloadWithAWarning) {
  ASSERT_TRUE(DoPack(Args({})));
  std::vector<PayloadEntry> entries;
  Load(&entries);
  EXPECT_TRUE(entries.empty());
  // Four bytes are the end marker alone.
  EXPECT_EQ(view_.payload->size(), 4u);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("SETUP.EXE"), std::string::npos);
}

TEST_F(PackTest, RefusesWhatWouldMakeABadInstallerAndWritesNothing) {
  ASSERT_EQ(mkdir(dir_.Path("sub").c_str(), 0700), 0);
  // The paths differ but the base names are equal, and only base names go into the payload.
  testutil::WriteFile(dir_.Path("sub/readme.txt"), "same name");
  testutil::WriteFile(dir_.Path("empty"), "");
  testutil::WriteFile(dir_.Path("not-elf"), "#!/bin/sh\n");
  testutil::WriteFile(dir_.Path("bad-texts"), "only\nthree\nlines\n");
  struct Case {
    const char* label;
    PackArgs args;
  };
  std::vector<Case> cases;
  cases.push_back({"missing file", Args({"readme.txt", "nope"})});
  cases.push_back({"same name twice", Args({"readme.txt", "sub/readme.txt"})});
  cases.push_back({"a directory", Args({"sub"})});
  PackArgs args = Args({"readme.txt"});
  // The name differs from the file's only in case, so this also pins down that --store matches
  // case exactly.
  args.store = {"readme.TXT"};
  cases.push_back({"--store of no file", args});
  args = Args({"empty"});
  // Stored plainly, an empty file would have size 0, which a reader takes for the end marker.
  args.store = {"empty"};
  cases.push_back({"empty file stored", args});
  args = Args({"readme.txt"});
  args.stub = dir_.Path("not-elf");
  cases.push_back({"stub not ELF", args});
  args = Args({"readme.txt"});
  args.stub = std::nullopt;
  cases.push_back({"default stub missing", args});
  args = Args({"readme.txt"});
  args.texts_file = dir_.Path("bad-texts");
  cases.push_back({"bad texts", args});

  // Taken after all inputs exist, so that any difference later is something Pack() left behind, be
  // it the output or a temporary file.
  const Strings before = ListDir(dir_.path());
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DoPack(c.args, &error)) << c.label;
    EXPECT_FALSE(error.empty()) << c.label;
    EXPECT_EQ(ListDir(dir_.path()), before) << c.label;
  }
}

TEST_F(PackTest, AnEmptyFileIsPackedCompressed) {
  testutil::WriteFile(dir_.Path("EMPTY.TXT"), "");
  ASSERT_TRUE(DoPack(Args({"EMPTY.TXT", "SETUP.EXE"})));
  std::vector<PayloadEntry> entries;
  Load(&entries);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].compressed);
  // Fourteen bytes are an SZDD header with no data after it. The entry's size is therefore not
  // zero, and SETUP.EXE behind it can still be reached.
  EXPECT_EQ(entries[0].data.size(), 14u);
}

}  // namespace
}  // namespace vx
