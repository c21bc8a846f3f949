// The two functions the service finds by name in libvxwnt.so. Every text comes
// as a short text: a length byte, then that many characters. The hive handle
// value and the constants 0 and 1 are taken and not needed here.
#include <cstdint>
#include <string>

#include "vxwnt/remote_command.h"
#include "vxwnt/run_as.h"
#include "vxwnt/run_log.h"

namespace {

std::string Text(const unsigned char* short_text) {
  if (short_text == nullptr) return "";
  return std::string(reinterpret_cast<const char*>(short_text + 1), short_text[0]);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool WinNTRExecCommand(
    const unsigned char* server, const unsigned char* user, const unsigned char* password,
    const unsigned char* command, const unsigned char* log_file, const unsigned char* job,
    uint32_t /*hive*/, int32_t /*zero*/, int32_t /*one*/, bool debug) {
  // Nothing may be thrown across into the service.
  try {
    vxwnt::RunLog log = vxwnt::RunLog::ToFile(Text(log_file), Text(job), debug);
    return vxwnt::RunRemoteCommand({Text(server), Text(user), Text(password), Text(command)}, log);
  } catch (...) {
    return false;
  }
}

// The domain has no meaning for a Linux account and is left aside; so is
// bSUTermShell: the command's shell always ends with the command.
extern "C" __attribute__((visibility("default"))) bool WinNTSUCommand(
    const unsigned char* /*domain*/, const unsigned char* user, const unsigned char* password,
    const unsigned char* command, const unsigned char* job, uint32_t /*hive*/, int32_t /*zero*/,
    int32_t /*one*/, bool debug, bool /*term_shell*/) {
  try {
    vxwnt::RunLog log = vxwnt::RunLog::ToStandardError(Text(job), debug);
    return vxwnt::RunAsAccount(Text(user), Text(password), Text(command), log);
  } catch (...) {
    return false;
  }
}
