/*
 * Turns command text into arguments and back. SplitCommandLine makes one pass and gathers pieces
 * into a word until a separator or the end of the text pushes it, so adjoining quoted and bare
 * pieces join: a'b'"c"d gives abcd. QuoteArgument writes a form that this pass reads back as the
 * same text, and JoinCommandLine strings such forms together, so a change to the quoting rules on
 * one side has to be matched on the other.
 */
#include "platform/command_line.h"

namespace vx {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

bool SplitCommandLine(std::string_view text, std::vector<std::string>* args, std::string* error) {
  args->clear();
  std::string word;
  // A word exists once any character or quote of it was seen, so that '' and
  // "" give an empty argument.
  bool in_word = false;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (IsSeparator(c)) {
      if (in_word) args->push_back(std::move(word));
      // A moved-from string has unspecified content, so it is cleared before the next word starts.
      word.clear();
      in_word = false;
      ++i;
    } else if (c == '\\') {
      if (i + 1 == text.size()) {
        word += '\\';
        in_word = true;
        ++i;
      } else if (text[i + 1] == '\n') {
        // in_word stays as it is, so a continuation neither ends a word nor starts an empty one.
        i += 2;  // Line continuation: neither character is kept.
      } else {
        word += text[i + 1];
        in_word = true;
        i += 2;
      }
    } else if (c == '\'') {
      size_t end = text.find('\'', i + 1);
      // Positions count from 1: in prog 'open the quote has index 5 and is reported as 6.
      if (end == std::string_view::npos) {
        args->clear();
        *error = "unterminated single quote at position " + std::to_string(i + 1);
        return false;
      }
      word.append(text.substr(i + 1, end - i - 1));
      in_word = true;
      i = end + 1;
    } else if (c == '"') {
      // Kept for the error message, because i runs to the end of the text when no closing quote
      // comes.
      size_t open = i++;
      while (i < text.size() && text[i] != '"') {
        if (text[i] == '\\' && i + 1 < text.size()) {
          char next = text[i + 1];
          if (next == '"' || next == '\\' || next == '$' || next == '`') {
            word += next;
            i += 2;
            continue;
          }
          if (next == '\n') {
            i += 2;
            continue;
          }
        }
        // A backslash before any other character also lands here and is kept, and the character
        // after it follows on the next round.
        word += text[i++];
      }
      if (i == text.size()) {
        args->clear();
        *error = "unterminated double quote at position " + std::to_string(open + 1);
        return false;
      }
      in_word = true;
      ++i;
    } else {
      word += c;
      in_word = true;
      ++i;
    }
  }
  if (in_word) args->push_back(std::move(word));
  return true;
}

std::string QuoteArgument(std::string_view arg) {
  if (arg.empty()) return "''";
  bool plain = true;
  for (char c : arg) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string_view("-_./:=+,@%^").find(c) != std::string_view::npos;
    // Bytes from 0x80 up, as in UTF-8 text, need no quotes: the splitter gives a meaning to ASCII
    // characters only.
    if (!safe && static_cast<unsigned char>(c) < 0x80) plain = false;
  }
  if (plain) return std::string(arg);
  // Single quotes keep everything; a single quote itself is closed, escaped and reopened.
  std::string quoted = "'";
  for (char c : arg) {
    if (c == '\'') {
      // For example, it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

std::string JoinCommandLine(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& arg : args) {
    // An empty argument is written as '', so the line is empty only before the first argument and
    // no blank is lost.
    if (!line.empty()) line += ' ';
    line += QuoteArgument(arg);
  }
  return line;
}

}  // namespace vx
