/*
 * Checks reading, editing and rewriting of INI text against real files in a temporary folder that
 * each test gets for itself. One table maps file text and a requested name to the value read;
 * another maps file text and an edit to the whole text left on disk. Raw bytes go in through Put
 * and come out through Get, so untouched lines and line endings are compared exactly. The other
 * tests cover quoting, refused input, missing files, links, permissions, and two processes writing
 * one file while a third reads it.
 */
#include "platform/ini_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "ini_file_test.XXXXXX").string();
    // mkdtemp fills in the X's in place, so dir_ may be taken from pattern only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "vxsvc.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Put(const std::string& content) { Put(path_, content); }
  static void Put(const std::string& path, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the text is on disk before Put
    // returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  }
  // The whole file text; nullopt when there is no file.
  std::optional<std::string> Get() const {
    // Keeps "no file" apart from an empty file, which yields "".
    if (!fs::exists(path_)) return std::nullopt;
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  std::string path_;
};

// An expected nullopt means no such entry; an entry that is there without a value reads as "".
struct ReadCase {
  const char* label;
  std::string content;
  std::string section;
  std::string name;
  std::optional<std::string> expected;
};

TEST_F(IniFileTest, ReadsValuesAsProfileFunctionsDo) {
  // Only one pair of quotes goes: x=""q"" reads as "q" with its inner quotes. The non-ASCII
  // literals are split before the "e" because it would otherwise be taken as a further hex digit
  // of \x9f.
  const ReadCase kCases[] = {
      {"plain", "[A]\nx=1\n", "A", "x", "1"},
      {"blanks trimmed", "  [ A ]  \n \t x  =  some value \t\n", "A", "x", "some value"},
      {"requested names trimmed", "[A]\nx=1\n", " A ", " x\t", "1"},
      {"double quotes", "[A]\nx=\"  padded  \"\n", "A", "x", "  padded  "},
      {"single quotes", "[A]\nx='q'\n", "A", "x", "q"},
      {"one pair only", "[A]\nx=\"\"q\"\"\n", "A", "x", "\"q\""},
      {"unmatched quotes", "[A]\nx=\"q'\n", "A", "x", "\"q'"},
      {"lone quote", "[A]\nx=\"\n", "A", "x", "\""},
      {"value with equals", "[A]\nx=a=b\n", "A", "x", "a=b"},
      {"empty value", "[A]\nx=\n", "A", "x", ""},
      {"case", "[aBc]\nNaMe=v\n", "ABC", "name", "v"},
      {"non-ascii bytes exact",
       "[\xc3\x84]\nn=Gr\xc3\xbc\xc3\x9f"
       "e\xff\n",
       "\xc3\x84", "n",
       "Gr\xc3\xbc\xc3\x9f"
       "e\xff"},
      {"non-ascii not case-folded", "[\xc3\x84]\nn=1\n", "\xc3\xa4", "n", std::nullopt},
      {"first section wins", "[A]\nx=1\n[a]\nx=2\n", "A", "x", "1"},
      {"later duplicate section unseen", "[A]\nx=1\n[a]\ny=2\n", "a", "y", std::nullopt},
      {"first name wins", "[A]\nx=1\nX=2\n", "A", "x", "1"},
      {"comments skipped", "[A]\n;x=1\n  ; x=2\nx=3\n", "A", "x", "3"},
      {"lines before any section", "x=1\n[A]\ny=2\n", "A", "x", std::nullopt},
      {"other lines ignored", "[A]\njunk\n=v\nx=1", "A", "x", "1"},
      {"nameless entry unreadable", "[A]\n=v\n", "A", "", std::nullopt},
      {"text after header", "[A] ; note\nx=1\n", "A", "x", "1"},
      {"crlf", "[A]\r\nx=1\r\ny= 2 \r\n", "A", "y", "2"},
      {"backslash section", "[\\TimedJobs]\nx=1\n[TimedJobs]\nx=2\n", "\\TimedJobs", "x", "1"},
      {"plain section", "[\\TimedJobs]\nx=1\n[TimedJobs]\nx=2\n", "TimedJobs", "x", "2"},
      {"missing name", "[A]\nx=1\n", "A", "y", std::nullopt},
      {"missing section", "[A]\nx=1\n", "B", "x", std::nullopt},
      {"name in next section", "[A]\n[B]\nx=1\n", "A", "x", std::nullopt},
  };
  for (const ReadCase& c : kCases) {
    SCOPED_TRACE(c.label);
    Put(c.content);
    IniFile ini(path_);
    EXPECT_EQ(ini.ReadString(c.section, c.name), c.expected);
    EXPECT_EQ(ini.ReadString(c.section, c.name, "dflt"), c.expected.value_or("dflt"));
    // The parse-once view reads by the same rules.
    EXPECT_EQ(IniView(c.content).Section(c.section), ini.ReadSection(c.section));
  }
}

// The edit returns the call's own success; a nullopt in after means the edit must not have created
// the file.
struct EditCase {
  const char* label;
  std::optional<std::string> before;  // nullopt: no file
  std::function<bool(IniFile&)> edit;
  std::optional<std::string> after;
};

TEST_F(IniFileTest, EditsChangeOnlyTheirOwnLines) {
  auto write = [](const char* s, const char* n, const char* v) {
    // The copy captures pointers, not text, which holds because the rows pass string literals.
    return [=](IniFile& ini) { return ini.WriteString(s, n, v); };
  };
  auto remove = [](const char* s, const char* n) {
    return [=](IniFile& ini) { return ini.DeleteValue(s, n); };
  };
  auto erase = [](const char* s) { return [=](IniFile& ini) { return ini.EraseSection(s); }; };
  // Replacing KEY in MAIN may touch only the first match in the first [Main]. "  Key = old  "
  // becomes "  Key = new": indent, spelling and the spacing around '=' stay, while the blanks
  // after the old value go with it.
  const std::string kMessy =
      "; top\norphan=1\n[Main]\n  Key = old  \nweird line\nkey=dup\n\n[main]\nkey=second\n";
  // A new name goes below the section's last non-blank line, comments included, so z=3 lands under
  // "; c" and above the two blank lines. A last line without an ending gets one first, or the
  // added text would run on from it.
  const EditCase kCases[] = {
      {"replace keeps name spelling and all other lines", kMessy, write("MAIN", "KEY", "new"),
       "; top\norphan=1\n[Main]\n  Key = new\nweird line\nkey=dup\n\n[main]\nkey=second\n"},
      {"same value leaves file alone", "[A]\nx = 1 \n", write("A", "x", "1"), "[A]\nx = 1 \n"},
      {"new name after last non-blank line", "[A]\nx=1\n; c\n\n\n[B]\n", write("a", "z", "3"),
       "[A]\nx=1\n; c\nz=3\n\n\n[B]\n"},
      {"new name in crlf file", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", write("A", "z", "3"),
       "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
      {"new name, no final newline", "[A]\nx=1", write("A", "z", "3"), "[A]\nx=1\nz=3\n"},
      {"new name under bare header", "[A]", write("A", "z", "3"), "[A]\nz=3\n"},
      {"new section after blank line", "[A]\nx=1\n", write("B", "z", "3"),
       "[A]\nx=1\n\n[B]\nz=3\n"},
      {"new section, file ends blank", "[A]\nx=1\n\n", write("B", "z", "3"),
       "[A]\nx=1\n\n[B]\nz=3\n"},
      {"new section, no final newline", "[A]\nx=1", write("B", "z", "3"), "[A]\nx=1\n\n[B]\nz=3\n"},
      {"new section in crlf file", "[A]\r\nx=1\r\n", write("B", "z", "3"),
       "[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n"},
      {"new file", std::nullopt, write(" B ", " z ", "3"), "[B]\nz=3\n"},
      {"empty file", "", write("B", "z", "3"), "[B]\nz=3\n"},
      {"awkward value quoted", "[A]\nx=1\n", write("A", "x", " sp\t"), "[A]\nx=\" sp\t\"\n"},
      {"backslash section is its own", "[TimedJobs]\nx=1\n", write("\\TimedJobs", "x", "2"),
       "[TimedJobs]\nx=1\n\n[\\TimedJobs]\nx=2\n"},
      {"delete first match only", "[A]\nx=1\nX=2\ny=3\n", remove("a", "x"), "[A]\nX=2\ny=3\n"},
      {"delete crlf", "[A]\r\nx=1\r\ny=3\r\n", remove("A", "x"), "[A]\r\ny=3\r\n"},
      {"delete missing name", "[A]\ny=3", remove("A", "x"), "[A]\ny=3"},
      {"delete in missing file", std::nullopt, remove("A", "x"), std::nullopt},
      {"erase first matching section whole", "; top\n[A]\nx=1\n; c\n\n[B]\ny=2\n[a]\nz=3\n",
       erase("a"), "; top\n[B]\ny=2\n[a]\nz=3\n"},
      {"erase backslash section only", "[\\TimedJobs]\nx=1\n[TimedJobs]\nx=2\n",
       erase("\\TimedJobs"), "[TimedJobs]\nx=2\n"},
      {"erase missing section", "[A]\nx=1\n", erase("B"), "[A]\nx=1\n"},
      {"erase in missing file", std::nullopt, erase("A"), std::nullopt},
  };
  for (const EditCase& c : kCases) {
    SCOPED_TRACE(c.label);
    fs::remove(path_);
    if (c.before) Put(*c.before);
    IniFile ini(path_);
    // Rows that find nothing to delete or erase must succeed too.
    EXPECT_TRUE(c.edit(ini));
    EXPECT_EQ(Get(), c.after);
  }
  // No temporary files are left behind.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
    // Temporaries are made beside the target under a different name, so one left by any row would
    // show up here.
    EXPECT_EQ(entry.path(), path_);
  }
}

TEST_F(IniFileTest, EveryStorableValueReadsBackAsWritten) {
  // Values with blanks at either end, or the same quote character at both ends, need wrapping:
  // "quoted" is stored with doubled quotes and reading strips one pair. The value "mixed' has
  // unequal ends and is stored bare.
  const std::vector<std::string> kValues = {
      "",
      " ",
      "  lead",
      "trail\t",
      "\"quoted\"",
      "'single'",
      "\"",
      "'",
      "\"\"",
      "\"mixed'",
      "a=b",
      "; not a comment",
      "[x]",
      "\" pad \"",
      "x\"",
      "'a' 'b'",
      "\v",
      "Gr\xc3\xbc\xc3\x9f"
      "e\xff\x01",
  };
  IniFile ini(path_);
  // Written first so that it stays entry 0 of the section while its value is replaced again and
  // again.
  ASSERT_TRUE(ini.WriteString("S", "same", "first"));
  for (size_t i = 0; i < kValues.size(); ++i) {
    SCOPED_TRACE(i);
    // Once as a new name, once replacing an existing one.
    ASSERT_TRUE(ini.WriteString("S", "v" + std::to_string(i), kValues[i]));
    ASSERT_TRUE(ini.WriteString("S", "same", kValues[i]));
    EXPECT_EQ(ini.ReadString("S", "same"), kValues[i]);
  }
  std::vector<std::pair<std::string, std::string>> section = ini.ReadSection("s");
  // Fatal on mismatch, because the loop below indexes up to kValues.size().
  ASSERT_EQ(section.size(), kValues.size() + 1);
  for (size_t i = 0; i < kValues.size(); ++i) {
    EXPECT_EQ(section[i + 1], std::make_pair("v" + std::to_string(i), kValues[i]));
  }
}

TEST_F(IniFileTest, RejectsTextThatCannotBeStored) {
  struct Case {
    std::string section, name, value;
  };
  // Line breaks are looked for before trimming, so "S\r" is refused although '\r' counts as a
  // blank. The other name rules apply after trimming: " \t" becomes empty and " [x" starts with
  // '['.
  const Case kCases[] = {
      {"S", "x", "a\nb"}, {"S", "x", "a\rb"}, {"S", "x", "a\r\n"}, {"S", "a\nb", "1"},
      {"S", "", "1"},     {"S", " \t", "1"},  {"S", "a=b", "1"},   {"S", " [x", "1"},
      {"S", ";x", "1"},   {"a]b", "x", "1"},  {"a\nb", "x", "1"},  {"S\r", "x", "1"},
  };
  const std::string kBefore = "[S]\nx=1\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.section + "|" + c.name + "|" + c.value));
    // Each case runs twice: without a file, where a refused write must not create one, and then
    // against a file that must keep its bytes.
    fs::remove(path_);
    IniFile ini(path_);
    EXPECT_FALSE(ini.WriteString(c.section, c.name, c.value));
    EXPECT_FALSE(ini.Exists());
    Put(kBefore);
    EXPECT_FALSE(ini.WriteString(c.section, c.name, c.value));
    EXPECT_EQ(Get(), kBefore);
  }
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsSeenOnceItAppears) {
  IniFile ini(path_);
  EXPECT_FALSE(ini.Exists());
  EXPECT_EQ(ini.ReadString("A", "x"), std::nullopt);
  EXPECT_EQ(ini.ReadString("A", "x", "d"), "d");
  EXPECT_TRUE(ini.SectionNames().empty());
  EXPECT_TRUE(ini.ReadSection("A").empty());

  Put("[A]\nx=1\n");  // behind the object's back: nothing may be cached
  EXPECT_TRUE(ini.Exists());
  EXPECT_EQ(ini.ReadString("A", "x"), "1");

  fs::remove(path_);
  // A folder at the path is not a regular file, so it must read as missing and refuse the write.
  fs::create_directory(path_);
  EXPECT_FALSE(ini.Exists());
  EXPECT_EQ(ini.ReadString("A", "x"), std::nullopt);
  EXPECT_FALSE(ini.WriteString("A", "x", "1"));
}

