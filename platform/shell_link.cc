/*
 * Turns a Windows shell link (.lnk) or a desktop entry into a Shortcut with target, arguments and
 * working directory, plus the window state for shell links. The two file readers load a file of
 * limited size, pass it to the matching parser and put the path in front of its error. The shell
 * link parser walks the optional sections in their fixed order with one offset, reading through
 * the bounds-checked Bytes class. The desktop entry parser collects keys, splits Exec into words
 * and joins those after the first. Both parsers assign the caller's Shortcut only on success.
 */
#include "platform/shell_link.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/command_line.h"
#include "platform/file_handle.h"
#include "platform/utf8.h"

namespace vx {
namespace {

constexpr size_t kMaxShortcutBytes = 1 << 20;

// Shell Link header.
constexpr uint32_t kHeaderSize = 0x4C;
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr size_t kLinkFlagsAt = 20;
constexpr size_t kShowCommandAt = 60;

// LinkFlags.
constexpr uint32_t kHasLinkTargetIdList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
// Decides the width of a character in the string data: two bytes when set, one when clear.
constexpr uint32_t kIsUnicode = 0x80;
constexpr uint32_t kForceNoLinkInfo = 0x100;

// LinkInfo.
constexpr uint32_t kLinkInfoMinHeader = 0x1C;
// 36 bytes: a header this long has room for the Unicode offsets at 28 and 32.
constexpr uint32_t kLinkInfoUnicodeHeader = 0x24;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kCommonNetworkRelativeLink = 0x2;
constexpr uint32_t kNetworkLinkMinSize = 0x14;

// ShowCommand.
constexpr uint32_t kShowMaximized = 3;
constexpr uint32_t kShowMinNoActive = 7;

// Windows-1252, the usual ANSI code page of the systems that write .lnk files.
std::string AnsiToUtf8(std::string_view ansi) {
  static constexpr uint16_t kHigh[32] = {
      0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  std::string out;
  for (char c : ansi) {
    auto byte = static_cast<unsigned char>(c);
    // Only the bytes 0x80 to 0x9F need the table, where 0x80 is entry 0, U+20AC. Other bytes equal
    // their code point: 0xE9 is U+00E9.
    AppendUtf8(byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte, &out);
  }
  return out;
}

// UTF-16LE; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes) {
  std::string out;
  // An odd byte at the end is dropped.
  size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
  };
  for (size_t i = 0; i < units; ++i) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) < 0xE000) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra ++i steps over the second half.
      AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00), &out);
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      AppendUtf8(0xFFFD, &out);
    } else {
      AppendUtf8(u, &out);
    }
  }
  return out;
}

// Little-endian reads that never go past the end of their bytes.
class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}

  size_t size() const { return data_.size(); }
  std::optional<uint32_t> U16(size_t at) const {
    // Compares by subtraction because at + 2 could wrap around for a huge offset; U32 and Span do
    // the same.
    if (at > data_.size() || data_.size() - at < 2) return std::nullopt;
    return Byte(at) | Byte(at + 1) << 8;
  }
  std::optional<uint32_t> U32(size_t at) const {
    if (at > data_.size() || data_.size() - at < 4) return std::nullopt;
    return Byte(at) | Byte(at + 1) << 8 | Byte(at + 2) << 16 | Byte(at + 3) << 24;
  }
  std::optional<std::string_view> Span(size_t at, size_t length) const {
    if (at > data_.size() || data_.size() - at < length) return std::nullopt;
    return data_.substr(at, length);
  }
  // A NUL-terminated ANSI string at `at`, as UTF-8.
  std::optional<std::string> AnsiZ(size_t at) const {
    if (at >= data_.size()) return std::nullopt;
    size_t end = data_.find('\0', at);
    // A string that runs to the end without its NUL counts as damaged, not as ending there.
    if (end == std::string_view::npos) return std::nullopt;
    return AnsiToUtf8(data_.substr(at, end - at));
  }
  // A UTF-16LE string ended by a NUL unit at `at`, as UTF-8.
  std::optional<std::string> Utf16Z(size_t at) const {
    // Steps by whole units, so zero bytes that belong to two neighbours, as in 41 00 00 42, do not
    // end the string.
    for (size_t i = at; i <= data_.size() && data_.size() - i >= 2; i += 2) {
      if (data_[i] == '\0' && data_[i + 1] == '\0') return Utf16ToUtf8(data_.substr(at, i - at));
    }
    return std::nullopt;
  }

 private:
  uint32_t Byte(size_t at) const { return static_cast<unsigned char>(data_[at]); }

  std::string_view data_;
};

