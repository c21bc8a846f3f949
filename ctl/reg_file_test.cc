/*
 * Checks the .reg codec in both directions, without a store. Round trips feed formatted output
 * back to the parser, golden texts pin the exact bytes written, and handmade files cover input the
 * writer does not produce, such as comments, deletions, other encodings and faults. The helpers
 * build UTF-16LE files and little-endian numbers byte by byte, so that expectations do not lean on
 * the code under test. Expected text data spells out its terminating NULs through the s suffix,
 * because a plain literal would be cut at the first one.
 */
#include "ctl/reg_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vx {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using std::string_literals::operator""s;

// The bytes regedit writes for a version 5 file: BOM, then UTF-16LE.
std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    // Writes the low byte first, and passes unpaired surrogates through unchecked, which the
    // malformed-input cases rely on.
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// Undoes Utf16File except for the BOM, which callers cut off first. An odd last byte is ignored.
std::u16string Utf16Units(std::string_view bytes) {
  std::u16string units;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return units;
}

// The lowest `size` bytes of the number, low byte first: Le(42, 4) is 2a 00 00 00. A size of 2
// makes a deliberately short dword.
std::string Le(uint64_t number, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
  return bytes;
}

// A readable form for comparisons, so a mismatch shows the bytes.
std::string Describe(const RegValue& value) {
  std::string out = "\"" + value.name + "\" type " + std::to_string(value.type) + ":";
  char hex[4];
  for (char c : value.data) {
    // The cast matters: a negative char would be widened and print as ffffffxx, cut short by the
    // four-byte buffer that holds a space, two digits and a NUL.
    std::snprintf(hex, sizeof(hex), " %02x", static_cast<unsigned char>(c));
    out += hex;
  }
  return out;
}

// Nothing is added to `data`, so text values must bring their own NULs.
RegValue Value(std::string name, uint32_t type, std::string data) {
  return RegValue{std::move(name), type, std::move(data)};
}

// Sends one set of keys through the writer and back in each format, and checks the line widths of
// the output on the way.
TEST(RegFileTest, RoundTripsEveryValueTypeInBothFormats) {
  std::string blob;
  // 7 shares no factor with 256, so the first 256 steps produce every byte value once, commas,
  // quotes and NUL among them.
  for (int i = 0; i < 300; ++i) blob.push_back(static_cast<char>(i * 7));
  // The values are picked to reach each branch of the writer. "Lines" holds a line break and must
  // go out as hex(1), "Short dword" has 2 bytes and cannot use the dword: form, and "Odd type"
  // needs its number kept inside hex(...). "No list" is a lone NUL that must not grow a second
  // one, and "Nothing" has no bytes at all. The hive roots and keys without values must survive as
  // well.
  const std::vector<RegExportKey> keys = {
      {{Hive::kLocalMachine, "Software\\Brell Software\\Vantorix\\Grüße"},
       {
           Value("", kRegSz, "Standard\0"s),
           Value("Text", kRegSz, "Grüße \"zitiert\" C:\\Temp\\\0"s),
           Value("Empty", kRegSz, "\0"s),
           Value("Lines", kRegSz, "one\r\ntwo\0"s),
           Value("Name \\ \"Grüße\"", kRegSz, "x\0"s),
           Value("Path", kRegExpandSz, "%ProgramFiles%\\Grüße 😀\0"s),
           Value("List", kRegMultiSz, "eins\0Grüße\0\0"s),
           Value("No list", kRegMultiSz, "\0"s),
           Value("Count", kRegDword, Le(0xDEADBEEF, 4)),
           Value("Short dword", kRegDword, Le(7, 2)),
           Value("Big", kRegQword, Le(0x0123456789ABCDEF, 8)),
           Value("Blob", kRegBinary, blob),
           Value("Nothing", kRegNone, ""),
           Value("Odd type", 0x12345, "\x01\x02\0"s),
       }},
      {{Hive::kCurrentUser, ""}, {}},
      {{Hive::kUsers, "S-1-5-18"}, {Value("Zero", kRegDword, Le(0, 4))}},
  };

  for (RegFileFormat format : {RegFileFormat::kVersion5, RegFileFormat::kRegedit4}) {
    SCOPED_TRACE(format == RegFileFormat::kVersion5 ? "version 5" : "REGEDIT4");
    const std::string file = FormatRegFile(keys, format);

    if (format == RegFileFormat::kVersion5) {
      EXPECT_TRUE(file.starts_with("\xFF\xFE"));
    }
    // REGEDIT4 text is widened byte by byte, so a UTF-8 character counts once per byte. The width
    // check below is therefore at least as strict as one that counts characters.
    const std::u16string text = format == RegFileFormat::kVersion5
                                    ? Utf16Units(file.substr(2))
                                    : std::u16string(file.begin(), file.end());
    size_t lines = 0;
    // Measures the distance from each line start to the next CRLF, which itself is not counted.
    for (size_t start = 0, end; (end = text.find(u"\r\n", start)) != std::u16string::npos;
         start = end + 2, ++lines) {
      EXPECT_LE(end - start, 80u) << "line " << lines + 1;
    }
    EXPECT_GT(lines, 30u) << "the blob should wrap over several lines";

    const RegFileParse parse = ParseRegFile(file);
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_EQ(parse.format, format);
    // Stops here on a mismatch, because the loops below index both lists in step.
    ASSERT_EQ(parse.keys.size(), keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
      const RegFileKeyOp& op = parse.keys[k];
      EXPECT_EQ(op.key, keys[k].key);
      EXPECT_FALSE(op.remove);
      ASSERT_EQ(op.values.size(), keys[k].values.size());
      for (size_t v = 0; v < op.values.size(); ++v) {
        EXPECT_FALSE(op.values[v].remove);
        EXPECT_EQ(Describe(op.values[v].value), Describe(keys[k].values[v]));
      }
    }
  }
}