TEST_F(IniFileTest, ListsSectionsAndEntriesInFileOrder) {
  // x=0 precedes any header, B=dup repeats b, and [ZETA] repeats [Zeta], so c=3 is out of reach
  // too.
  Put("x=0\n[Zeta]\nb=2\nA=\"1\"\nB=dup\njunk\n[\\TimedJobs]\n[alpha]\n[ZETA]\nc=3\n");
  IniFile ini(path_);
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Zeta", "\\TimedJobs", "alpha"}));
  EXPECT_EQ(ini.ReadSection("zeta"),
            (std::vector<std::pair<std::string, std::string>>{{"b", "2"}, {"A", "1"}}));
  EXPECT_TRUE(ini.ReadSection("\\TimedJobs").empty());
  EXPECT_EQ(IniView(*Get()).Section("zeta"), ini.ReadSection("zeta"));
}

TEST_F(IniFileTest, WriteKeepsPermissionsAndLinks) {
  std::string real = (dir_ / "real.ini").string();
  Put(real, "[A]\nx=1\n");
  // 0640 differs from the 0600 mkostemp gives a new file, so a mode that was not carried over
  // would show.
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  fs::create_symlink("real.ini", path_);

  IniFile ini(path_);
  ASSERT_TRUE(ini.WriteString("A", "x", "2"));
  // A rename onto path_ itself would turn the link into a plain file and leave real.ini with the
  // old value.
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(IniFile(real).ReadString("A", "x"), "2");
  struct stat st;
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, WriteRefusesReadOnlyFile) {
  // Permission bits do not stop root, so the refusal could not be seen.
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  Put("[A]\nx=1\n");
  // The folder stays writable, so a rename could still replace this file; only the explicit access
  // check in Modify stops it.
  ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
  IniFile ini(path_);
  EXPECT_FALSE(ini.WriteString("A", "x", "2"));
  EXPECT_FALSE(ini.EraseSection("A"));
  EXPECT_EQ(Get(), "[A]\nx=1\n");
}

