/*
 * Converts between the bytes of a .reg file and lists of key and value operations. Reading first
 * decodes the whole input to UTF-8, then a line-based parser with one shared line index collects
 * the operations; the first fault stops it and discards what was collected. Writing builds the
 * whole file as UTF-8 text and converts it to UTF-16LE at the very end if the format asks for it.
 * The reader and writer must agree on escapes, on the encoding inside hex text and on the NULs
 * that end text data, or a round trip would change values.
 */
#include "ctl/reg_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/ascii.h"
#include "platform/utf8.h"

namespace vx {
namespace {

// Headers are compared exactly, letter case included, once blanks around the line are trimmed.
constexpr std::string_view kVersion5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRegedit4Header = "REGEDIT4";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr char32_t kReplacementChar = 0xFFFD;
// regedit breaks a hex line once it reaches this column, which keeps every line,
// with its trailing "\", within 80 columns.
constexpr size_t kHexWrapColumn = 77;
// The two spaces of indentation are the reason AppendHex restarts its column at 2.
constexpr std::string_view kHexContinuation = "\\\r\n  ";

// ---------------------------------------------------------------------------
// Text encodings

std::string SanitizeUtf8(std::string_view text) {
  // Valid text is returned unchanged; otherwise each sequence that fails to decode becomes U+FFFD.
  // The loop relies on NextUtf8 moving pos forward even when it returns no character.
  if (IsValidUtf8(text)) return std::string(text);
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) AppendUtf8(NextUtf8(text, &pos).value_or(kReplacementChar), &out);
  return out;
}

// Counts the bytes that do not have the continuation form 10xxxxxx, so "Grüße" counts as 5
// although it takes 7 bytes.
size_t CountChars(std::string_view utf8) {
  return static_cast<size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Windows-1252 0x80..0x9F; the five holes map to the C1 controls, as Windows does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// 8-bit text from a REGEDIT4 file: UTF-8 when it is valid UTF-8, else the ANSI
// code page of Western Windows machines.
std::string EightBitToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (char b : bytes) {
    const auto byte = static_cast<unsigned char>(b);
    // Only 0x80..0x9F needs the table: 0x80 becomes U+20AC. Other bytes equal their code point, so
    // 0xFC becomes U+00FC.
    AppendUtf8(byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : byte, &out);
  }
  return out;
}

// An odd length is found only after all whole units have decoded, so an unpaired surrogate takes
// precedence when a text has both faults.
enum class Utf16Fault { kNone, kOddLength, kUnpairedSurrogate };

// Appends the UTF-8 form of UTF-16LE `bytes` to *out; on a fault, *out holds the
// text decoded before it.
Utf16Fault Utf16LeToUtf8(std::string_view bytes, std::string* out) {
  const size_t units = bytes.size() / 2;
  // The casts to unsigned char keep bytes from 0x80 up from being sign-extended into the upper
  // bits.
  auto unit_at = [&](size_t i) -> char32_t {
    return static_cast<unsigned char>(bytes[2 * i]) |
           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  };
  for (size_t i = 0; i < units; ++i) {
    char32_t c = unit_at(i);
    // A low surrogate is legal only straight after a high one, and the branch below consumes it
    // there. Meeting one here means it stands alone.
    if (c >= 0xDC00 && c <= 0xDFFF) return Utf16Fault::kUnpairedSurrogate;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == units) return Utf16Fault::kUnpairedSurrogate;
      const char32_t low = unit_at(i + 1);
      if (low < 0xDC00 || low > 0xDFFF) return Utf16Fault::kUnpairedSurrogate;
      // For D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    AppendUtf8(c, out);
  }
  return bytes.size() % 2 == 0 ? Utf16Fault::kNone : Utf16Fault::kOddLength;
}

// Callers ask only after seeing a fault; kNone would yield the surrogate message.
std::string_view Utf16FaultText(Utf16Fault fault) {
  return fault == Utf16Fault::kOddLength ? "odd number of bytes in UTF-16 text"
                                         : "invalid UTF-16 text (unpaired surrogate)";
}

