/*
 * Builds one argument list, program first, then the stored parameters, then the caller's fields,
 * and starts it detached. Each check comes before the start, so a false result from one of them
 * leaves nothing running.
 */
#include "jobs/system/custom_mailer.h"

#include "platform/command_line.h"
#include "platform/outside_text.h"
#include "store/brell_reg_ini_file.h"
#include "store/value_read.h"

namespace vx {

bool StartCustomMailer(const MailEnvironment& env, const std::vector<std::string>& fields) {
  TBrellRegIniFile store(env.source, kRootKey);
  std::string program = ReadValue(store, "Email", values::kCustomEmailPath);
  std::string params = ReadValue(store, "Email", values::kCustomEmailParam);
  if (program.empty()) return false;
  // Whether the program takes "--" is not known: a field it would take for an option is refused.
  for (const std::string& field : fields) {
    // Only the caller's fields are tested; the stored parameters may hold options.
    if (LooksLikeOption(field)) return false;
  }
  ProcessStart request;
  request.argv.push_back(program);
  std::vector<std::string> fixed;
  std::string error;
  if (!SplitCommandLine(params, &fixed, &error)) return false;
  request.argv.insert(request.argv.end(), fixed.begin(), fixed.end());
  request.argv.insert(request.argv.end(), fields.begin(), fields.end());
  // True means the program was started, not that it sent the mail.
  return env.system.Launcher().StartDetached(request).started;
}

}  // namespace vx
