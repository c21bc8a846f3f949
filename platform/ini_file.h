#ifndef VANTORIX_PLATFORM_INI_FILE_H_
#define VANTORIX_PLATFORM_INI_FILE_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx {

// Text access to one INI file with the behaviour of the Windows profile-file functions, for the
// configuration store in INI mode. Nothing is cached: every call reads the file afresh, so a
// change made by another object or process is seen at once.
//
// File format, as read:
//  - A line whose first non-blank character is '[' starts a section; its name is the text up to
//    the first ']' (or the end of the line), without surrounding blanks. A leading backslash is
//    part of the name ("\TimedJobs" and "TimedJobs" are different sections).
//  - A line whose first non-blank character is ';' is a comment.
//  - "name=value" splits at the first '='; blanks around name and value are dropped, and one
//    pair of matching surrounding quotes ("..." or '...') is removed from the value.
//  - Lines before the first section, and lines of any other shape, belong to no value; they are
//    kept as they are by every write.
//  - Section and value names compare without regard to ASCII case, after dropping surrounding
//    blanks; the first matching section, and in it the first matching name, wins.
//
// Writes change only the lines they must; every other byte of the file stays as it was. A write
// locks the file (flock) against other writers, builds the new text in a temporary file in the
// same folder and renames it over the original, so readers, which do not lock, always see either
// the old or the new file in full. New lines use the file's line ending (CRLF when its first line
// ends in CRLF, else LF).
//
// An object may be used from one thread at a time; any number of objects and processes may work
// on the same file at once.
class IniFile {
 public:
  explicit IniFile(std::string path);

  const std::string& path() const { return path_; }

  // True when a regular file (or a link to one) is at the path now.
  bool Exists() const;

  // The value of `name` in `section`; nullopt when the section or the name is missing or the file
  // cannot be read.
  std::optional<std::string> ReadString(std::string_view section, std::string_view name) const;
  std::string ReadString(std::string_view section, std::string_view name,
                         std::string_view default_value) const;

  // Sets `name` in `section` to `value`, creating the name, the section and the file as needed.
  // The value reads back exactly as given: one with surrounding blanks, or one that itself starts
  // and ends with the same quote character, is stored inside double quotes. Returns false, and
  // leaves the file untouched, when the text cannot be stored: a line break in any part, an empty
  // name, a name with '=' or starting with '[' or ';', a section with ']'. Also false when the file
  // cannot be read or replaced (including a file without write permission).
  bool WriteString(std::string_view section, std::string_view name, std::string_view value);

  // As WriteString, but only into a section that the file holds when it is locked for the write:
  // a missing section (or file) is not created, and the call is false.
  bool UpdateString(std::string_view section, std::string_view name, std::string_view value);

  // Removes the first matching name line of the first matching section. Nothing to remove (or no
  // file) is success, and never creates the file.
  bool DeleteValue(std::string_view section, std::string_view name);

  // Removes the first matching section: its header and every line up to the next section header.
  // Nothing to remove (or no file) is success, and never creates the file.
  bool EraseSection(std::string_view section);

  // Section names as written in the file, in file order; a later section whose name repeats an
  // earlier one (it can never be read) is left out. Empty when the file cannot be read.
  std::vector<std::string> SectionNames() const;

  // Name/value pairs of the first matching section in file order, values as ReadString returns
  // them; a repeated name (it can never be read) is left out.
  std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view section) const;

 private:
  // Returns the new file text, or nullopt to leave the file as it is.
  using Edit = std::function<std::optional<std::string>(std::string_view content)>;

  // WriteString and UpdateString.
  bool Write(std::string_view section, std::string_view name, std::string_view value,
             bool create_section);

  // Runs `edit` on the current text under the writers' lock and installs the result atomically.
  // With `create` false, a missing file is left missing and counts as success.
  bool Modify(const Edit& edit, bool create);

  std::string path_;
};

// The text that stands for `value` after "name=" so that reading gives `value` back: the value
// itself, or inside double quotes when reading would change it (surrounding blanks, or a pair
// of surrounding quotes of its own). A value with a line break cannot be written at all.
std::string EncodeIniValue(std::string_view value);

// IniFile's reading rules applied once to text already in memory, for a reader that looks at many
// sections of one file (a job list file holds thousands) and must not read the file once for each.
class IniView {
 public:
  using Entries = std::vector<std::pair<std::string, std::string>>;

  explicit IniView(std::string_view content);

  // Name/value pairs of the first matching section, as IniFile::ReadSection gives them; empty for
  // a missing section.
  const Entries& Section(std::string_view name) const;

  static constexpr size_t kHeader = static_cast<size_t>(-1);
  // The line number (from 1) of the section's header or, given `entry`, of that pair of
  // Section(name); 0 when there is none. For messages that name the line at fault.
  int Line(std::string_view name, size_t entry = kHeader) const;

 private:
  // Lower-case section name to its index in sections_.
  std::unordered_map<std::string, size_t> index_;
  std::vector<Entries> sections_;
  // Per section: its header's line, then the line of each of its pairs.
  std::vector<std::vector<int>> lines_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_INI_FILE_H_
