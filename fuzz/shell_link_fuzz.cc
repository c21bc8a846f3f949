// libFuzzer target: the .lnk (Shell Link binary) and .desktop readers, both on
// every input. Neither may read past the bytes it is given.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/shell_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libFuzzer's buffer is exactly `size` bytes, so ASan sees any read past its end.
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vx::Shortcut shortcut;
  std::string error;
  vx::ParseShellLink(bytes, &shortcut, &error);
  vx::Shortcut entry;
  vx::ParseDesktopEntry(bytes, "/apps/fuzz.desktop", &entry, &error);
  return 0;
}
