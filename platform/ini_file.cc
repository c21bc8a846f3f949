#include "platform/ini_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <unordered_set>

#include "platform/ascii.h"
#include "platform/path_names.h"

namespace vx {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

bool HasLineBreak(std::string_view text) {
  for (char c : text) {
    if (IsLineBreak(c)) return true;
  }
  return false;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool HasSurroundingQuotes(std::string_view text) {
  return text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front();
}

std::string_view Unquote(std::string_view value) {
  if (HasSurroundingQuotes(value)) return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

std::string EncodeIniValue(std::string_view value) {
  bool needs_quotes = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  if (!needs_quotes && !HasSurroundingQuotes(value)) return std::string(value);
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted.append(1, '"').append(value).append(1, '"');
  return quoted;
}

namespace {

// One line of the file: its text without the line ending, and the ending itself ("\n", "\r\n",
// or empty for a last line that has none), so that the file can be put back together unchanged.
struct Line {
  std::string text;
  std::string eol;
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < content.size()) {
    size_t newline = content.find('\n', start);
    if (newline == std::string_view::npos) {
      lines.push_back({std::string(content.substr(start)), ""});
      break;
    }
    size_t text_end = newline;
    if (text_end > start && content[text_end - 1] == '\r') --text_end;
    lines.push_back({std::string(content.substr(start, text_end - start)),
                     std::string(content.substr(text_end, newline + 1 - text_end))});
    start = newline + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& line : lines) {
    out += line.text;
    out += line.eol;
  }
  return out;
}

// The ending for lines we add: the style of the first line, LF for a file without line breaks.
std::string LineEnding(const std::vector<Line>& lines) {
  if (!lines.empty() && lines.front().eol == "\r\n") return "\r\n";
  return "\n";
}

enum class LineKind { kBlank, kComment, kSection, kEntry, kOther };

struct ParsedLine {
  LineKind kind = LineKind::kOther;
  std::string_view name;   // section name or value name, trimmed
  std::string_view value;  // raw value, trimmed, quotes still on
};

ParsedLine ParseLine(std::string_view text) {
  std::string_view trimmed = Trim(text);
  if (trimmed.empty()) return {LineKind::kBlank, {}, {}};
  if (trimmed.front() == ';') return {LineKind::kComment, {}, {}};
  if (trimmed.front() == '[') {
    std::string_view inner = trimmed.substr(1);
    inner = inner.substr(0, inner.find(']'));
    return {LineKind::kSection, Trim(inner), {}};
  }
  size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return {LineKind::kOther, {}, {}};
  std::string_view name = Trim(trimmed.substr(0, equals));
  // A nameless entry can be neither read nor written by name; leave it alone like any other line.
  if (name.empty()) return {LineKind::kOther, {}, {}};
  return {LineKind::kEntry, name, Trim(trimmed.substr(equals + 1))};
}

// Lines [header, end) of one section; header is the index of its "[name]" line.
struct SectionSpan {
  size_t header;
  size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    ParsedLine parsed = ParseLine(lines[i].text);
    if (parsed.kind != LineKind::kSection || !EqualsIgnoreAsciiCase(parsed.name, section)) continue;
    size_t end = i + 1;
    while (end < lines.size() && ParseLine(lines[end].text).kind != LineKind::kSection) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindEntry(const std::vector<Line>& lines, SectionSpan span,
                                std::string_view name) {
  for (size_t i = span.header + 1; i < span.end; ++i) {
    ParsedLine parsed = ParseLine(lines[i].text);
    if (parsed.kind == LineKind::kEntry && EqualsIgnoreAsciiCase(parsed.name, name)) return i;
  }
  return std::nullopt;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so that the caller sees the error close reports (for written files).
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

std::optional<std::string> ReadAll(int fd) {
  std::string content;
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return content;
    content.append(buffer, static_cast<size_t>(n));
    offset += n;
  }
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::optional<std::string> ReadFile(const std::string& path) {
  // O_NONBLOCK keeps a FIFO at the path from hanging the caller; it is refused just below.
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return ReadAll(fd.get());
}

// Puts `content` at `target` atomically, with the owner and permission bits of `original`.
bool ReplaceFile(const std::string& target, std::string_view content, const struct stat& original) {
  size_t slash = target.rfind('/');
  std::string dir = slash == 0 ? "/" : target.substr(0, slash);
  std::string temp = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
  Fd fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  bool ok = WriteAll(fd.get(), content) && fchmod(fd.get(), original.st_mode & 07777) == 0;
  if (ok && (original.st_uid != geteuid() || original.st_gid != getegid())) {
    // Only a privileged writer can keep a foreign owner; anyone else writes the file as their own,
    // as an editor saving it would.
    if (fchown(fd.get(), original.st_uid, original.st_gid) != 0) {
    }
  }
  ok = ok && fsync(fd.get()) == 0;
  ok = fd.Close() && ok;
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  // The new text is in place; syncing the folder only makes the rename survive a crash, and some
  // file systems cannot sync a folder at all, so a failure here does not undo the write.
  Fd dir_fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.get() >= 0) fsync(dir_fd.get());
  return true;
}

// Both take trimmed text that has no line breaks.
bool ValidSection(std::string_view section) { return section.find(']') == std::string_view::npos; }

bool ValidName(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos && name.front() != '[' &&
         name.front() != ';';
}

}  // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}

bool IniFile::Exists() const {
  struct stat st;
  return stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> IniFile::ReadString(std::string_view section,
                                               std::string_view name) const {
  std::optional<std::string> content = ReadFile(path_);
  if (!content) return std::nullopt;
  std::vector<Line> lines = SplitLines(*content);
  std::optional<SectionSpan> span = FindSection(lines, Trim(section));
  if (!span) return std::nullopt;
  std::optional<size_t> entry = FindEntry(lines, *span, Trim(name));
  if (!entry) return std::nullopt;
  return std::string(Unquote(ParseLine(lines[*entry].text).value));
}

std::string IniFile::ReadString(std::string_view section, std::string_view name,
                                std::string_view default_value) const {
  std::optional<std::string> value = ReadString(section, name);
  return value ? *std::move(value) : std::string(default_value);
}

bool IniFile::WriteString(std::string_view section, std::string_view name, std::string_view value) {
  return Write(section, name, value, /*create_section=*/true);
}

bool IniFile::UpdateString(std::string_view section, std::string_view name,
                           std::string_view value) {
  return Write(section, name, value, /*create_section=*/false);
}

bool IniFile::Write(std::string_view section, std::string_view name, std::string_view value,
                    bool create_section) {
  // Line breaks count before trimming: a trailing CR would otherwise pass as a blank.
  if (HasLineBreak(section) || HasLineBreak(name) || HasLineBreak(value)) return false;
  section = Trim(section);
  name = Trim(name);
  if (!ValidSection(section) || !ValidName(name)) return false;
  std::string encoded = EncodeIniValue(value);
  bool section_found = false;
  bool modified = Modify(
      [&](std::string_view content) -> std::optional<std::string> {
        std::vector<Line> lines = SplitLines(content);
        std::string eol = LineEnding(lines);
        std::optional<SectionSpan> span = FindSection(lines, section);
        section_found = span.has_value();
        if (!span) {
          if (!create_section) return std::nullopt;
          // A new section goes at the end, set off from what is above it by a blank line.
          if (!lines.empty()) {
            if (lines.back().eol.empty()) lines.back().eol = eol;
            if (ParseLine(lines.back().text).kind != LineKind::kBlank) lines.push_back({"", eol});
          }
          std::string header;
          header.append(1, '[').append(section).append(1, ']');
          lines.push_back({header, eol});
          lines.push_back({std::string(name) + "=" + encoded, eol});
          return JoinLines(lines);
        }
        if (std::optional<size_t> entry = FindEntry(lines, *span, name)) {
          std::string& text = lines[*entry].text;
          if (Unquote(ParseLine(text).value) == value) return std::nullopt;
          // Keep the name as spelled in the file and the spacing up to the old value.
          size_t value_start = text.find('=') + 1;
          while (value_start < text.size() && IsBlank(text[value_start])) ++value_start;
          text = text.substr(0, value_start) + encoded;
          return JoinLines(lines);
        }
        // A new name follows the section's last non-blank line, so that blank lines that
        // separate it from the next section stay where they are.
        size_t insert_at = span->header + 1;
        for (size_t i = span->header + 1; i < span->end; ++i) {
          if (ParseLine(lines[i].text).kind != LineKind::kBlank) insert_at = i + 1;
        }
        if (lines[insert_at - 1].eol.empty()) lines[insert_at - 1].eol = eol;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at),
                     Line{std::string(name) + "=" + encoded, eol});
        return JoinLines(lines);
      },
      create_section);
  return modified && (create_section || section_found);
}

bool IniFile::DeleteValue(std::string_view section, std::string_view name) {
  section = Trim(section);
  name = Trim(name);
  return Modify(
      [&](std::string_view content) -> std::optional<std::string> {
        std::vector<Line> lines = SplitLines(content);
        std::optional<SectionSpan> span = FindSection(lines, section);
        if (!span) return std::nullopt;
        std::optional<size_t> entry = FindEntry(lines, *span, name);
        if (!entry) return std::nullopt;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*entry));
        return JoinLines(lines);
      },
      /*create=*/false);
}

