#ifndef VANTORIX_SERVICE_JOB_TYPES_H_
#define VANTORIX_SERVICE_JOB_TYPES_H_

#include "runtime/job_handler.h"
#include "runtime/service_context.h"

namespace vx {

// The dispatch table of this build: every job type the service knows, to its
// handler. A new job type is one line here and one handler file under jobs/.
JobTypeTable ServiceJobTypes(ServiceContext& context);

}  // namespace vx

#endif  // VANTORIX_SERVICE_JOB_TYPES_H_