bool Fail(std::string* error, const std::string& text) {
  *error = text;
  return false;
}

// The path in a CommonNetworkRelativeLink: the share's name.
bool ReadNetName(const Bytes& info, size_t at, std::string* name, std::string* error) {
  std::optional<uint32_t> size = info.U32(at);
  if (!size || *size < kNetworkLinkMinSize || !info.Span(at, *size)) {
    return Fail(error, "bad network link in the link information");
  }
  // Offsets in the structure count from its own start, and this narrower view keeps them from
  // reaching past its end. The minimum size checked above is what allows U32(8) to be
  // dereferenced.
  Bytes link(*info.Span(at, *size));
  uint32_t name_at = *link.U32(8);
  std::optional<std::string> text;
  // The fixed part is 20 bytes long. A name that starts later leaves room for a further field at
  // 20, the offset of the Unicode name, which is then used instead.
  if (name_at > kNetworkLinkMinSize) {
    std::optional<uint32_t> unicode_at = link.U32(kNetworkLinkMinSize);
    if (unicode_at) text = link.Utf16Z(*unicode_at);
  } else {
    text = link.AnsiZ(name_at);
  }
  if (!text) return Fail(error, "bad network share name in the link information");
  *name = *text;
  return true;
}

// The target path from a LinkInfo structure that fits in `info`.
bool ReadLinkInfoTarget(const Bytes& info, std::string* target, std::string* error) {
  // The caller must pass at least kLinkInfoMinHeader (28) bytes: the fields up to offset 24 are
  // dereferenced without a check.
  uint32_t header_size = *info.U32(4);
  uint32_t flags = *info.U32(8);
  if (header_size < kLinkInfoMinHeader || header_size > info.size()) {
    return Fail(error, "bad link information header");
  }
  bool unicode = header_size >= kLinkInfoUnicodeHeader;
  // Prefers the Unicode field and falls back to the ANSI one when that offset is zero. The fields
  // at 28 and 32 are read only if the header, already known to fit, is long enough to hold them.
  auto read_string = [&](size_t ansi_field, size_t unicode_field) -> std::optional<std::string> {
    if (unicode) {
      uint32_t unicode_at = *info.U32(unicode_field);
      if (unicode_at != 0) return info.Utf16Z(unicode_at);
    }
    return info.AnsiZ(*info.U32(ansi_field));
  };
  std::string base;
  // A local path wins when both flags are set, and `network` below is then false.
  if (flags & kVolumeIdAndLocalBasePath) {
    std::optional<std::string> path = read_string(16, 28);
    if (!path) return Fail(error, "bad local base path in the link information");
    base = *path;
  } else if (flags & kCommonNetworkRelativeLink) {
    if (!ReadNetName(info, *info.U32(20), &base, error)) return false;
  } else {
    // Neither kind of path is no error: the empty target makes ParseShellLink use the relative
    // path.
    target->clear();
    return true;
  }
  std::optional<std::string> suffix = read_string(24, 32);
  if (!suffix) return Fail(error, "bad common path suffix in the link information");
  bool network = (flags & kVolumeIdAndLocalBasePath) == 0;
  // A share name needs a separator before the suffix: \\srv\share and a.exe give
  // \\srv\share\a.exe. A local base is joined as it stands.
  if (network && !suffix->empty() && !base.empty() && base.back() != '\\') base += '\\';
  *target = base + *suffix;
  return true;
}

ShortcutWindow WindowOf(uint32_t show_command) {
  if (show_command == kShowMaximized) return ShortcutWindow::kMaximized;
  if (show_command == kShowMinNoActive) return ShortcutWindow::kMinimized;
  return ShortcutWindow::kNormal;
}

bool ReadSmallFile(const std::string& path, std::string* contents, std::string* error) {
  // Cleared so that a failed open that sets no errno can be told apart; the message then says "not
  // a regular file".
  errno = 0;
  std::optional<FileHandle> file = FileHandle::OpenForReading(path);
  if (!file) {
    // Saved before the message is built, since building it may change errno.
    int code = errno;
    return Fail(error, "cannot open \"" + path +
                           "\": " + (code != 0 ? std::strerror(code) : "not a regular file"));
  }
  // Asks for one byte over the limit: getting 1,048,577 bytes proves the file too large, while
  // 1,048,576 are still accepted.
  contents->assign(kMaxShortcutBytes + 1, '\0');
  int64_t read = file->Read(contents->data(), contents->size());
  if (read < 0) return Fail(error, "cannot read \"" + path + "\": " + std::strerror(errno));
  if (static_cast<size_t>(read) > kMaxShortcutBytes) {
    return Fail(error, "\"" + path + "\" is larger than a shortcut can be");
  }
  contents->resize(static_cast<size_t>(read));
  return true;
}

}  // namespace

