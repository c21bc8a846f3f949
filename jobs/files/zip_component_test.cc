/*
 * Runs TBrellZip on real files and archives and takes Info-ZIP's zip and unzip as the yardstick:
 * unzip lists and unpacks what Add wrote, and what Extract wrote is compared with the source tree,
 * with fixed expectations or with unzip's own result. Each test works below its own temporary
 * folder: it lays out files, sets the component's properties, runs Add or Extract, and then reads
 * the counts, texts and lists, which describe the last operation only. The tests need sh, zip and
 * unzip on the machine, and Python 3 at /usr/bin/python3 for an archive with names that lead
 * outside the folder.
 */
#include "jobs/files/zip_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file_info.h"
#include "testing/child_process.h"
#include "testing/temp_dir.h"
#include "testing/test_name.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

constexpr int64_t kNsPerSecond = 1'000'000'000;
// An even second, which DOS's two-second steps can hold exactly; tests that want a time they
// cannot hold add 1.
constexpr int64_t kApril2002 = 1'018'778'730;  // 2002-04-14 10:05:30 UTC, in seconds

// Runs a shell command line (Info-ZIP, Python) and returns its standard output; the test fails
// when it exits with another code than `expected_exit`.
std::string Sh(const std::string& command, int expected_exit = 0) {
  std::string out;
  std::string err;
  // The command is a single argument to sh, so it may use cd, && and here-documents. The tests put
  // paths into it unquoted, so the temporary folder's path must hold no spaces or shell
  // characters.
  int exit_code = RunToEnd({"sh", "-c", command}, &out, &err);
  // ASSERT_EQ works only in functions that return void, so a wrong exit code is recorded and the
  // caller goes on with whatever output there is.
  EXPECT_EQ(exit_code, expected_exit) << command << "\n" << err;
  return out;
}

// Cuts the nanoseconds off, since the archives' times are compared in whole seconds; -1 stands for
// a file that StatFile has no information on.
int64_t ModifiedSeconds(const std::string& path) {
  std::optional<FileInfo> info = StatFile(path);
  return info ? info->modified_ns / kNsPerSecond : -1;
}

// Every file, folder and link below `root`, as "path" (folders end in "/", links show
// " -> target"), sorted.
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> entries;
  // The iterator lists links to folders but does not walk into them, so what lies behind a link
  // never shows up as part of the tree.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    std::string path = entry.path().lexically_relative(root).string();
    // Links are tested first because is_directory() follows them: a link to a folder would
    // otherwise be listed as a folder.
    if (entry.is_symlink()) {
      entries.push_back(path + " -> " + fs::read_symlink(entry.path()).string());
    } else if (entry.is_directory()) {
      entries.push_back(path + "/");
    } else {
      entries.push_back(path);
    }
  }
  // Directory order is unspecified; sorting lets two trees be compared as plain vectors.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Gives each test a fresh folder and ready-made components. root_ ends in "/", so the tests append
// names to it directly.
class ZipComponentTest : public ::testing::Test {
 protected:
  ZipComponentTest() : root_(dir_.path() + "/") {}

  // `folder` must end in "/", because the names are simply appended to it. Missing parent folders
  // are made on the way, `folder` itself included.
  void MakeFiles(const std::string& folder,
                 std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [name, data] : files) {
      fs::create_directories(fs::path(folder + name).parent_path());
      WriteWholeFile(folder + name, data);
    }
  }
  // Unattended keeps the failures that tests provoke off standard error; the properties for one
  // operation are left for the test to set.
  TBrellZip Zip(const std::string& archive) {
    TBrellZip zip;
    zip.ZipFilename = archive;
    zip.Unattended = true;
    return zip;
  }
  // Extract needs an existing ExtrBaseDir, so it is made here; a folder that is already there
  // keeps its contents, which lets tests put files or links into it first.
  TBrellZip Unzip(const std::string& archive, const std::string& folder) {
    fs::create_directories(folder);
    TBrellZip zip = Zip(archive);
    zip.ExtrBaseDir = folder;
    zip.ExtrOptions.ExtrDirNames = true;
    return zip;
  }

  // Must stay before root_: members are initialized in the order of declaration, and root_ is
  // built from dir_.path().
  TempDir dir_;
  std::string root_;
};

