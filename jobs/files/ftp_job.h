#ifndef VANTORIX_JOBS_FILES_FTP_JOB_H_
#define VANTORIX_JOBS_FILES_FTP_JOB_H_

#include "runtime/job_handler.h"

namespace vx {

// Job type 8, FTP: one connection per run to sFTPServer; iFTPGetOrSend 0 downloads each file
// entry (sFTPFile0...) from sServerDir into every local target (sFTPTarget0...), 1 uploads each
// local file or pattern into every remote target, 2 deletes each entry on the server once. The
// target list ends at "<nil>" or at the first empty entry after the first; bFTPUniqueTarget
// sends everything into one new dated folder under sFTPTarget0 instead. Every transfer,
// deletion and folder creation goes into the file-operation log. The password is unscrambled
// only for the connection and never written anywhere.
JobOutcome RunFtpJob(HandlerContext& handler, const JobRun& run);

}  // namespace vx

#endif  // VANTORIX_JOBS_FILES_FTP_JOB_H_