// The input behind both golden texts. Fifty bytes make "Bin" wrap twice, and ü in "Expand" shows
// the difference between UTF-16LE and UTF-8 inside hex data.
std::vector<RegExportKey> GoldenKeys() {
  std::string bin;
  for (int i = 0; i < 50; ++i) bin.push_back(static_cast<char>(i));
  return {
      {{Hive::kLocalMachine, "Software\\Brell Software\\Vantorix"},
       {
           Value("", kRegSz, "Vantorix\0"s),
           Value("Path", kRegSz, "C:\\Jobs\\\"quoted\"\0"s),
           Value("Count", kRegDword, Le(42, 4)),
           Value("Expand", kRegExpandSz, "%TEMP%\\ü\0"s),
           Value("Bin", kRegBinary, bin),
           Value("Gone", kRegMultiSz, "\0"s),
       }},
      {{Hive::kCurrentUser, ""}, {}},
  };
}

// What both formats share. EXPAND and GONE stand in for whole lines, line ends included, because
// hex text differs between the formats. The binary value does not: its lines hold 23, 25 and 2
// bytes, the first one fewer because the name and "hex:" take up room.
constexpr std::u16string_view kGoldenBody =
    u"[HKEY_LOCAL_MACHINE\\Software\\Brell Software\\Vantorix]\r\n"
    u"@=\"Vantorix\"\r\n"
    u"\"Path\"=\"C:\\\\Jobs\\\\\\\"quoted\\\"\"\r\n"
    u"\"Count\"=dword:0000002a\r\n"
    u"EXPAND"
    u"\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
    u"  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\\\r\n"
    u"  30,31\r\n"
    u"GONE"
    u"\r\n"
    u"[HKEY_CURRENT_USER]\r\n"
    u"\r\n";

std::u16string Golden(std::u16string_view header, std::u16string_view expand,
                      std::u16string_view gone) {
  std::u16string text(kGoldenBody);
  // The lengths 6 and 4 are those of the placeholder words. The search is case-sensitive and takes
  // the first hit, so neither word may appear elsewhere in the body.
  text.replace(text.find(u"EXPAND"), 6, expand);
  text.replace(text.find(u"GONE"), 4, gone);
  return std::u16string(header) + u"\r\n\r\n" + text;
}