TEST_F(IniFileTest, ConcurrentWritersLoseNothingAndReadersSeeWholeFiles) {
  constexpr int kWriters = 2;
  constexpr int kNamesEach = 100;
  // Padding makes each file large enough that a reader would catch a file being rewritten in place.
  Put("[S]\n; " + std::string(64 * 1024, 'p') + "\nsentinel=intact\n");
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      IniFile ini(path_);
      bool ok = true;
      for (int i = 0; i < kNamesEach; ++i) {
        std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
        // The write stands before "&& ok" so that a failure does not short-circuit the remaining
        // writes.
        ok = ini.WriteString("S", name, "value of " + name) && ok;
      }
      // _exit ends the child without running TearDown, which would delete the folder under the
      // other processes. The exit code carries the result, since a failed expectation in a child
      // would not reach the parent.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  IniFile reader(path_);
  // Counted and checked after the loop, so that both children are reaped first.
  int torn_reads = 0;
  size_t running = children.size();
  while (running > 0) {
    if (reader.ReadString("S", "sentinel") != "intact") ++torn_reads;
    for (pid_t& pid : children) {
      int status = 0;
      // WNOHANG lets the parent go on reading between polls. A reaped child's pid becomes 0 and
      // must be skipped, because waitpid(0) would wait for any child in the process group.
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid = 0;
        --running;
      }
    }
  }
  EXPECT_EQ(torn_reads, 0);
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kNamesEach; ++i) {
      std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
      // Without the lock, two writers could start from the same text and the later rename would
      // drop the other's name.
      EXPECT_EQ(reader.ReadString("S", name), "value of " + name);
    }
  }
  // The sentinel plus 2 * 100 names makes 201.
  EXPECT_EQ(reader.ReadSection("S").size(), 1u + kWriters * kNamesEach);
}

}  // namespace
}  // namespace vx