bool ParseShellLink(std::string_view data, Shortcut* shortcut, std::string* error) {
  Bytes bytes(data);
  // The length has to be tested first. With 76 bytes present, the class id and the fields at 20
  // and 60 exist, which the unchecked reads here and below depend on.
  if (bytes.size() < kHeaderSize || *bytes.U32(0) != kHeaderSize ||
      std::memcmp(data.data() + 4, kLinkClsid, sizeof kLinkClsid) != 0) {
    return Fail(error, "not a shell link");
  }
  uint32_t flags = *bytes.U32(kLinkFlagsAt);
  Shortcut result;
  result.window = WindowOf(*bytes.U32(kShowCommandAt));
  // Start of the next section. Each section present must move it on, even one whose contents are
  // not used, or the sections after it would be misread.
  size_t at = kHeaderSize;

  if (flags & kHasLinkTargetIdList) {
    std::optional<uint32_t> size = bytes.U16(at);
    if (!size || !bytes.Span(at + 2, *size)) return Fail(error, "truncated item list");
    // The size leaves out its own two bytes: a list of size 20 at 76 ends at 98.
    at += 2 + *size;
  }

  std::string target;
  if (flags & kHasLinkInfo) {
    std::optional<uint32_t> size = bytes.U32(at);
    if (!size || *size < kLinkInfoMinHeader || !bytes.Span(at, *size)) {
      return Fail(error, "truncated link information");
    }
    // With this flag the section gives no target but is still checked and stepped over.
    if ((flags & kForceNoLinkInfo) == 0) {
      if (!ReadLinkInfoTarget(Bytes(*bytes.Span(at, *size)), &target, error)) return false;
    }
    // Unlike the item list, this size includes its own field, so nothing is added.
    at += *size;
  }

  // The string data, each a count of characters and the characters, in this order.
  const struct {
    uint32_t flag;
    // Null for a string without a place of its own in the Shortcut; it is still read to find the
    // next one, and the relative path is picked out by its flag.
    std::string* value;
  } kStrings[] = {
      {kHasName, nullptr},
      {kHasRelativePath, nullptr},
      {kHasWorkingDir, &result.working_dir},
      {kHasArguments, &result.arguments},
      {kHasIconLocation, nullptr},
  };
  std::string relative_path;
  for (const auto& string : kStrings) {
    if ((flags & string.flag) == 0) continue;
    std::optional<uint32_t> count = bytes.U16(at);
    // The count is in characters: 5 take 10 bytes as Unicode and 5 as ANSI.
    size_t length = count ? *count * ((flags & kIsUnicode) ? 2 : 1) : 0;
    std::optional<std::string_view> text = count ? bytes.Span(at + 2, length) : std::nullopt;
    if (!text) return Fail(error, "truncated string data");
    std::string value = (flags & kIsUnicode) ? Utf16ToUtf8(*text) : AnsiToUtf8(*text);
    if (string.value != nullptr) *string.value = value;
    if (string.flag == kHasRelativePath) relative_path = value;
    at += 2 + length;
  }

  // The relative path is a fallback and is passed on as stored, not resolved against the link's
  // directory.
  result.target = target.empty() ? relative_path : target;
  if (result.target.empty()) return Fail(error, "the shell link names no file");
  *shortcut = result;
  return true;
}

namespace {

// Undoes the escapes of a desktop entry string value. Escapes it does not
// know are kept, so that \" reaches the Exec quoting rules as written.
std::string UnescapeValue(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash that ends the value has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += '\\';
        out += next;
    }
  }
  return out;
}

// The optionals keep an absent key apart from one with an empty value.
struct DesktopKeys {
  bool found_group = false;
  std::optional<std::string> type, exec, path, name, icon;
};

// Reads the first [Desktop Entry] group: groups before it are passed over, and the next header
// after it ends the search.
DesktopKeys ReadDesktopGroup(std::string_view text) {
  DesktopKeys keys;
  bool in_group = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (in_group) break;
      in_group = line == "[Desktop Entry]";
      keys.found_group = keys.found_group || in_group;
      continue;
    }
    if (!in_group) continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    // Keys must match exactly, so a localized one such as "Name[de]" is ignored.
    std::optional<std::string>* slot = key == "Type"   ? &keys.type
                                       : key == "Exec" ? &keys.exec
                                       : key == "Path" ? &keys.path
                                       : key == "Name" ? &keys.name
                                       : key == "Icon" ? &keys.icon
                                                       : nullptr;
    // The first line with a key wins; later duplicates change nothing.
    if (slot != nullptr && !*slot) *slot = UnescapeValue(value);
  }
  return keys;
}