// Compares whole files byte for byte. In version 5 the ü is fc,00 and every NUL takes two bytes;
// in REGEDIT4 it is c3,bc and a NUL takes one.
TEST(RegFileTest, WritesWhatRegeditWrites) {
  EXPECT_EQ(FormatRegFile(GoldenKeys(), RegFileFormat::kVersion5),
            Utf16File(Golden(u"Windows Registry Editor Version 5.00",
                             u"\"Expand\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,fc,00,"
                             u"00,00\r\n",
                             u"\"Gone\"=hex(7):00,00\r\n")));

  // REGEDIT4 text, hex(2) included, is written as UTF-8.
  const std::u16string regedit4 =
      Golden(u"REGEDIT4", u"\"Expand\"=hex(2):25,54,45,4d,50,25,5c,c3,bc,00\r\n",
             u"\"Gone\"=hex(7):00\r\n");
  // Narrowing to char loses nothing here, since the golden REGEDIT4 text is pure ASCII; its ü
  // appears only as hex digits.
  EXPECT_EQ(FormatRegFile(GoldenKeys(), RegFileFormat::kRegedit4),
            std::string(regedit4.begin(), regedit4.end()));
}

TEST(RegFileTest, ReadsAVersion5FileAsRegeditWritesIt) {
  const std::string file = Utf16File(
      u"Windows Registry Editor Version 5.00\r\n"                                            // 1
      u"\r\n"                                                                                // 2
      u"; Exported from BUILD-07\r\n"                                                        // 3
      u"[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Brell Software\\Vantorix\\Jobs\\Old]\r\n"            // 4
      u"\r\n"                                                                                // 5
      u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Brell Software\\Vantorix\\Jobs\\Nightly Backup]\r\n"  // 6
      u"@=\"Nachtsicherung Grüße\"\r\n"                                                      // 7
      u"\"sCommand\"=\"C:\\\\Program Files\\\\Backup\\\\run.exe \\\"D:\\\\Daten\\\"\"\r\n"   // 8
      u"\"iJobType\"=dword:00000003\r\n"                                                     // 9
      u"\"sWorkDir\"=hex(2):25,00,53,00,79,00,73,00,74,00,65,00,6d,00,52,00,6f,00,6f,00,\\\r\n"
      u"  74,00,25,00,5c,00,54,00,65,00,6d,00,70,00,00,00\r\n"                          // 11
      u"\"sTargets\"=hex(7):44,00,3a,00,5c,00,00,00,45,00,3a,00,5c,00,00,00,00,00\r\n"  // 12
      u"\"bObsolete\"=-\r\n"                                                            // 13
      u"\"qLastRun\"=hex(b):00,80,3e,d5,de,b1,9d,01\r\n"                                // 14
      u"\r\n"                                                                           // 15
      u"[hkcu\\Software\\Brell Software\\Vantorix]\r\n"                                 // 16
      u"\"Flags\"=hex:01,\\\r\n"                                                        // 17
      u"\r\n"                                                                           // 18
      u"; a comment inside the continuation\r\n"                                        // 19
      u"    02\r\n"                                                                     // 20
      u"@=-\r\n"                                                                        // 21
      u"\r\n");

  const RegFileParse parse = ParseRegFile(file);
  ASSERT_TRUE(parse.ok) << parse.error;
  EXPECT_EQ(parse.format, RegFileFormat::kVersion5);
  ASSERT_EQ(parse.keys.size(), 3u);

  EXPECT_EQ(parse.keys[0].line, 4);
  EXPECT_TRUE(parse.keys[0].remove);
  EXPECT_EQ(parse.keys[0].key,
            (KeyPath{Hive::kLocalMachine, "SOFTWARE\\Brell Software\\Vantorix\\Jobs\\Old"}));
  // The blank line after the deletion adds nothing to it; the values that follow belong to the
  // next key.
  EXPECT_TRUE(parse.keys[0].values.empty());

  const RegFileKeyOp& job = parse.keys[1];
  EXPECT_EQ(job.line, 6);
  EXPECT_FALSE(job.remove);
  EXPECT_EQ(job.key.path, "SOFTWARE\\Brell Software\\Vantorix\\Jobs\\Nightly Backup");
  struct Expected {
    int line;
    bool remove;
    RegValue value;
  };
  // A continued value is reported on the line where it starts, so "sWorkDir" has 10 and the next
  // entry 12. The list keeps its inner NUL and both final ones.
  const Expected expected[] = {
      {7, false, Value("", kRegSz, "Nachtsicherung Grüße\0"s)},
      {8, false, Value("sCommand", kRegSz, "C:\\Program Files\\Backup\\run.exe \"D:\\Daten\"\0"s)},
      {9, false, Value("iJobType", kRegDword, Le(3, 4))},
      {10, false, Value("sWorkDir", kRegExpandSz, "%SystemRoot%\\Temp\0"s)},
      {12, false, Value("sTargets", kRegMultiSz, "D:\\\0E:\\\0\0"s)},
      {13, true, Value("bObsolete", kRegSz, "")},
      {14, false, Value("qLastRun", kRegQword, "\x00\x80\x3e\xd5\xde\xb1\x9d\x01"s)},
  };
  ASSERT_EQ(job.values.size(), std::size(expected));
  for (size_t i = 0; i < job.values.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(job.values[i].line, expected[i].line);
    EXPECT_EQ(job.values[i].remove, expected[i].remove);
    EXPECT_EQ(job.values[i].value.name, expected[i].value.name);
    // A deletion carries only a name, so its type and data are not compared.
    if (!expected[i].remove) {
      EXPECT_EQ(Describe(job.values[i].value), Describe(expected[i].value));
    }
  }

  const RegFileKeyOp& settings = parse.keys[2];
  // The lower-case short form hkcu must give the same hive as the full name.
  EXPECT_EQ(settings.key, (KeyPath{Hive::kCurrentUser, "Software\\Brell Software\\Vantorix"}));
  ASSERT_EQ(settings.values.size(), 2u);
  // The lines skipped inside the continuation leave exactly the bytes 01 and 02.
  EXPECT_EQ(Describe(settings.values[0].value), Describe(Value("Flags", kRegBinary, "\x01\x02")));
  EXPECT_EQ(settings.values[1].line, 21);
  EXPECT_TRUE(settings.values[1].remove);
  EXPECT_EQ(settings.values[1].value.name, "");
}

