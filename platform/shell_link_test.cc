/*
 * Feeds the shortcut readers hand-built input and compares the resulting Shortcut or error text
 * with exact expectations. Binary links are assembled in memory: helpers append little-endian
 * fields to an LeBytes, and the header, item list, link information and counted strings are joined
 * in the order the format fixes. AnsiLink() and UnicodeLink() are the two full samples, which the
 * truncation and damage tests then cut or alter. Desktop entries are plain text in tables of
 * cases, and the file tests write such content into a TempDir before reading it back.
 */
#include "platform/shell_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

// Shell link fixtures are written byte by byte. Layout (all little-endian):
//
//   header, 76 bytes:
//     0  HeaderSize 0x4C          4  LinkCLSID 00021401-0000-0000-C000-000000000046
//    20  LinkFlags               24  FileAttributes
//    28  creation, access, write times (8 bytes each)
//    52  FileSize  56 IconIndex  60  ShowCommand  64  HotKey  66  10 reserved bytes
//   LinkTargetIDList (flag 0x1): IDListSize (2), items (2-byte size + data), 2-byte 0
//   LinkInfo (flag 0x2): LinkInfoSize, LinkInfoHeaderSize (0x1C, or 0x24 with the
//     Unicode offsets), LinkInfoFlags, VolumeIDOffset, LocalBasePathOffset,
//     CommonNetworkRelativeLinkOffset, CommonPathSuffixOffset,
//     [LocalBasePathOffsetUnicode, CommonPathSuffixOffsetUnicode], then the parts
//   StringData: NAME_STRING (0x4), RELATIVE_PATH (0x8), WORKING_DIR (0x10),
//     COMMAND_LINE_ARGUMENTS (0x20), ICON_LOCATION (0x40), each a 2-byte count
//     of characters and the characters (UTF-16LE with IsUnicode 0x80)
class LeBytes {
 public:
  // Only the low 16 bits of `v` are kept, low byte first: 0x1234 becomes 34 12. U32() and Utf16()
  // build on this order.
  LeBytes& U16(uint32_t v) {
    bytes_ += static_cast<char>(v & 0xFF);
    bytes_ += static_cast<char>(v >> 8 & 0xFF);
    return *this;
  }
  // The low half goes first, so 0x1234ABCD is written as CD AB 34 12.
  LeBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  LeBytes& Raw(std::string_view raw) {
    bytes_.append(raw);
    return *this;
  }
  LeBytes& Zero(size_t n) {
    bytes_.append(n, '\0');
    return *this;
  }
  // Writes the code units as they are, with neither a count nor a terminator; callers add
  // whichever their structure needs.
  LeBytes& Utf16(std::u16string_view text) {
    for (char16_t unit : text) U16(unit);
    return *this;
  }
  size_t size() const { return bytes_.size(); }
  const std::string& str() const { return bytes_; }

 private:
  std::string bytes_;
};

// Bits of LinkFlags. The parts carry no tags of their own, so a fixture must append exactly the
// parts its flags announce, in ascending order of these bits; kUnicode adds no part but changes
// the width of the strings.
constexpr uint32_t kIdList = 0x1, kLinkInfo = 0x2, kName = 0x4, kRelativePath = 0x8,
                   kWorkingDir = 0x10, kArguments = 0x20, kIcon = 0x40, kUnicode = 0x80;