// Splits an Exec value into arguments and expands its field codes.
bool SplitExec(std::string_view exec, const DesktopKeys& keys, std::string_view file_path,
               std::vector<std::string>* argv, std::string* error) {
  size_t i = 0;
  while (i < exec.size()) {
    if (exec[i] == ' ' || exec[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (exec[i] == '"') {
      size_t open = i++;
      while (i < exec.size() && exec[i] != '"') {
        // In quotes a backslash escapes just these four characters; before another character it is
        // kept as text.
        if (exec[i] == '\\' && i + 1 < exec.size() &&
            std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
          ++i;
        }
        word += exec[i++];
      }
      if (i == exec.size()) {
        return Fail(error, "unterminated quote at position " + std::to_string(open + 1) +
                               " of the Exec key");
      }
      ++i;
      // Added even when empty, since "" is an argument too. Field codes inside the quotes stay as
      // they were written.
      argv->push_back(word);
      continue;
    }
    // Field codes count outside quotes only; a word made of codes that expand
    // to nothing gives no argument at all.
    bool literal = false;
    while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
      if (exec[i] != '%') {
        word += exec[i++];
        literal = true;
        continue;
      }
      // A "%" at the very end gives a NUL code, which ends in the unknown-code error below.
      char code = i + 1 < exec.size() ? exec[i + 1] : '\0';
      i += 2;
      switch (code) {
        case '%':
          word += '%';
          literal = true;
          break;
        // The file and URL codes stand for documents to open; there are none here, so they expand
        // to nothing, as do the codes after them.
        case 'f':
        case 'F':
        case 'u':
        case 'U':
        case 'd':
        case 'D':
        case 'n':
        case 'N':
        case 'v':
        case 'm':
          break;
        case 'c':
          // Leaves `literal` unset, so a lone %c without a Name key adds no argument. A name with
          // spaces stays within one argument.
          word += keys.name.value_or("");
          break;
        case 'k':
          word += file_path;
          break;
        case 'i':
          if (keys.icon && !keys.icon->empty()) {
            // `i` is already past the code here. With Icon=app, a %i standing alone gives the two
            // arguments --icon and app, while --x=%i gives just --x=app.
            if (word.empty() && (i >= exec.size() || exec[i] == ' ' || exec[i] == '\t')) {
              argv->push_back("--icon");
            }
            word += *keys.icon;
          }
          break;
        default:
          return Fail(error, std::string("unknown field code %") +
                                 (code ? std::string(1, code) : "") + " in the Exec key");
      }
    }
    if (literal || !word.empty()) argv->push_back(word);
  }
  return true;
}

}  // namespace

bool ParseDesktopEntry(std::string_view text, std::string_view file_path, Shortcut* shortcut,
                       std::string* error) {
  DesktopKeys keys = ReadDesktopGroup(text);
  if (!keys.found_group) return Fail(error, "no [Desktop Entry] group");
  // An entry without a Type key is accepted.
  if (keys.type && *keys.type != "Application") {
    return Fail(error, "not an application entry (Type=" + *keys.type + ")");
  }
  if (!keys.exec || keys.exec->empty()) return Fail(error, "no Exec key");
  std::vector<std::string> argv;
  if (!SplitExec(*keys.exec, keys, file_path, &argv, error)) return false;
  if (argv.empty()) return Fail(error, "the Exec key names no program");
  Shortcut result;
  result.target = argv[0];
  argv.erase(argv.begin());
  // The arguments are put back together from the split words, not cut from the Exec text, because
  // quotes and field codes have been resolved by now.
  result.arguments = JoinCommandLine(argv);
  result.working_dir = keys.path.value_or("");
  *shortcut = result;
  return true;
}

bool ReadShellLinkFile(const std::string& path, Shortcut* shortcut, std::string* error) {
  std::string contents;
  if (!ReadSmallFile(path, &contents, error)) return false;
  if (!ParseShellLink(contents, shortcut, error)) {
    *error = "\"" + path + "\": " + *error;
    return false;
  }
  return true;
}

bool ReadDesktopEntryFile(const std::string& path, Shortcut* shortcut, std::string* error) {
  std::string contents;
  if (!ReadSmallFile(path, &contents, error)) return false;
  // The path is passed along as the value of the %k field code.
  if (!ParseDesktopEntry(contents, path, shortcut, error)) {
    *error = "\"" + path + "\": " + *error;
    return false;
  }
  return true;
}

}  // namespace vx