// Three files with the same content but different encodings must parse to the same UTF-8 key and
// values.
TEST(RegFileTest, ReadsHandEditedAndEightBitFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    RegFileFormat format;
    std::string key_path;
    std::string text;    // the REG_SZ "Name"
    std::string expand;  // the REG_EXPAND_SZ "Exp"
  };
  // In the first case 0x80, 0x93 and 0x94 are not valid UTF-8, so the file is read as Windows-1252
  // and they become € and curly quotes. The second has blank lines before the header, blanks
  // around "=" and an upper-case HEX. The third ends its key in a backslash that must be dropped,
  // and its hex text is UTF-16LE because of the header although the file is UTF-8. The last two
  // leave out the final NUL, which the parser has to add.
  const Case cases[] = {
      {"Windows-1252 REGEDIT4",
       "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Gr\xFC\xDF"
       "e]\r\n\"Name\"=\"\x80 5 \x93x\x94\"\r\n\"Exp\"=hex(2):25,54,45,4d,50,25,5c,fc,00\r\n",
       RegFileFormat::kRegedit4, "Software\\Grüße", "€ 5 “x”\0"s, "%TEMP%\\ü\0"s},
      {"UTF-8 REGEDIT4 with LF",
       "\n\nREGEDIT4\n[HKCU\\Software\\Grüße]\n\"Name\" = \"€ 5 “x”\"\n"
       "\"Exp\"=HEX(2):25,54,45,4d,50,25,5c,c3,bc\n",
       RegFileFormat::kRegedit4, "Software\\Grüße", "€ 5 “x”\0"s, "%TEMP%\\ü\0"s},
      {"UTF-8 with BOM, version 5, LF",
       "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n[HKCU\\Software\\Grüße\\]\n"
       "  \"Name\"=\"€ 5 “x”\"  \n\"Exp\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,fc,00\n",
       RegFileFormat::kVersion5, "Software\\Grüße", "€ 5 “x”\0"s, "%TEMP%\\ü\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RegFileParse parse = ParseRegFile(c.bytes);
    ASSERT_TRUE(parse.ok) << parse.error;
    EXPECT_EQ(parse.format, c.format);
    ASSERT_EQ(parse.keys.size(), 1u);
    EXPECT_EQ(parse.keys[0].key, (KeyPath{Hive::kCurrentUser, c.key_path}));
    ASSERT_EQ(parse.keys[0].values.size(), 2u);
    EXPECT_EQ(Describe(parse.keys[0].values[0].value), Describe(Value("Name", kRegSz, c.text)));
    EXPECT_EQ(Describe(parse.keys[0].values[1].value),
              Describe(Value("Exp", kRegExpandSz, c.expand)));
  }
}