bool IniFile::EraseSection(std::string_view section) {
  section = Trim(section);
  return Modify(
      [&](std::string_view content) -> std::optional<std::string> {
        std::vector<Line> lines = SplitLines(content);
        std::optional<SectionSpan> span = FindSection(lines, section);
        if (!span) return std::nullopt;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(span->header),
                    lines.begin() + static_cast<std::ptrdiff_t>(span->end));
        return JoinLines(lines);
      },
      /*create=*/false);
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> names;
  std::optional<std::string> content = ReadFile(path_);
  if (!content) return names;
  for (const Line& line : SplitLines(*content)) {
    ParsedLine parsed = ParseLine(line.text);
    if (parsed.kind != LineKind::kSection) continue;
    bool seen = false;
    for (const std::string& name : names) seen = seen || EqualsIgnoreAsciiCase(name, parsed.name);
    if (!seen) names.emplace_back(parsed.name);
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::ReadSection(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  std::optional<std::string> content = ReadFile(path_);
  if (!content) return entries;
  std::vector<Line> lines = SplitLines(*content);
  std::optional<SectionSpan> span = FindSection(lines, Trim(section));
  if (!span) return entries;
  for (size_t i = span->header + 1; i < span->end; ++i) {
    ParsedLine parsed = ParseLine(lines[i].text);
    if (parsed.kind != LineKind::kEntry) continue;
    bool seen = false;
    for (const auto& entry : entries)
      seen = seen || EqualsIgnoreAsciiCase(entry.first, parsed.name);
    if (!seen) entries.emplace_back(parsed.name, Unquote(parsed.value));
  }
  return entries;
}

bool IniFile::Modify(const Edit& edit, bool create) {
  // Each pass opens whatever file the path names now. A writer that waited for the lock may find
  // that the file it locked has been replaced by the previous writer's rename; it then starts over
  // on the new file. Every such retry follows another writer's completed write, so this ends.
  for (;;) {
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
    Fd fd(open(path_.c_str(), flags, 0666));
    if (fd.get() < 0) {
      if (errno == EINTR) continue;
      return errno == ENOENT && !create;
    }
    while (flock(fd.get(), LOCK_EX) != 0) {
      if (errno != EINTR) return false;
    }
    struct stat locked;
    if (fstat(fd.get(), &locked) != 0 || !S_ISREG(locked.st_mode)) return false;
    // The rename goes to the file itself, so a link at the path keeps pointing at it.
    std::optional<std::string> target = RealPath(path_);
    struct stat current;
    if (!target || stat(target->c_str(), &current) != 0 || current.st_dev != locked.st_dev ||
        current.st_ino != locked.st_ino) {
      continue;
    }
    // A file the caller may not write is left alone, although replacing it would be possible.
    if (faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0) return false;
    std::optional<std::string> content = ReadAll(fd.get());
    if (!content) return false;
    std::optional<std::string> updated = edit(*content);
    if (!updated || *updated == *content) return true;
    return ReplaceFile(*target, *updated, locked);
  }
}

IniView::IniView(std::string_view content) {
  // The section being read; none before the first header and inside a repeated one, whose lines
  // are never read.
  constexpr size_t kNoSection = static_cast<size_t>(-1);
  size_t current = kNoSection;
  std::unordered_set<std::string> seen;
  size_t start = 0;
  int line = 0;
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    ParsedLine parsed = ParseLine(content.substr(start, end - start));
    start = end + 1;
    ++line;
    if (parsed.kind == LineKind::kSection) {
      auto [it, fresh] = index_.emplace(ToLowerAscii(parsed.name), sections_.size());
      current = kNoSection;
      if (fresh) {
        current = sections_.size();
        sections_.emplace_back();
        lines_.push_back({line});
        seen.clear();
      }
    } else if (parsed.kind == LineKind::kEntry && current != kNoSection &&
               seen.insert(ToLowerAscii(parsed.name)).second) {
      sections_[current].emplace_back(parsed.name, Unquote(parsed.value));
      lines_[current].push_back(line);
    }
  }
}

int IniView::Line(std::string_view name, size_t entry) const {
  auto it = index_.find(ToLowerAscii(name));
  if (it == index_.end()) return 0;
  const std::vector<int>& lines = lines_[it->second];
  size_t at = entry == kHeader ? 0 : entry + 1;
  return at < lines.size() ? lines[at] : 0;
}

const IniView::Entries& IniView::Section(std::string_view name) const {
  static const Entries kNone;
  auto it = index_.find(ToLowerAscii(Trim(name)));
  return it == index_.end() ? kNone : sections_[it->second];
}

}  // namespace vx
