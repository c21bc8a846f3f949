#include "platform/ftp_listing.h"

#include <cctype>
#include <optional>
#include <string_view>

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
  if (at == line.size()) return std::nullopt;
  return line.substr(at);
}

std::string_view Field(std::string_view line, int index) {
  std::optional<std::string_view> rest = index == 0 ? line : AfterFields(line, index);
  if (!rest) return {};
  size_t start = rest->find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  std::string_view field = rest->substr(start);
  return field.substr(0, field.find(' '));
}

std::optional<FtpListEntry> ParseLine(std::string_view line) {
  if (line.empty()) return std::nullopt;
  if (std::isdigit(static_cast<unsigned char>(line[0]))) {
    // DOS: date, time, "<DIR>" or size, name.
    std::optional<std::string_view> name = AfterFields(line, 3);
    if (!name) return std::nullopt;
    return FtpListEntry{std::string(*name), Field(line, 2) == "<DIR>"};
  }
  if (std::string_view("-dlbcps").find(line[0]) == std::string_view::npos) return std::nullopt;
  std::optional<std::string_view> name = AfterFields(line, 8);
  if (!name) return std::nullopt;
  std::string_view text = *name;
  if (line[0] == 'l') text = text.substr(0, text.find(" -> "));
  return FtpListEntry{std::string(text), line[0] == 'd'};
}

}  // namespace

std::vector<FtpListEntry> ParseFtpListing(const std::string& text) {
  std::vector<FtpListEntry> entries;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::optional<FtpListEntry> entry = ParseLine(line);
    if (entry && entry->name != "." && entry->name != "..") entries.push_back(std::move(*entry));
    start = end + 1;
  }
  return entries;
}

}  // namespace vx