TEST_F(ZipComponentTest, OurArchivesListAndTestCleanWithInfoZip) {
  // Covers short text, a long run of one byte with a different tail, an empty file and a hidden
  // name.
  MakeFiles(root_ + "data/", {{"a.txt", "alpha alpha alpha alpha"},
                              {"sub/b.bin", std::string(100'000, '\x07') + "\x01\x02"},
                              {"sub/deep/c.txt", ""},
                              {"sub/.hidden", "h"}});
  SetModified(root_ + "data/a.txt", kApril2002 * kNsPerSecond);
  TBrellZip zip = Zip(root_ + "out.zip");
  zip.RootDir = root_ + "data/";
  zip.AddOptions.AddDirNames = true;
  zip.FSpecArgs = {root_ + "data/a.txt", root_ + "data/sub/b.bin", root_ + "data/sub/deep/c.txt",
                   root_ + "data/sub/.hidden"};
  ASSERT_TRUE(zip.Add()) << zip.ErrorText();
  EXPECT_EQ(zip.SuccessCnt(), 3) << "the hidden file is passed over";

  Sh("unzip -tq " + root_ + "out.zip");
  // unzip -Z1 prints one name a line in archive order, so this also checks that entries follow the
  // order of FSpecArgs.
  EXPECT_EQ(Sh("unzip -Z1 " + root_ + "out.zip"), "a.txt\nsub/b.bin\nsub/deep/c.txt\n");
  EXPECT_EQ(Sh("unzip -p " + root_ + "out.zip sub/b.bin"), ReadWholeFile(root_ + "data/sub/b.bin"));
  Sh("mkdir " + root_ + "x && cd " + root_ + "x && unzip -q " + root_ + "out.zip");
  EXPECT_EQ(ModifiedSeconds(root_ + "x/a.txt"), kApril2002) << "the time survives";

  // A second add goes into the same archive; names without folders, hidden files taken.
  TBrellZip more = Zip(root_ + "out.zip");
  more.AddOptions.AddHiddenFiles = true;
  more.FSpecArgs = {root_ + "data/sub/.hidden", root_ + "data/sub/deep/c.txt"};
  ASSERT_TRUE(more.Add()) << more.ErrorText();
  Sh("unzip -tq " + root_ + "out.zip");
  // "c.txt" and "sub/deep/c.txt" are different entry names although they come from the same file,
  // so both are listed, with the new entries at the end.
  EXPECT_EQ(Sh("unzip -Z1 " + root_ + "out.zip"),
            "a.txt\nsub/b.bin\nsub/deep/c.txt\n.hidden\nc.txt\n");
}

TEST_F(ZipComponentTest, StoredNamesAreNeverAbsolute) {
  MakeFiles(root_ + "data/", {{"in/a.txt", "a"}, {"b.txt", "b"}});
  TBrellZip zip = Zip(root_ + "out.zip");
  zip.AddOptions.AddDirNames = true;
  // RootDir has no "/" at its end here, unlike in the test above; both spellings must give names
  // relative to it.
  zip.RootDir = root_ + "data/in";
  // The last two paths reach the same file and are both stored as "b.txt", so three arguments
  // leave two entries, and Add still succeeds.
  zip.FSpecArgs = {root_ + "data/in/a.txt", root_ + "data/b.txt", root_ + "data/in/../b.txt"};
  ASSERT_TRUE(zip.Add()) << zip.ErrorText();
  EXPECT_EQ(Sh("unzip -Z1 " + root_ + "out.zip"), "a.txt\nb.txt\n")
      << "outside the root, or through \"..\", a file is stored by its name";
}

// `what` names the case in the test's name and in failure messages; `zip_options` goes into the
// zip command line as it stands.
struct InfoZipCase {
  const char* what;
  const char* zip_options;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// InfoZipCase; without it a failure would show the struct's raw bytes.
void PrintTo(const InfoZipCase& c, std::ostream* os) { *os << c.what; }

class InfoZipArchiveTest : public ZipComponentTest,
                           public ::testing::WithParamInterface<InfoZipCase> {};

TEST_P(InfoZipArchiveTest, ExtractsWithFoldersTimesAndModes) {
  MakeFiles(root_ + "src/", {{"tree/a.txt", "text text text text text\n"},
                             {"tree/sub/b.bin", std::string(70'000, 'b')},
                             {"tree/sub/deeper/c", "c"}});
  // No file lies in this folder, so only its own entry in the archive can bring it back; the
  // comparison of the trees below depends on that.
  fs::create_directories(root_ + "src/tree/empty");
  // A mode with execute bits, which a newly written file would not normally get, so it has to come
  // from the archive.
  fs::permissions(root_ + "src/tree/sub/deeper/c", static_cast<fs::perms>(0750));
  // An odd second, which a DOS time cannot hold; the case without extra fields has only that time
  // to go by.
  SetModified(root_ + "src/tree/sub/b.bin", (kApril2002 + 1) * kNsPerSecond);
  Sh("cd " + root_ + "src && zip -q -r " + GetParam().zip_options + " ../in.zip tree");

  TBrellZip zip = Unzip(root_ + "in.zip", root_ + "out");
  ASSERT_TRUE(zip.Extract()) << zip.ErrorText();
  EXPECT_EQ(Tree(root_ + "out"), Tree(root_ + "src"));
  for (const char* file : {"tree/a.txt", "tree/sub/b.bin", "tree/sub/deeper/c"}) {
    EXPECT_EQ(ReadWholeFile(root_ + "out/" + file), ReadWholeFile(root_ + "src/" + file)) << file;
  }
  // The time to the second with Info-ZIP's extended timestamp, else in DOS's two-second steps:
  // the same as unzip makes of it either way.
  Sh("unzip -q " + root_ + "in.zip -d " + root_ + "info-zip");
  EXPECT_EQ(ModifiedSeconds(root_ + "out/tree/sub/b.bin"),
            ModifiedSeconds(root_ + "info-zip/tree/sub/b.bin"));
  // Allows the one second that DOS's steps can cost. It also rules out that the comparison above
  // passed because both files were missing, as -1 equals -1.
  EXPECT_NEAR(ModifiedSeconds(root_ + "out/tree/sub/b.bin"), kApril2002 + 1, 1);
  EXPECT_EQ(fs::status(root_ + "out/tree/sub/deeper/c").permissions(),
            static_cast<fs::perms>(0750));
}

INSTANTIATE_TEST_SUITE_P(Methods, InfoZipArchiveTest,
                         ::testing::Values(InfoZipCase{"stored", "-0"},
                                           InfoZipCase{"deflated", "-6"},
                                           InfoZipCase{"deflated without extra fields", "-9 -X"}),
                         NameFromWhat());

TEST_F(ZipComponentTest, ZipSlipEntriesAreRefusedAndTheRestIsExtracted) {
  fs::create_directories(root_ + "outside");
  fs::create_directories(root_ + "base");
  // This link is on disk before the extraction starts, so the entry below it has a harmless name
  // and only a look at the disk can stop it.
  fs::create_directory_symlink(root_ + "outside", root_ + "base/planted");
  // Python writes the names and links exactly as given. create_system 3 marks an entry as made on
  // Unix, and the upper 16 bits of external_attr then hold its file mode, where S_IFLNK makes it a
  // link whose data is the target. The quoted 'EOF' keeps the shell from changing the script, so
  // '..\\evil-backslash' reaches Python as written and names an entry with one backslash.
  Sh("/usr/bin/python3 - " + root_ + "slip.zip " + root_ + R"(outside <<'EOF'
import stat, sys, zipfile
archive, outside = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive, 'w') as z:
    def link(name, target):
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        info.external_attr = (stat.S_IFLNK | 0o777) << 16
        z.writestr(info, target)
    z.writestr('good.txt', 'good')
    z.writestr('../evil-dotdot', 'x')
    z.writestr('sub/good2.txt', 'good2')
    z.writestr('sub/../../evil-climb', 'x')
    z.writestr(outside + '/evil-absolute', 'x')
    z.writestr('..\\evil-backslash', 'x')
    link('link-out', '../outside')
    link('sub/link-absolute', outside)
    link('ok-link', 'good.txt')
    link('sub/ok-up', '../good.txt')
    z.writestr('link-out/through', 'inside')
    z.writestr('planted/evil-planted', 'x')
EOF)");

  TBrellZip zip = Unzip(root_ + "slip.zip", root_ + "base");
  EXPECT_FALSE(zip.Extract());
  // In archive order. "ok-link" and "sub/ok-up" are not among them: the first does not climb, and
  // the second climbs one level from "sub/", which ends in the base folder itself.
  EXPECT_THAT(zip.RefusedEntries(),
              ElementsAre("../evil-dotdot", "sub/../../evil-climb", root_ + "outside/evil-absolute",
                          "..\\evil-backslash", "link-out", "sub/link-absolute"));
  // Reported as a problem and not as refused, since it is the link on disk and not the entry's
  // name that leads outside.
  EXPECT_THAT(zip.Problems(), ElementsAre("planted/evil-planted: planted: is a symbolic link"));
  // The six refused entries and the one problem make seven.
  EXPECT_EQ(zip.ErrorText(), "7 entries of " + root_ + "slip.zip not extracted, 6 of them refused");
  // "link-out" appears as a real folder: the link was refused, so its name was free when
  // "link-out/through" needed a folder.
  EXPECT_EQ(Tree(root_ + "base"),
            (std::vector<std::string>{"good.txt", "link-out/", "link-out/through",
                                      "ok-link -> good.txt", "planted -> " + root_ + "outside",
                                      "sub/", "sub/good2.txt", "sub/ok-up -> ../good.txt"}));
  EXPECT_THAT(Tree(root_ + "outside"), IsEmpty());
  // The whole temporary folder is listed too, because "../evil-dotdot" and "sub/../../evil-climb"
  // would land beside "base/", where neither check above looks.
  EXPECT_THAT(Tree(root_), UnorderedElementsAre(
                               "base/", "outside/", "slip.zip", "base/good.txt", "base/link-out/",
                               "base/link-out/through", "base/ok-link -> good.txt",
                               "base/planted -> " + root_ + "outside", "base/sub/",
                               "base/sub/good2.txt", "base/sub/ok-up -> ../good.txt"));
}

// One set of options in both spellings, the component's flags and unzip's switches, with the
// outcome that both must give.
struct ReplaceCase {
  const char* what;
  bool overwrite;
  bool freshen;
  const char* unzip_options;
  // What the three files read afterwards: one older on disk than in the archive, one newer, one
  // missing on disk ("" when it stays missing).
  const char* older;
  const char* newer;
  const char* missing;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.what; }

class ReplaceTest : public ZipComponentTest, public ::testing::WithParamInterface<ReplaceCase> {
 protected:
  // The disk times lie a whole day before and after the archive's, far beyond DOS's two-second
  // steps, so rounding cannot change which side is older. "missing.txt" is left out on purpose.
  void Prepare(const std::string& folder) {
    MakeFiles(folder, {{"older.txt", "disk"}, {"newer.txt", "disk"}});
    SetModified(folder + "older.txt", (kApril2002 - 86'400) * kNsPerSecond);
    SetModified(folder + "newer.txt", (kApril2002 + 86'400) * kNsPerSecond);
  }
  // "" can stand for a missing file because none of the files in this test is empty.
  std::string Outcome(const std::string& folder, const char* name) {
    return fs::exists(folder + name) ? ReadWholeFile(folder + name) : "";
  }
};

TEST_P(ReplaceTest, KeepsOverwritesAndFreshensAsInfoZipUnzipDoes) {
  const ReplaceCase& c = GetParam();
  MakeFiles(root_ + "src/",
            {{"older.txt", "archive"}, {"newer.txt", "archive"}, {"missing.txt", "archive"}});
  // The times must be set before zip runs, since it records them in the archive.
  for (const char* name : {"older.txt", "newer.txt", "missing.txt"}) {
    SetModified(root_ + "src/" + name, kApril2002 * kNsPerSecond);
  }
  Sh("cd " + root_ + "src && zip -q ../in.zip older.txt newer.txt missing.txt");
  Prepare(root_ + "ours/");
  Prepare(root_ + "info-zip/");

  TBrellZip zip = Unzip(root_ + "in.zip", root_ + "ours");
  zip.ExtrOptions.ExtrOverWrite = c.overwrite;
  zip.ExtrOptions.ExtrFreshen = c.freshen;
  ASSERT_TRUE(zip.Extract()) << zip.ErrorText();
  Sh(std::string("unzip -q ") + c.unzip_options + " " + root_ + "in.zip -d " + root_ + "info-zip");

  // Checking unzip's folder against the same texts shows that the expectations themselves match
  // what unzip does.
  for (const char* side : {"ours/", "info-zip/"}) {
    EXPECT_EQ(Outcome(root_ + side, "older.txt"), c.older) << side;
    EXPECT_EQ(Outcome(root_ + side, "newer.txt"), c.newer) << side;
    EXPECT_EQ(Outcome(root_ + side, "missing.txt"), c.missing) << side;
  }
}

// In the last case freshen limits overwrite: the newer file keeps "disk" and the missing one is
// not created, just as with freshen alone.
INSTANTIATE_TEST_SUITE_P(
    Options, ReplaceTest,
    ::testing::Values(
        ReplaceCase{"neither keeps what exists", false, false, "-n", "disk", "disk", "archive"},
        ReplaceCase{"overwrite replaces all", true, false, "-o", "archive", "archive", "archive"},
        ReplaceCase{"freshen replaces only older files", false, true, "-fo", "archive", "disk", ""},
        ReplaceCase{"freshen with overwrite", true, true, "-fo", "archive", "disk", ""}),
    NameFromWhat());

TEST_F(ZipComponentTest, MissingAndDamagedArchivesFail) {
  TBrellZip missing = Unzip(root_ + "none.zip", root_ + "out");
  EXPECT_FALSE(missing.Extract());
  EXPECT_EQ(missing.ErrorText(), "cannot open the archive " + root_ + "none.zip: No such file");

  MakeFiles(root_, {{"a.txt", std::string(5000, 'a')}, {"b.txt", "second file"}});
  // -0 stores the data uncompressed, so the run of "a" can be found in the archive's bytes further
  // down.
  Sh("cd " + root_ + " && zip -q -0 good.zip a.txt b.txt");
  std::string good = ReadWholeFile(root_ + "good.zip");
  // A zip archive's directory is at its end, so the first half has lost it and cannot be opened at
  // all.
  WriteWholeFile(root_ + "cut.zip", good.substr(0, good.size() / 2));
  TBrellZip cut = Unzip(root_ + "cut.zip", root_ + "out");
  EXPECT_FALSE(cut.Extract());
  EXPECT_THAT(cut.ErrorText(), HasSubstr("Not a zip archive"));

  // One byte of a.txt's stored data changed: its checksum fails, b.txt still comes out.
  std::string flipped = good;
  // The first run of 100 "a" starts in the 5000 bytes of a.txt, so 10 bytes further on is still
  // its data and no header is touched.
  flipped[good.find(std::string(100, 'a')) + 10] = 'x';
  WriteWholeFile(root_ + "flipped.zip", flipped);
  TBrellZip damaged = Unzip(root_ + "flipped.zip", root_ + "out");
  EXPECT_FALSE(damaged.Extract());
  EXPECT_THAT(damaged.Problems(), ElementsAre("a.txt: CRC error"));
  // The three extractions of this test share "out", so this also shows that the first two left
  // nothing there.
  EXPECT_EQ(Tree(root_ + "out"), std::vector<std::string>{"b.txt"}) << "no part of a.txt is left";
}

TEST_F(ZipComponentTest, AddFailsOnArchivesItCannotReadOrWrite) {
  MakeFiles(root_, {{"a.txt", "a"}, {"not-a-zip", "plain text"}});
  // The folder "missing" does not exist, and Add is expected to fail instead of creating it.
  TBrellZip nowhere = Zip(root_ + "missing/out.zip");
  nowhere.FSpecArgs = {root_ + "a.txt"};
  EXPECT_FALSE(nowhere.Add());
  EXPECT_THAT(nowhere.ErrorText(),
              HasSubstr("cannot write the archive " + root_ + "missing/out.zip"));

  TBrellZip not_zip = Zip(root_ + "not-a-zip");
  not_zip.FSpecArgs = {root_ + "a.txt"};
  EXPECT_FALSE(not_zip.Add());
  EXPECT_EQ(not_zip.ErrorText(),
            "cannot open the archive " + root_ + "not-a-zip: Not a zip archive");
  // A failed Add must leave a file that is no archive as it was.
  EXPECT_EQ(ReadWholeFile(root_ + "not-a-zip"), "plain text");

  TBrellZip unnamed = Zip("");
  unnamed.FSpecArgs = {root_ + "a.txt"};
  EXPECT_FALSE(unnamed.Add());
  EXPECT_EQ(unnamed.ErrorText(), "no archive is named");
}

TEST_F(ZipComponentTest, AFileThatCannotBeAddedFailsTheAddButNotTheOthers) {
  MakeFiles(root_ + "data/", {{"a.txt", "a"}, {"c.txt", "c"}});
  fs::create_directories(root_ + "data/folder");
  TBrellZip zip = Zip(root_ + "data/self.zip");
  zip.FSpecArgs = {root_ + "data/a.txt", root_ + "data/gone.txt", root_ + "data/folder",
                   root_ + "data/c.txt"};
  EXPECT_FALSE(zip.Add());
  EXPECT_THAT(zip.Problems(), ElementsAre(root_ + "data/gone.txt: not found",
                                          root_ + "data/folder: not a regular file"));
  EXPECT_EQ(zip.ErrorText(), "2 of 4 files not added to " + root_ + "data/self.zip");
  EXPECT_EQ(Sh("unzip -Z1 " + root_ + "data/self.zip"), "a.txt\nc.txt\n");

  // Adding the folder's files again never takes the archive itself in.
  TBrellZip again = Zip(root_ + "data/self.zip");
  // The archive's own path is passed over without counting as a failure, and a.txt, added a second
  // time, still has a single entry.
  again.FSpecArgs = {root_ + "data/a.txt", root_ + "data/self.zip"};
  EXPECT_TRUE(again.Add()) << again.ErrorText();
  EXPECT_EQ(Sh("unzip -Z1 " + root_ + "data/self.zip"), "a.txt\nc.txt\n");
}

TEST_F(ZipComponentTest, NamedEntriesAndFlatExtraction) {
  MakeFiles(root_ + "src/", {{"a.txt", "a"}, {"sub/b.txt", "b"}, {"sub/c.log", "c"}});
  Sh("cd " + root_ + "src && zip -q -r ../in.zip a.txt sub");
  TBrellZip named = Unzip(root_ + "in.zip", root_ + "named");
  // A pattern that matches no entry is not an error, so Extract succeeds despite "not-there".
  named.FSpecArgs = {"a.txt", "sub/*.log", "not-there"};
  ASSERT_TRUE(named.Extract()) << named.ErrorText();
  EXPECT_EQ(Tree(root_ + "named"), (std::vector<std::string>{"a.txt", "sub/", "sub/c.log"}));

  TBrellZip flat = Unzip(root_ + "in.zip", root_ + "flat");
  flat.ExtrOptions.ExtrDirNames = false;
  ASSERT_TRUE(flat.Extract()) << flat.ErrorText();
  EXPECT_EQ(Tree(root_ + "flat"), (std::vector<std::string>{"a.txt", "b.txt", "c.log"}));
  // zip -r also stores an entry for the folder "sub/"; without folder names nothing is written for
  // it, so only the three files count.
  EXPECT_EQ(flat.SuccessCnt(), 3);
}

TEST_F(ZipComponentTest, ProgressIsReportedAndUnattendedKeepsQuiet) {
  MakeFiles(root_, {{"a.txt", std::string(300'000, 'a')}, {"b.txt", "b"}});
  int calls = 0;
  TBrellZip zip = Zip(root_ + "out.zip");
  zip.FSpecArgs = {root_ + "a.txt", root_ + "b.txt"};
  zip.OnProgress = [&calls] { ++calls; };
  ASSERT_TRUE(zip.Add()) << zip.ErrorText();
  // Only some call is required while adding; how many there are is left open.
  EXPECT_GT(calls, 0);
  calls = 0;
  TBrellZip unzip = Unzip(root_ + "out.zip", root_ + "out");
  unzip.OnProgress = [&calls] { ++calls; };
  ASSERT_TRUE(unzip.Extract()) << unzip.ErrorText();
  EXPECT_GE(calls, 2) << "at least once per entry";

  ::testing::internal::CaptureStderr();
  // The same failing extraction runs twice, so that Unattended is the only difference between
  // silence and the "zip: " line.
  TBrellZip quiet = Unzip(root_ + "none.zip", root_ + "out");
  EXPECT_FALSE(quiet.Extract());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::testing::internal::CaptureStderr();
  TBrellZip loud = Unzip(root_ + "none.zip", root_ + "out");
  loud.Unattended = false;
  EXPECT_FALSE(loud.Extract());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zip: cannot open the archive " + root_ + "none.zip: No such file\n");
}

}  // namespace
}  // namespace vx
