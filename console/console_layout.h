#ifndef VANTORIX_CONSOLE_CONSOLE_LAYOUT_H_
#define VANTORIX_CONSOLE_CONSOLE_LAYOUT_H_

namespace vx {

// The style that keeps every page usable from the keyboard (a visible focus)
// and on a phone (nothing wider than the screen; wide tables scroll inside
// their own box), and lays out the new-job form and the job page's copy,
// rename and remove. Served after ConsoleStyle in the same sheet.
const char* ConsoleLayoutStyle();

}  // namespace vx

#endif  // VANTORIX_CONSOLE_CONSOLE_LAYOUT_H_
