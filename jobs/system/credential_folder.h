#ifndef VANTORIX_JOBS_SYSTEM_CREDENTIAL_FOLDER_H_
#define VANTORIX_JOBS_SYSTEM_CREDENTIAL_FOLDER_H_

#include <string>

#include "runtime/job_handler.h"

namespace vx {

// The folder for the short-lived credential files of network and dial-up
// jobs: <home>/run, readable by its owner only. Empty when it cannot be made.
std::string CredentialFolder(HandlerContext& handler);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_CREDENTIAL_FOLDER_H_