std::string Header(uint32_t flags, uint32_t show_command) {
  LeBytes b;
  // The length 16 is spelled out because the class id holds zero bytes: as a bare literal it would
  // end after three bytes and shift every later field.
  b.U32(0x4C).Raw(
      std::string("\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
  // The size and class id take 20 bytes, the flags 4 and the remaining fields 52, which makes the
  // 76 that the tests use as the offset of the next part.
  b.U32(flags).U32(0x20).Zero(24).U32(0).U32(0).U32(show_command).U16(0).Zero(10);
  return b.str();
}

std::string IdList() {
  LeBytes items;
  // An item's size counts its own two bytes, so four bytes of data give 6; the zero size after it
  // ends the list. IDListSize is then 8, and the whole part takes 10 bytes.
  items.U16(6).Raw("\x1F\x50\x10\x20").U16(0);
  return LeBytes().U16(static_cast<uint32_t>(items.size())).Raw(items.str()).str();
}

// A VolumeID for a fixed drive with an empty label.
std::string VolumeId() {
  // Four 4-byte fields and the label's single NUL make 0x11 bytes; the label offset 0x10 points at
  // that NUL.
  return LeBytes().U32(0x11).U32(3).U32(0x1234ABCD).U32(0x10).Zero(1).str();
}

// LinkInfo for a local file; with `unicode_path` the header has the Unicode offsets.
std::string LocalLinkInfo(std::string_view ansi_path, std::u16string_view unicode_path = {}) {
  bool unicode = !unicode_path.empty();
  uint32_t header = unicode ? 0x24 : 0x1C;
  std::string volume = VolumeId();
  // Offsets count from the start of the LinkInfo. For the 16-character path in AnsiLink() the
  // header is 28 bytes and the volume 17, so the path starts at 45, the suffix at 62, and the size
  // is 63.
  uint32_t base_at = header + static_cast<uint32_t>(volume.size());
  uint32_t suffix_at = base_at + static_cast<uint32_t>(ansi_path.size()) + 1;
  uint32_t base_w_at = suffix_at + 1;
  // UTF-16 takes two bytes a unit, and the + 1 makes room for the terminator. UnicodeLink() has 14
  // units from offset 70, so its Unicode suffix starts at 100 and the size is 102.
  uint32_t suffix_w_at = base_w_at + 2 * static_cast<uint32_t>(unicode_path.size() + 1);
  uint32_t size = unicode ? suffix_w_at + 2 : suffix_at + 1;
  LeBytes b;
  // The volume follows the header directly, so its offset equals the header size. The network
  // offset is 0 because the flags announce only a local path.
  b.U32(size).U32(header).U32(0x1).U32(header).U32(base_at).U32(0).U32(suffix_at);
  if (unicode) b.U32(base_w_at).U32(suffix_w_at);
  // The first zero ends the path; the second is the entire common path suffix, which is empty but
  // still needs its terminator.
  b.Raw(volume).Raw(ansi_path).Zero(1).Zero(1);
  if (unicode) b.Utf16(unicode_path).U16(0).U16(0);
  return b.str();
}

// LinkInfo for a file on a network share.
std::string NetworkLinkInfo(std::string_view share, std::string_view suffix) {
  LeBytes network;
  // The size covers five 4-byte fields (0x14), the share name and its NUL; the third field is the
  // offset of the name, right behind those fields.
  network.U32(0x14 + static_cast<uint32_t>(share.size()) + 1)
      .U32(0x2)
      .U32(0x14)
      .U32(0)
      .U32(0x20000);
  network.Raw(share).Zero(1);
  uint32_t network_at = 0x1C;
  uint32_t suffix_at = network_at + static_cast<uint32_t>(network.size());
  LeBytes b;
  // The volume and local path offsets are 0 as the flags announce only the network part. For a
  // 14-character share that part takes 35 bytes, so the suffix starts at 28 + 35 = 63.
  b.U32(suffix_at + static_cast<uint32_t>(suffix.size()) + 1).U32(0x1C).U32(0x2).U32(0).U32(0);
  b.U32(network_at).U32(suffix_at).Raw(network.str()).Raw(suffix).Zero(1);
  return b.str();
}

// A counted string has no terminator, so a wrong count would make the reader take the next part's
// bytes as text.
std::string Ansi(std::string_view text) {
  return LeBytes().U16(static_cast<uint32_t>(text.size())).Raw(text).str();
}

// The count is in UTF-16 units, not characters: the emoji in UnicodeLink() is a surrogate pair and
// counts as two.
std::string Wide(std::u16string_view text) {
  return LeBytes().U16(static_cast<uint32_t>(text.size())).Utf16(text).str();
}

// Carries both link information and a relative path, so a test can see which one becomes the
// target.
std::string AnsiLink() {
  return Header(kIdList | kLinkInfo | kRelativePath | kWorkingDir | kArguments | kIcon, 3) +
         IdList() + LocalLinkInfo("C:\\Tools\\run.exe") + Ansi(".\\run.exe") + Ansi("C:\\Work") +
         Ansi("-x \"a b\"") + Ansi("C:\\Tools\\run.ico");
}

// The ANSI and Unicode paths differ on purpose, so the target shows which was used. The name
// string has no place in Shortcut and must be stepped over to reach the working directory.
std::string UnicodeLink() {
  return Header(kIdList | kLinkInfo | kName | kWorkingDir | kArguments | kUnicode, 7) + IdList() +
         LocalLinkInfo("C:\\PROG~1\\X.EXE", u"C:\\Prog\u00FC\\\u20AC.exe") + Wide(u"A comment") +
         Wide(u"D:\\Data \u00E4") + Wide(u"--smile \U0001F600");
}

void ExpectShortcut(const Shortcut& s, std::string_view target, std::string_view arguments,
                    std::string_view working_dir, ShortcutWindow window) {
  EXPECT_EQ(s.target, target);
  EXPECT_EQ(s.arguments, arguments);
  EXPECT_EQ(s.working_dir, working_dir);
  EXPECT_EQ(s.window, window);
}

TEST(ParseShellLinkTest, ReadsAnsiLink) {
  Shortcut s;
  std::string error;
  ASSERT_TRUE(ParseShellLink(AnsiLink(), &s, &error)) << error;
  ExpectShortcut(s, "C:\\Tools\\run.exe", "-x \"a b\"", "C:\\Work", ShortcutWindow::kMaximized);
}

TEST(ParseShellLinkTest, UnicodePathsWinOverAnsi) {
  Shortcut s;
  std::string error;
  ASSERT_TRUE(ParseShellLink(UnicodeLink(), &s, &error)) << error;
  ExpectShortcut(s, "C:\\Prog\xC3\xBC\\\xE2\x82\xAC.exe", "--smile \xF0\x9F\x98\x80",
                 "D:\\Data \xC3\xA4", ShortcutWindow::kMinimized);
}

// Neither the share nor the suffix has a backslash where they meet, so the expected target shows
// that the reader puts one in.
TEST(ParseShellLinkTest, NetworkShareJoinsItsSuffix) {
  Shortcut s;
  std::string error;
  std::string link = Header(kLinkInfo, 1) + NetworkLinkInfo("\\\\server\\share", "bin\\tool.exe");
  ASSERT_TRUE(ParseShellLink(link, &s, &error)) << error;
  ExpectShortcut(s, "\\\\server\\share\\bin\\tool.exe", "", "", ShortcutWindow::kNormal);
}

TEST(ParseShellLinkTest, FallsBackToRelativePathAndReadsWindows1252) {
  Shortcut s;
  std::string error;
  // Show command 2 is not one the format defines: it counts as normal.
  std::string link =
      Header(kRelativePath | kArguments, 2) + Ansi(".\\caf\xE9.exe") + Ansi("\x80 5");
  // Without link information the relative path is the target. Byte 0x80 tells Windows-1252 from
  // Latin-1: it must come out as the euro sign, E2 82 AC.
  ASSERT_TRUE(ParseShellLink(link, &s, &error)) << error;
  ExpectShortcut(s, ".\\caf\xC3\xA9.exe", "\xE2\x82\xAC 5", "", ShortcutWindow::kNormal);
}

// Every cut of a valid link is refused, and no cut makes the reader look past
// the end: each prefix lives in a heap block of exactly its size, so a
// sanitizer build catches any overread.
TEST(ParseShellLinkTest, EveryTruncationFailsCleanly) {
  for (const std::string& link : {AnsiLink(), UnicodeLink()}) {
    for (size_t n = 0; n < link.size(); ++n) {
      std::unique_ptr<char[]> copy(new char[n == 0 ? 1 : n]);
      std::copy(link.begin(), link.begin() + static_cast<ptrdiff_t>(n), copy.get());
      Shortcut s;
      // A refused link must leave the caller's Shortcut as it was, so a value is planted here and
      // checked after the call.
      s.target = "previous";
      std::string error;
      // Even a cut of one byte must fail, because the flags announce the last string and its count
      // no longer fits.
      EXPECT_FALSE(ParseShellLink(std::string_view(copy.get(), n), &s, &error)) << n;
      EXPECT_FALSE(error.empty()) << n;
      EXPECT_EQ(s.target, "previous") << n;
    }
  }
}

TEST(ParseShellLinkTest, RefusesBrokenStructures) {
  const size_t info = 76 + IdList().size();  // where AnsiLink's LinkInfo starts
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
    const char* error;
  } kCases[] = {
      {"header size", 0, 0x4D, "not a shell link"},
      {"class id", 4, 0x00021402, "not a shell link"},
      {"item list size", 76, 0xFFFF, "truncated item list"},
      {"link info size", info, 0xFFFF, "truncated link information"},
      {"link info size below its header", info, 0x10, "truncated link information"},
      {"link info header size", info + 4, 0x400, "bad link information header"},
      {"local base path offset", info + 16, 0x4000, "bad local base path in the link information"},
      {"suffix offset", info + 24, 0x4000, "bad common path suffix in the link information"},
  };
  for (const auto& c : kCases) {
    std::string link = AnsiLink();
    // The item list size at 76 is a 2-byte field; four bytes there would also overwrite the first
    // item's size. The other cases patch 4-byte fields.
    for (int i = 0; i < (c.at == 76 ? 2 : 4); ++i)
      link[c.at + i] = static_cast<char>(c.value >> (8 * i));
    Shortcut s;
    std::string error;
    EXPECT_FALSE(ParseShellLink(link, &s, &error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
  }
  // A path without its terminating NUL inside the link information.
  std::string link = Header(kLinkInfo, 1) + LocalLinkInfo("C:\\x.exe");
  // The last byte of this link is the NUL of the empty suffix, so replacing it leaves the suffix
  // without an end.
  link.back() = 'x';
  Shortcut s;
  std::string error;
  EXPECT_FALSE(ParseShellLink(link, &s, &error));
  EXPECT_EQ(error, "bad common path suffix in the link information");
  // Nothing names a file.
  EXPECT_FALSE(ParseShellLink(Header(kArguments, 1) + Ansi("-x"), &s, &error));
  EXPECT_EQ(error, "the shell link names no file");
}

// Single bytes set to 0xFF or 0x00 anywhere: the reader may accept or refuse,
// but never reads outside the buffer (checked under the sanitizer build).
TEST(ParseShellLinkTest, SurvivesDamagedBytes) {
  for (const std::string& link : {AnsiLink(), UnicodeLink()}) {
    for (size_t at = 0; at < link.size(); ++at) {
      // In the top byte of a 32-bit size, 0x7F gives a huge number that is still positive when
      // read as signed, which 0xFF does not.
      for (char value : {'\xFF', '\0', '\x7F'}) {
        std::vector<char> copy(link.begin(), link.end());
        copy[at] = value;
        Shortcut s;
        std::string error;
        if (!ParseShellLink(std::string_view(copy.data(), copy.size()), &s, &error)) {
          EXPECT_FALSE(error.empty());
        }
      }
    }
  }
}

TEST(ReadShellLinkFileTest, ReadsAFileAndNamesItInErrors) {
  TempDir dir;
  WriteWholeFile(dir.File("run.lnk"), AnsiLink());
  Shortcut s;
  std::string error;
  ASSERT_TRUE(ReadShellLinkFile(dir.File("run.lnk"), &s, &error)) << error;
  EXPECT_EQ(s.target, "C:\\Tools\\run.exe");

  EXPECT_FALSE(ReadShellLinkFile(dir.File("none.lnk"), &s, &error));
  EXPECT_EQ(error, "cannot open \"" + dir.File("none.lnk") + "\": No such file or directory");
  EXPECT_FALSE(ReadShellLinkFile(dir.path(), &s, &error));
  // Failures to open put the reason after "cannot open" and the path, while a file that opens but
  // does not parse gets the path and the parser's own text.
  EXPECT_EQ(error, "cannot open \"" + dir.path() + "\": not a regular file");
  WriteWholeFile(dir.File("text.lnk"), "[InternetShortcut]\nURL=x\n");
  EXPECT_FALSE(ReadShellLinkFile(dir.File("text.lnk"), &s, &error));
  EXPECT_EQ(error, "\"" + dir.File("text.lnk") + "\": not a shell link");
}

// One accepted entry. `args` holds the arguments after splitting, so a case does not depend on how
// the reader quotes them.
struct DesktopCase {
  const char* text;
  const char* target;
  std::vector<std::string> args;
  const char* working_dir;
};

TEST(ParseDesktopEntryTest, ReadsExecAndPath) {
  // A field code with no value disappears when it is a whole argument, but `--file=%u` keeps its
  // prefix and a quoted "%f" stays literal. In the second case escapes are undone twice: `\\"` in
  // the file becomes `\"` as a value and `"` once unquoted. The fifth shows that the first plain
  // Exec inside the main group wins over localized, repeated and outside keys.
  const DesktopCase kCases[] = {
      {"[Desktop Entry]\nType=Application\nExec=/usr/bin/app --x %f\nPath=/srv\n",
       "/usr/bin/app",
       {"--x"},
       "/srv"},
      {"[Desktop Entry]\nExec=\"/opt/My App/run\" \"say \\\\\"hi\\\\\" $x\" %U plain\n",
       "/opt/My App/run",
       {"say \"hi\" $x", "plain"},
       ""},
      {"[Desktop Entry]\nName=My App\nIcon=appicon\nExec=app %i %c %k 100%% --file=%u\n",
       "app",
       {"--icon", "appicon", "My App", "/apps/x.desktop", "100%", "--file="},
       ""},
      {"[Desktop Entry]\nExec=app %i %F \"%f\" \"\"\n", "app", {"%f", ""}, ""},
      {"# comment\nExec=ignored\n[Desktop Entry]\nExec[de]=nein\nExec = app  one\t two\n"
       "Exec=second\nPath=/srv/with\\sspace\n[Desktop Action new]\nPath=/other\n",
       "app",
       {"one", "two"},
       "/srv/with space"},
      {"[Desktop Entry]\r\nExec=app 'single quotes are plain'\r\nPath=/srv\r\n",
       "app",
       {"'single", "quotes", "are", "plain'"},
       "/srv"},
  };
  for (const DesktopCase& c : kCases) {
    Shortcut s;
    std::string error;
    ASSERT_TRUE(ParseDesktopEntry(c.text, "/apps/x.desktop", &s, &error)) << c.text << error;
    EXPECT_EQ(s.target, c.target) << c.text;
    std::vector<std::string> args;
    // Splitting the text again checks the promise that each argument comes back as it was,
    // including empty ones and those with spaces or quotes.
    ASSERT_TRUE(SplitCommandLine(s.arguments, &args, &error)) << s.arguments;
    EXPECT_EQ(args, c.args) << c.text;
    EXPECT_EQ(s.working_dir, c.working_dir) << c.text;
    EXPECT_EQ(s.window, ShortcutWindow::kUnset);
  }
}

TEST(ParseDesktopEntryTest, RefusesWhatCannotBeStarted) {
  // Quote positions count from 1: in `app "open` the quote is the fifth character. An Exec of only
  // file codes is not empty, yet expands to nothing, so it has its own message.
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"Exec=app\n", "no [Desktop Entry] group"},
      {"[Desktop Entry]\nType=Link\nURL=http://x/\n", "not an application entry (Type=Link)"},
      {"[Desktop Entry]\nType=Application\nName=x\n", "no Exec key"},
      {"[Desktop Entry]\nExec=\n", "no Exec key"},
      {"[Desktop Entry]\nExec=%f %U\n", "the Exec key names no program"},
      {"[Desktop Entry]\nExec=app \"open\n", "unterminated quote at position 5 of the Exec key"},
      {"[Desktop Entry]\nExec=app %z\n", "unknown field code %z in the Exec key"},
      {"[Desktop Entry]\nExec=app 5%\n", "unknown field code % in the Exec key"},
  };
  for (const auto& c : kCases) {
    Shortcut s;
    std::string error;
    EXPECT_FALSE(ParseDesktopEntry(c.text, "/x.desktop", &s, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ReadDesktopEntryFileTest, ExpandsTheFileItself) {
  TempDir dir;
  WriteWholeFile(dir.File("a.desktop"), "[Desktop Entry]\nExec=show %k\nPath=/tmp\n");
  Shortcut s;
  std::string error;
  ASSERT_TRUE(ReadDesktopEntryFile(dir.File("a.desktop"), &s, &error)) << error;
  EXPECT_EQ(s.target, "show");
  // %k expands to the path given to the reader; it is compared in quoted form because a temporary
  // path may hold characters that need quoting.
  EXPECT_EQ(s.arguments, QuoteArgument(dir.File("a.desktop")));
  EXPECT_EQ(s.working_dir, "/tmp");
}

}  // namespace
}  // namespace vx