// The inverse of the pairing in Utf16LeToUtf8: 0x1F600 leaves 0xF600 after subtracting 0x10000,
// which splits into D83D and DE00 and is stored as 3D D8 00 DE.
void AppendUtf16Le(char32_t c, std::string* out) {
  auto put = [out](char32_t unit) {
    out->push_back(static_cast<char>(unit & 0xFF));
    out->push_back(static_cast<char>(unit >> 8));
  };
  if (c < 0x10000) {
    put(c);
  } else {
    put(0xD800 + ((c - 0x10000) >> 10));
    put(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  // Two output bytes per input byte are enough for valid text: an ASCII byte needs two, and a
  // four-byte sequence needs four.
  out.reserve(text.size() * 2);
  size_t pos = 0;
  while (pos < text.size()) AppendUtf16Le(NextUtf8(text, &pos).value_or(kReplacementChar), &out);
  return out;
}

// ---------------------------------------------------------------------------
// Reading

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Returns -1 for anything that is not a hex digit, so callers must test the sign before using the
// result.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 1 to `max_digits` hex digits, nothing else.
std::optional<uint32_t> ParseHexNumber(std::string_view digits, size_t max_digits) {
  // Callers pass a limit of 2 or 8. Eight digits just fill 32 bits; a higher limit would let the
  // shift below drop leading digits without an error.
  if (digits.empty() || digits.size() > max_digits) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

std::string LineError(int line, std::string_view message) {
  return "line " + std::to_string(line) + ": " + std::string(message);
}

int LineOf(std::string_view text_before) {
  return 1 + static_cast<int>(std::count(text_before.begin(), text_before.end(), '\n'));
}

// When ok is false, text may still hold the part decoded before the fault and must not be parsed.
struct DecodedFile {
  bool ok = false;
  std::string text;  // UTF-8
  std::string error;
};

DecodedFile DecodeFile(std::string_view bytes) {
  DecodedFile file;
  if (bytes.starts_with(kUtf16LeBom)) {
    const Utf16Fault fault = Utf16LeToUtf8(bytes.substr(kUtf16LeBom.size()), &file.text);
    if (fault != Utf16Fault::kNone) {
      // file.text ends where decoding stopped, so its line feeds give the line of the fault.
      file.error = LineError(LineOf(file.text), Utf16FaultText(fault));
      return file;
    }
  } else if (bytes.starts_with(kUtf8Bom)) {
    const std::string_view text = bytes.substr(kUtf8Bom.size());
    const size_t bad = FindInvalidUtf8(text);
    if (bad != std::string_view::npos) {
      file.error = LineError(LineOf(text.substr(0, bad)), "invalid UTF-8 text");
      return file;
    }
    file.text = std::string(text);
  } else {
    // This branch has no failure path: bytes that are not UTF-8 are read as Windows-1252, where
    // the table covers every byte value.
    file.text = EightBitToUtf8(bytes);
  }
  file.ok = true;
  return file;
}

// The returned views point into `text`, which must outlive them. There is at least one line even
// for empty input, and text ending in a line feed yields a final empty line. A carriage return
// counts as part of the line end only directly before the line feed.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Where each physical line's part begins in a hex value joined from continuations.
struct Piece {
  // Position in the joined string. Pieces are added in order, so offsets do not decrease, and
  // LineAt depends on that.
  size_t offset;
  int line;
};

int LineAt(const std::vector<Piece>& pieces, size_t offset) {
  int line = pieces.front().line;
  for (const Piece& piece : pieces) {
    if (piece.offset > offset) break;
    line = piece.line;
  }
  return line;
}

// Makes decoded text carry the NULs the store's text types end with.
void TerminateText(uint32_t type, std::string* text) {
  // One NUL ends any text, and a list needs a second: "a" becomes "a\0\0" for kRegMultiSz. The
  // size test keeps an empty list as a single NUL. The explicit length in the string_view is
  // needed because a literal would otherwise end at its first NUL.
  if (text->empty() || text->back() != '\0') text->push_back('\0');
  if (type == kRegMultiSz && text->size() > 1 && !text->ends_with(std::string_view("\0\0", 2))) {
    text->push_back('\0');
  }
}

bool IsTextType(uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

// Works through the lines once. index_ is shared by all readers and names the line being handled;
// reading a continued hex value moves it forward. Run moves the result out, so a Parser is good
// for one run.
class Parser {
 public:
  explicit Parser(std::string_view text) : lines_(SplitLines(text)) {}

  RegFileParse Run() {
    if (!ReadHeader()) return Failed();
    // A reader leaves index_ on the last line it used, and this increment steps past it. That way
    // the lines of a continued value are not parsed again.
    for (; index_ < lines_.size(); ++index_) {
      const std::string_view line = TrimBlanks(lines_[index_]);
      if (line.empty() || line.front() == ';') continue;
      bool ok;
      if (line.front() == '[') {
        ok = ReadKeyLine(line);
      } else if (line.front() == '"' || line.front() == '@') {
        ok = ReadValueLine(line);
      } else {
        ok = Fail(LineNumber(), "unrecognized line");
      }
      if (!ok) return Failed();
    }
    result_.ok = true;
    return std::move(result_);
  }

 private:
  int LineNumber() const { return static_cast<int>(index_) + 1; }

  // Returns false so that a reader can record the error and leave in a single statement.
  bool Fail(int line, std::string_view message) {
    result_.error = LineError(line, message);
    return false;
  }

  RegFileParse Failed() {
    result_.ok = false;
    // Operations read before the fault are dropped, so a caller cannot apply half a file.
    result_.keys.clear();
    return std::move(result_);
  }

  // Skips blank lines only, so a comment above the header is an error. On success index_ is on the
  // line after the header.
  bool ReadHeader() {
    while (index_ < lines_.size() && TrimBlanks(lines_[index_]).empty()) ++index_;
    if (index_ == lines_.size()) {
      return Fail(1, "missing header \"" + std::string(kVersion5Header) + "\" or \"" +
                         std::string(kRegedit4Header) + "\"");
    }
    const std::string_view header = TrimBlanks(lines_[index_]);
    if (header == kVersion5Header) {
      result_.format = RegFileFormat::kVersion5;
    } else if (header == kRegedit4Header) {
      result_.format = RegFileFormat::kRegedit4;
    } else {
      return Fail(LineNumber(), "missing header \"" + std::string(kVersion5Header) + "\" or \"" +
                                    std::string(kRegedit4Header) + "\"");
    }
    ++index_;
    return true;
  }

  // The line arrives trimmed, and only its last character is tested, so a ']' inside the name is
  // passed on to ParseKeyPath.
  bool ReadKeyLine(std::string_view line) {
    if (line.size() < 2 || line.back() != ']') return Fail(LineNumber(), "missing ']'");
    std::string_view name = line.substr(1, line.size() - 2);
    RegFileKeyOp op;
    op.line = LineNumber();
    if (name.starts_with('-')) {
      op.remove = true;
      name.remove_prefix(1);
    }
    std::string error;
    std::optional<KeyPath> key = ParseKeyPath(name, &error);
    if (!key) return Fail(LineNumber(), error);
    op.key = std::move(*key);
    // Value lines attach to the last entry, so a deletion is recorded as an entry too and
    // ReadValueLine can refuse values under it.
    result_.keys.push_back(std::move(op));
    return true;
  }

  // Reads a quoted string starting at text[*pos] == '"'; leaves *pos after the
  // closing quote.
  bool ReadQuoted(std::string_view text, size_t* pos, std::string* out) {
    for (size_t i = *pos + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '"') {
        *pos = i + 1;
        return true;
      }
      if (c == '\\') {
        // A backslash at the very end has nothing to escape and leads to the unterminated error.
        // In "abc\" the backslash escapes the last quote, so that string has no end either.
        if (i + 1 == text.size()) break;
        const char escaped = text[++i];
        if (escaped != '\\' && escaped != '"') {
          return Fail(LineNumber(), std::string("bad escape '\\") + escaped + "' in string");
        }
        out->push_back(escaped);
      } else if (c == '\0') {
        return Fail(LineNumber(), "NUL character in string");
      } else {
        out->push_back(c);
      }
    }
    return Fail(LineNumber(), "unterminated string");
  }

  bool ReadValueLine(std::string_view line) {
    RegFileValueOp op;
    op.line = LineNumber();
    if (result_.keys.empty()) return Fail(op.line, "value line before any [key] line");
    // The reference stays valid because no key is added while a value line is being read.
    RegFileKeyOp& key = result_.keys.back();
    if (key.remove) return Fail(op.line, "value line under a [-key] deletion");

    // For '@' the name stays empty, which denotes the default value, and parsing resumes after
    // that one character.
    size_t pos = 1;
    if (line.front() == '"') {
      pos = 0;
      if (!ReadQuoted(line, &pos, &op.value.name)) return false;
    }
    std::string_view rest = TrimBlanks(line.substr(pos));
    if (!rest.starts_with('=')) return Fail(op.line, "missing '=' after the value name");
    rest = TrimBlanks(rest.substr(1));

    if (rest == "-") {
      // Only the name is meaningful for a deletion; type and data keep their initial state.
      op.remove = true;
    } else if (rest.starts_with('"')) {
      pos = 0;
      std::string text;
      if (!ReadQuoted(rest, &pos, &text)) return false;
      if (pos != rest.size()) return Fail(op.line, "unexpected text after the closing quote");
      // The file leaves out the terminating NUL that stored text carries, so "" becomes a single
      // NUL.
      text.push_back('\0');
      op.value.type = kRegSz;
      op.value.data = std::move(text);
    } else if (StartsWithIgnoreCase(rest, "dword:")) {
      const std::optional<uint32_t> number = ParseHexNumber(rest.substr(6), 8);
      if (!number) return Fail(op.line, "dword needs 1 to 8 hex digits");
      op.value.type = kRegDword;
      // Stores the low byte first: dword:0000002a becomes 2a 00 00 00.
      for (int shift = 0; shift < 32; shift += 8) {
        op.value.data.push_back(static_cast<char>((*number >> shift) & 0xFF));
      }
    } else if (StartsWithIgnoreCase(rest, "hex")) {
      if (!ReadHexValue(rest.substr(3), &op.value)) return false;
    } else {
      return Fail(op.line, "unrecognized value data");
    }
    key.values.push_back(std::move(op));
    return true;
  }

  // `rest` follows "hex": ":bytes" or "(type):bytes", perhaps continued on the
  // following lines.
  bool ReadHexValue(std::string_view rest, RegValue* value) {
    // Kept because index_ moves on over continuation lines, while faults of the value as a whole
    // are reported where it begins.
    const int first_line = LineNumber();
    value->type = kRegBinary;
    if (rest.starts_with('(')) {
      const size_t close = rest.find(')');
      std::optional<uint32_t> type;
      if (close != std::string_view::npos) type = ParseHexNumber(rest.substr(1, close - 1), 8);
      // This return also covers a missing ')', so close is a real position when close + 1 is used
      // below. The type itself is hex: hex(b) means 11.
      if (!type) return Fail(first_line, "bad type in hex(...)");
      value->type = *type;
      rest.remove_prefix(close + 1);
    }
    if (!rest.starts_with(':')) return Fail(first_line, "missing ':' after hex");
    rest.remove_prefix(1);

    std::string joined;
    std::vector<Piece> pieces;
    while (true) {
      // Blanks after a trailing "\" must go first, or the continuation would be missed.
      rest = TrimBlanks(rest);
      const bool continued = rest.ends_with('\\');
      if (continued) rest.remove_suffix(1);
      pieces.push_back({joined.size(), LineNumber()});
      joined += rest;
      if (!continued) break;
      const int continued_line = LineNumber();
      do {
        if (++index_ == lines_.size()) {
          // Steps back to a valid line before failing. The error names the line with the last "\",
          // not the blank or comment lines skipped after it.
          --index_;
          return Fail(continued_line, "file ends inside a continued value");
        }
        rest = TrimBlanks(lines_[index_]);
      } while (rest.empty() || rest.front() == ';');
    }

    std::string bytes;
    if (!ParseHexBytes(joined, pieces, &bytes)) return false;
    if (!IsTextType(value->type)) {
      value->data = std::move(bytes);
      return true;
    }
    std::string text;
    // The header decides how hex text is encoded, whatever encoding the file itself came in. Other
    // types keep their bytes untouched.
    if (result_.format == RegFileFormat::kVersion5) {
      const Utf16Fault fault = Utf16LeToUtf8(bytes, &text);
      if (fault != Utf16Fault::kNone) return Fail(first_line, Utf16FaultText(fault));
    } else {
      text = EightBitToUtf8(bytes);
    }
    TerminateText(value->type, &text);
    value->data = std::move(text);
    return true;
  }

  bool ParseHexBytes(std::string_view joined, const std::vector<Piece>& pieces,
                     std::string* bytes) {
    // No bytes at all is valid and gives empty data, which is what AppendHex writes for an empty
    // value.
    if (TrimBlanks(joined).empty()) return true;
    size_t start = 0;
    while (true) {
      const size_t comma = joined.find(',', start);
      // Without a further comma, comma - start is still a huge count, so substr takes the rest.
      const std::string_view token = TrimBlanks(joined.substr(start, comma - start));
      const std::optional<uint32_t> byte = ParseHexNumber(token, 2);
      if (!byte) {
        const int line = LineAt(pieces, start);
        // An empty token comes from two commas in a row or from one at either end of the list.
        if (token.empty()) return Fail(line, "missing hex byte (stray or trailing ',')");
        return Fail(line, "bad hex byte '" + std::string(token) + "'");
      }
      bytes->push_back(static_cast<char>(*byte));
      if (comma == std::string_view::npos) return true;
      start = comma + 1;
    }
  }

  std::vector<std::string_view> lines_;
  size_t index_ = 0;
  RegFileParse result_;
};

// ---------------------------------------------------------------------------
// Writing

std::string EscapeQuoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Escapes exactly the two characters that ReadQuoted accepts after a backslash.
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Whether a REG_SZ survives as a quoted string: one line, no inner NUL.
bool FitsQuoted(std::string_view data) {
  // Drops just one terminator, so data with two trailing NULs counts as having an inner one and
  // goes out as hex. The length 3 below keeps the NUL in the searched set.
  if (data.ends_with('\0')) data.remove_suffix(1);
  return data.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos &&
         IsValidUtf8(data);
}

// Appends "hex(type):aa,bb,..." wrapped the way regedit wraps it; `column` is
// where the line stands before the "hex" word.
void AppendHex(uint32_t type, std::string_view bytes, size_t column, std::string* out) {
  // The longest prefix, "hex(ffffffff):", takes 14 characters and a NUL.
  char prefix[24];
  if (type == kRegBinary) {
    std::snprintf(prefix, sizeof(prefix), "hex:");
  } else {
    std::snprintf(prefix, sizeof(prefix), "hex(%x):", static_cast<unsigned>(type));
  }
  *out += prefix;
  column += std::string_view(prefix).size();
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    out->push_back(kDigits[byte >> 4]);
    out->push_back(kDigits[byte & 0xF]);
    // Leaves before the comma, since the parser rejects a trailing one.
    if (i + 1 == bytes.size()) break;
    out->push_back(',');
    column += 3;
    // Each byte and its comma take 3 columns. After `"Bin"=hex:` the column is 10, so 22 bytes
    // reach 76 and the 23rd reaches 79, which breaks the line; the "\" makes it 80. Later lines
    // start at 2 and break after 25 bytes, at 77.
    if (column >= kHexWrapColumn) {
      *out += kHexContinuation;
      column = 2;
    }
  }
}

void AppendValue(const RegValue& value, RegFileFormat format, std::string* out) {
  const size_t line_start = out->size();
  *out += value.name.empty() ? "@" : EscapeQuoted(SanitizeUtf8(value.name));
  *out += '=';
  // Counts characters rather than bytes, so a name with umlauts wraps at the same place in both
  // formats.
  const size_t column = CountChars(std::string_view(*out).substr(line_start));

  if (value.type == kRegSz && FitsQuoted(value.data)) {
    std::string_view text = value.data;
    if (text.ends_with('\0')) text.remove_suffix(1);
    *out += EscapeQuoted(text);
  } else if (value.type == kRegDword && value.data.size() == 4) {
    // Reads from the highest byte down, undoing the little-endian order. A kRegDword whose data is
    // not 4 bytes long skips this branch and is written as hex, which keeps its length.
    uint32_t number = 0;
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
    char text[16];
    std::snprintf(text, sizeof(text), "dword:%08x", static_cast<unsigned>(number));
    *out += text;
  } else if (IsTextType(value.type)) {
    // Converts to the encoding ReadHexValue expects under the same header. The NULs are part of
    // the data and are written out as bytes.
    const std::string bytes =
        format == RegFileFormat::kVersion5 ? Utf8ToUtf16Le(value.data) : SanitizeUtf8(value.data);
    AppendHex(value.type, bytes, column, out);
  } else {
    AppendHex(value.type, value.data, column, out);
  }
  *out += "\r\n";
}

}  // namespace

RegFileParse ParseRegFile(std::string_view bytes) {
  DecodedFile file = DecodeFile(bytes);
  if (!file.ok) {
    RegFileParse result;
    result.error = std::move(file.error);
    return result;
  }
  // The parser keeps views into file.text, so `file` has to live until Run returns.
  return Parser(file.text).Run();
}

std::string FormatRegFile(const std::vector<RegExportKey>& keys, RegFileFormat format) {
  std::string text(format == RegFileFormat::kVersion5 ? kVersion5Header : kRegedit4Header);
  text += "\r\n\r\n";
  for (const RegExportKey& key : keys) {
    text += '[';
    text += SanitizeUtf8(FormatKeyPath(key.key));
    text += "]\r\n";
    for (const RegValue& value : key.values) AppendValue(value, format, &text);
    text += "\r\n";
  }
  // REGEDIT4 output carries no BOM; the reader recognizes it as valid UTF-8.
  if (format == RegFileFormat::kRegedit4) return text;
  return std::string(kUtf16LeBom) + Utf8ToUtf16Le(text);
}

}  // namespace vx
