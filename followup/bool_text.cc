/*
 * Maps a flag to a fixed capitalised word, not 1 or 0.
 */
#include "followup/bool_text.h"

namespace vx {

std::string BoolText(bool flag) { return flag ? "True" : "False"; }

}  // namespace vx
