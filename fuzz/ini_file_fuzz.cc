// libFuzzer target: the INI reader, both forms. For any file, IniView and
// IniFile must read every section alike, and a value that IniFile accepts must
// read back exactly while every other section stays as it was.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/ini_file.h"
#include "testing/temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vx::TempDir folder;
  const std::string path = folder.File("fuzz.ini");
  std::string content(reinterpret_cast<const char*>(data), size);
  vx::WriteWholeFile(path, content);

  vx::IniFile file(path);
  vx::IniView view(content);
  std::vector<std::string> names = file.SectionNames();
  for (const std::string& name : names) {
    if (file.ReadSection(name) != view.Section(name)) std::abort();
  }

  // The first line of the input is the value to store, in the first section.
  std::string value = content.substr(0, content.find('\n')).substr(0, 64);
  std::string section = names.empty() ? "Fuzz" : names.front();
  if (!file.WriteString(section, "sFuzz", value)) return 0;
  if (file.ReadString(section, "sFuzz") != value) std::abort();
  for (size_t i = 1; i < names.size(); ++i) {
    if (vx::EqualsIgnoreAsciiCase(names[i], section)) continue;
    if (file.ReadSection(names[i]) != view.Section(names[i])) std::abort();
  }
  return 0;
}
