#ifndef VANTORIX_CONSOLE_RUN_HISTORY_SCRIPT_H_
#define VANTORIX_CONSOLE_RUN_HISTORY_SCRIPT_H_

namespace vx {

// The page script of runs (/static/runs.js), loaded after ConsoleScript and
// using its helpers: on a job page the runs with their durations as a chart
// and the output viewer, on the dashboard the day at a glance. It draws SVG
// with createElementNS and puts texts in as text nodes only.
const char* RunHistoryScript();
// Its part of the style sheet.
const char* RunHistoryStyle();

}  // namespace vx

#endif  // VANTORIX_CONSOLE_RUN_HISTORY_SCRIPT_H_
