/*
 * Turns a command line that uses an old command name into one with the words of its new command.
 * WithNewCommandNames finds the command word, takes the first table entry that fits it, drops the
 * arguments the new command has no use for and puts the new words in place of the old one. The
 * result is not looked up again, so one call makes at most one replacement.
 */
#include "ctl/old_command_names.h"

#include <algorithm>

namespace vx {
namespace {

// The more particular entry of a word (with its flag) comes first.
constexpr OldCommandName kOldNames[] = {
    {.old_word = "reg", .new_words = "store"},
    {.old_word = "scramble", .new_words = "store scramble"},
    {.old_word = "status", .new_words = "service status"},
    {.old_word = "suspend", .new_words = "service suspend"},
    {.old_word = "resume", .new_words = "service resume"},
    {.old_word = "group", .new_words = "service group"},
    {.old_word = "log", .new_words = "service log"},
    {.old_word = "set-config", .new_words = "service reload"},
    {.old_word = "run", .new_words = "job run"},
    {.old_word = "hold", .new_words = "job hold"},
    {.old_word = "release", .new_words = "job release"},
    {.old_word = "delete", .new_words = "job remove", .drops_timeout = true},
    {.old_word = "set-job", .new_words = "job set", .drops_timeout = true},
    {.old_word = "load", .new_words = "job import", .drops_timeout = true},
    {.old_word = "import", .new_words = "job import"},
    {.old_word = "export-jobs", .new_words = "job export"},
    {.old_word = "serve", .old_flag = "--set-password", .new_words = "console set-password"},
    {.old_word = "serve", .new_words = "console serve"},
};

}  // namespace

std::span<const OldCommandName> OldCommandNames() { return kOldNames; }

// Splits at single spaces. For "job run", at goes 0, 4, 8: the first pass ends at the space at 3,
// the second finds none and ends at the size, 7, and 8 stops the loop.
std::vector<std::string> NewCommandWords(const OldCommandName& name) {
  std::string_view text = name.new_words;
  std::vector<std::string> words;
  for (size_t at = 0; at <= text.size();) {
    size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::vector<std::string> WithNewCommandNames(std::vector<std::string> args) {
  // vxctl's own options come first; --home takes a value.
  size_t at = 1;
  while (at < args.size() && args[at].starts_with("-")) at += args[at] == "--home" ? 2 : 1;
  // This also holds when --home is the last argument, as its step of 2 then goes past the end.
  if (at >= args.size()) return args;
  auto rest = [&] { return std::vector<std::string>(args.begin() + at + 1, args.end()); };
  for (const OldCommandName& name : kOldNames) {
    if (args[at] != name.old_word) continue;
    std::vector<std::string> tail = rest();
    if (!name.old_flag.empty()) {
      auto flag = std::find(tail.begin(), tail.end(), name.old_flag);
      // Without its flag the entry does not fit, and the search goes on to the next one for the
      // same word: plain serve becomes console serve.
      if (flag == tail.end()) continue;
      tail.erase(flag);
    }
    if (name.drops_timeout) {
      // After an erase i stays where it is, because the next argument has moved into its place.
      // The min keeps the erase inside the list when --timeout comes last without a value.
      for (size_t i = 0; i < tail.size();) {
        if (tail[i] == "--timeout") {
          tail.erase(tail.begin() + i, tail.begin() + std::min(i + 2, tail.size()));
        } else if (tail[i].starts_with("--timeout=")) {
          tail.erase(tail.begin() + i);
        } else {
          ++i;
        }
      }
    }
    std::vector<std::string> out(args.begin(), args.begin() + at);
    for (std::string& word : NewCommandWords(name)) out.push_back(std::move(word));
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  }
  return args;
}

}  // namespace vx
