#ifndef VANTORIX_FOLLOWUP_BOOL_TEXT_H_
#define VANTORIX_FOLLOWUP_BOOL_TEXT_H_

#include <string>

namespace vx {

// "True" or "False": how job log lines show a flag.
std::string BoolText(bool flag);

}  // namespace vx

#endif  // VANTORIX_FOLLOWUP_BOOL_TEXT_H_
