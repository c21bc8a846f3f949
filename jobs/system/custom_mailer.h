#ifndef VANTORIX_JOBS_SYSTEM_CUSTOM_MAILER_H_
#define VANTORIX_JOBS_SYSTEM_CUSTOM_MAILER_H_

#include <string>
#include <vector>

#include "jobs/system/mail_environment.h"

namespace vx {

// Starts the external mail program of section Email: sCustomEmailPath as the
// program (looked up on PATH when it holds no "/"), then sCustomEmailParam
// split by shell quoting rules, then each of `fields` as one argument of its
// own, whatever blanks or quotes it holds. No shell, no wait: the launcher
// collects its exit. bCustomEmailHide has no meaning without a desktop. True
// when the program was started; a field that begins with "-" (an option to
// the program) is refused and nothing is started.
bool StartCustomMailer(const MailEnvironment& env, const std::vector<std::string>& fields);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_CUSTOM_MAILER_H_
