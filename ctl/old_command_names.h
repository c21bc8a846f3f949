#ifndef VANTORIX_CTL_OLD_COMMAND_NAMES_H_
#define VANTORIX_CTL_OLD_COMMAND_NAMES_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// A command name vxctl had before its commands were grouped under nouns,
// kept working for scripts but shown nowhere.
struct OldCommandName {
  std::string_view old_word;
  // When not empty, this entry applies only with this flag, which is dropped
  // ("serve --set-password" is "console set-password").
  std::string_view old_flag;
  // The words of the command that replaces it ("job run").
  std::string_view new_words;
  // The old command went through the running service and took --timeout;
  // the new one works on the store itself and has no use for it.
  bool drops_timeout = false;
};

std::span<const OldCommandName> OldCommandNames();

// The new command's words, one by one: "job run" is {"job", "run"}.
std::vector<std::string> NewCommandWords(const OldCommandName& name);

// The arguments (program name first) with an old command name replaced by
// the words of its new command; unchanged when they use no old name. The
// command word is the first argument after vxctl's own options.
std::vector<std::string> WithNewCommandNames(std::vector<std::string> args);

}  // namespace vx

#endif  // VANTORIX_CTL_OLD_COMMAND_NAMES_H_
