#ifndef VANTORIX_CTL_JSON_TEXT_H_
#define VANTORIX_CTL_JSON_TEXT_H_

#include <string>

namespace vx {

// `text` as a JSON string literal, quotes included.
std::string JsonText(const std::string& text);

}  // namespace vx

#endif  // VANTORIX_CTL_JSON_TEXT_H_
