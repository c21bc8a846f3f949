#ifndef VANTORIX_CONSOLE_CONSOLE_PAGES_H_
#define VANTORIX_CONSOLE_CONSOLE_PAGES_H_

#include <string>

namespace vx {

// The console's pages, embedded in the program: plain HTML filled in by one
// script (ConsoleScript) from the JSON API, and one style sheet. Nothing is
// fetched from anywhere else. Every outside text put into a page here is
// escaped; the script puts texts into the page only as text nodes.

// `message` is shown above the form (a failed login), escaped.
std::string LoginPage(const std::string& message);
// `page` is "dashboard", "job", "log", "transfer" or "new-job"; `job` names the job of a
// job page (or the log filter), `csrf` the session's token for the script.
std::string ConsolePage(const std::string& page, const std::string& job, const std::string& csrf);
const char* ConsoleScript();
const char* ConsoleStyle();

}  // namespace vx

#endif  // VANTORIX_CONSOLE_CONSOLE_PAGES_H_
