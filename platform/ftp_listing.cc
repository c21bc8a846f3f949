/*
 * Turns the text of an FTP folder listing into entries, from either LIST or MLSD replies. Both
 * public parsers go through ParseLines, which cuts the text into lines, hands each to the line
 * parser it was given and filters the names that come back. A line parser answers nullopt for a
 * line it does not take, and the rest of the listing is still read.
 */
#include "platform/ftp_listing.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "platform/ascii.h"

namespace vx {
namespace {

// The rest of `line` after `fields` blank-separated fields and the blanks that follow them;
// nullopt when the line has fewer fields.
std::optional<std::string_view> AfterFields(std::string_view line, int fields) {
  size_t at = 0;
  for (int i = 0; i < fields; ++i) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at == line.size()) return std::nullopt;
    while (at < line.size() && line[at] != ' ') ++at;
  }
  while (at < line.size() && line[at] == ' ') ++at;
  // Nothing after the fields means no name, which counts as a failure just like a missing field.
  if (at == line.size()) return std::nullopt;
  return line.substr(at);
}

// `index` counts from 0; a field that is not there gives an empty view.
std::string_view Field(std::string_view line, int index) {
  std::optional<std::string_view> rest = index == 0 ? line : AfterFields(line, index);
  if (!rest) return {};
  size_t start = rest->find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view field = rest->substr(start);
  return field.substr(0, field.find(' '));
}

std::optional<FtpListEntry> ParseListLine(std::string_view line) {
  if (line.empty()) return std::nullopt;
  // The first character decides the form: a digit starts a DOS date, while a Unix line starts with
  // the letter or dash of its file type.
  if (std::isdigit(static_cast<unsigned char>(line[0]))) {
    // DOS: date, time, "<DIR>" or size, name.
    std::optional<std::string_view> name = AfterFields(line, 3);
    if (!name) return std::nullopt;
    return FtpListEntry{std::string(*name), Field(line, 2) == "<DIR>"};
  }
  if (std::string_view("-dlbcps").find(line[0]) == std::string_view::npos) return std::nullopt;
  // Eight fields stand before the name: mode, link count, owner, group, size, month, day, and time
  // or year.
  std::optional<std::string_view> name = AfterFields(line, 8);
  if (!name) return std::nullopt;
  std::string_view text = *name;
  // A link is listed under its own name: "link -> a b.txt" gives "link". Without an arrow, find
  // gives npos and the text stays whole.
  if (line[0] == 'l') text = text.substr(0, text.find(" -> "));
  return FtpListEntry{std::string(text), line[0] == 'd'};
}

// "fact=value;fact=value; name" (RFC 3659); a line without facts begins with the blank.
std::optional<FtpListEntry> ParseMlsdLine(std::string_view line) {
  // The first blank ends the facts, so further blanks belong to the name: "type=file;  two" names
  // " two".
  size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  std::string_view facts = line.substr(0, blank);
  if (!facts.empty() && !facts.ends_with(';')) return std::nullopt;
  std::string type;
  while (!facts.empty()) {
    size_t end = facts.find(';');
    std::string_view fact = facts.substr(0, end);
    // `end` is always a real position here, since the check above made the facts end in ";" and
    // cutting from the front keeps that true.
    facts.remove_prefix(end + 1);
    size_t equals = fact.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    if (ToLowerAscii(fact.substr(0, equals)) == "type")
      type = ToLowerAscii(fact.substr(equals + 1));
  }
  if (type == "cdir" || type == "pdir") return std::nullopt;
  return FtpListEntry{std::string(line.substr(blank + 1)), type == "dir"};
}

// Splits `text` into lines (LF or CRLF) and keeps the entries that `parse` reads and that name
// one thing inside the listed folder.
template <typename Parse>
std::vector<FtpListEntry> ParseLines(const std::string& text, Parse parse) {
  std::vector<FtpListEntry> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::optional<FtpListEntry> entry = parse(line);
    // The length 2 is needed to put the NUL in the searched set; a plain literal would end before
    // it.
    if (entry && !entry->name.empty() && entry->name != "." && entry->name != ".." &&
        entry->name.find_first_of(std::string_view("/\0", 2)) == std::string::npos) {
      entries.push_back(std::move(*entry));
    }
    start = end + 1;
  }
  return entries;
}

}  // namespace

std::vector<FtpListEntry> ParseFtpListing(const std::string& text) {
  return ParseLines(text, ParseListLine);
}

std::vector<FtpListEntry> ParseMlsdListing(const std::string& text) {
  return ParseLines(text, ParseMlsdLine);
}

}  // namespace vx
