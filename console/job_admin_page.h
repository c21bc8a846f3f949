#ifndef VANTORIX_CONSOLE_JOB_ADMIN_PAGE_H_
#define VANTORIX_CONSOLE_JOB_ADMIN_PAGE_H_

#include <string>

namespace vx {

// The new-job form (the page "new-job"): a name, a schedule picker with the
// start kinds and day kinds of `vxctl job add`, and the program or job type.
// The job types are the catalogue's, escaped.
std::string NewJobForm();

// The script of the new-job form and of the job page's copy, rename and
// remove; it runs after ConsoleScript and uses its helpers. It puts texts into
// the page only as text nodes.
const char* JobAdminScript();

}  // namespace vx

#endif  // VANTORIX_CONSOLE_JOB_ADMIN_PAGE_H_
