#ifndef VANTORIX_PLATFORM_INI_SECTION_NAMES_H_
#define VANTORIX_PLATFORM_INI_SECTION_NAMES_H_

#include <string>
#include <vector>

namespace vx {

// Longest line start that counts; the rest of a longer line is skipped.
inline constexpr size_t kIniLineLimit = 255;

// Appends to `names`, in file order, the section names of the INI-style text file `path`: the
// text between the brackets of every line (its first kIniLineLimit characters, without the line
// end, LF or CRLF) that begins with "[" and ends with "]", "[]" giving an empty name. Nothing is
// trimmed, so " [name]" and "[name" name no section. A read error ends the scan early.
// False when the file cannot be opened, else true.
bool ReadIniSectionNames(const std::string& path, std::vector<std::string>* names);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_INI_SECTION_NAMES_H_
