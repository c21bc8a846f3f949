#ifndef VANTORIX_PLATFORM_SHELL_LINK_H_
#define VANTORIX_PLATFORM_SHELL_LINK_H_

#include <string>
#include <string_view>

namespace vx {

// How a shortcut asks its program's window to be shown.
enum class ShortcutWindow { kUnset, kNormal, kMinimized, kMaximized };

// What a shortcut starts. Paths are given as the shortcut names them: a .lnk
// made on Windows says "C:\Tools\x.exe", and mapping that to a file here is
// the caller's business.
struct Shortcut {
  std::string target;
  // The arguments as one text, empty when there are none. For a desktop entry
  // they are quoted so that SplitCommandLine() gives each back as it was.
  std::string arguments;
  std::string working_dir;
  // Always set by a .lnk (a show command the format does not define counts as
  // normal); kUnset for a desktop entry, which has none.
  ShortcutWindow window = ShortcutWindow::kUnset;
};

// A shortcut in the Shell Link binary format (.lnk). The target is the path
// from its link information (local base path, or network share name, plus the
// common path suffix; the Unicode forms where present), else its relative path.
// The item list is skipped: a shortcut that names its target only there is
// refused. ANSI strings are read as Windows-1252; everything comes back as UTF-8.
//
// The bytes are outside input: any size, offset or string that does not fit
// makes it return false with `error` set; nothing is read past `bytes`.
bool ParseShellLink(std::string_view bytes, Shortcut* shortcut, std::string* error);

// A freedesktop.org desktop entry of type Application: `Exec=` unquoted, with
// its field codes expanded as a launch with no files does (%f %F %u %U and the
// deprecated codes give nothing, %i gives "--icon" and the Icon value, %c the
// Name, %k `file_path`, %% a percent sign); `Path=` is the working directory.
// Returns false with `error` set for an entry without Exec, of another type, or
// with an unclosed quote or an unknown field code.
bool ParseDesktopEntry(std::string_view text, std::string_view file_path, Shortcut* shortcut,
                       std::string* error);

// The same, read from a file of at most 1 MiB.
bool ReadShellLinkFile(const std::string& path, Shortcut* shortcut, std::string* error);
bool ReadDesktopEntryFile(const std::string& path, Shortcut* shortcut, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_SHELL_LINK_H_