// Each input has one fault, and the error must name both the line and the cause.
TEST(RegFileTest, RejectsMalformedInputNamingTheLine) {
  // Both prefixes end inside an open key, so the value line appended to them is parsed rather than
  // refused for lacking a key.
  const std::string v4 = "REGEDIT4\n[HKLM\\Software\\X]\n";  // the next line is line 3
  const std::string v5 = "Windows Registry Editor Version 5.00\n[HKLM\\Software\\X]\n";
  struct Case {
    std::string bytes;
    int line;
    // Only a part of the message, so the rest of its wording may change.
    std::string_view says;
  };
  const Case cases[] = {
      {"", 1, "missing header"},
      {"\r\n\r\nREGEDIT5\r\n[HKLM\\X]\r\n", 3, "missing header"},
      {"; comment\nREGEDIT4\n", 1, "missing header"},
      {"REGEDIT4\n\"a\"=\"b\"\n", 2, "before any [key]"},
      {"REGEDIT4\n\n[HKEY_LOCAL\\Software]\n", 3, "unknown hive 'HKEY_LOCAL'"},
      {"REGEDIT4\n[HKLM\\Software\n", 2, "missing ']'"},
      {"REGEDIT4\n[HKLM\\a\\\\b]\n", 2, "empty key name"},
      {v4 + "\"a\"=\"C:\\Temp\"\n", 3, "bad escape '\\T'"},
      {v4 + "\"a\"=\"abc\n", 3, "unterminated string"},
      {v4 + "\"abc\n", 3, "unterminated string"},
      {v4 + "\"a\"=\"ends in backslash\\\"\n", 3, "unterminated string"},
      {v4 + "\"a\"=\"b\" c\n", 3, "after the closing quote"},
      {v4 + "@\"b\"\n", 3, "missing '='"},
      {v4 + "\"a\"=dword:000000001\n", 3, "dword"},
      {v4 + "\"a\"=dword:12g4\n", 3, "dword"},
      {v4 + "\"a\"=dword:\n", 3, "dword"},
      {v4 + "\"a\"=hex:01,zz\n", 3, "bad hex byte 'zz'"},
      {v4 + "\"a\"=hex:01,02,\\\n  03,0x4\n", 4, "bad hex byte '0x4'"},
      {v4 + "\"a\"=hex:01,02,\n", 3, "trailing ','"},
      {v4 + "\"a\"=hex:01,,02\n", 3, "stray"},
      {v4 + "\"a\"=hex:100\n", 3, "bad hex byte"},
      {v4 + "\"a\"=hex(q):01\n", 3, "bad type"},
      {v4 + "\"a\"=hex(2)01\n", 3, "missing ':'"},
      {v4 + "\"a\"=hex:01,\\\n", 3, "file ends inside a continued value"},
      {v4 + "\"a\"=hex:01,\\\n\n; comment\n", 3, "file ends inside a continued value"},
      {"REGEDIT4\n[-HKLM\\X]\n\"a\"=\"b\"\n", 3, "under a [-key]"},
      {v4 + "\n\nfoo=bar\n", 5, "unrecognized line"},
      {v4 + "\"a\"=str:x\n", 3, "unrecognized value data"},
      {v5 + "\"a\"=hex(2):41,00,\\\n  42\n", 3, "odd number of bytes"},
      {v5 + "\"a\"=hex(7):00,d8,41,00,00,00\n", 3, "unpaired surrogate"},
      {Utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n[HKLM\\X]\r\n") + "A", 4,
       "odd number of bytes"},
      {Utf16File(u"Windows Registry Editor Version 5.00\r\n[HKLM\\X]\r\n\"a\"=\"\xDC00\"\r\n"), 3,
       "unpaired surrogate"},
      {Utf16File(u"Windows Registry Editor Version 5.00\r\n[HKLM\\X]\r\n\r\n\"a\"=\"\xD800"), 4,
       "unpaired surrogate"},
      {"\xEF\xBB\xBFREGEDIT4\n[HKCU\\\xFF]\n", 2, "invalid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const RegFileParse parse = ParseRegFile(c.bytes);
    EXPECT_FALSE(parse.ok);
    EXPECT_THAT(parse.error, StartsWith("line " + std::to_string(c.line) + ": "));
    EXPECT_THAT(parse.error, HasSubstr(c.says));
    EXPECT_TRUE(parse.keys.empty()) << "nothing of a bad file may be imported";
  }
}

}  // namespace
}  // namespace vx
