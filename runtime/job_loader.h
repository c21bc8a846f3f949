#ifndef VANTORIX_RUNTIME_JOB_LOADER_H_
#define VANTORIX_RUNTIME_JOB_LOADER_H_

#include <string>
#include <string_view>

#include "runtime/service_context.h"

namespace vx {

// Loads the common values of the job key `key_name` of the current group into
// table slot `slot`. False, leaving the slot untouched, when the key has no
// sJobName. REQUIRES: the slot is clear. May throw ERegistryException for a
// value stored with a non-text type.
bool LoadRecord(ServiceContext& context, const std::string& key_name, int slot);

// Index of the job's descriptor (name compared exactly from the fifth
// character on), or -1.
int DescriptorIndex(const ServiceContext& context, std::string_view job_name);

}  // namespace vx

#endif  // VANTORIX_RUNTIME_JOB_LOADER_H_
