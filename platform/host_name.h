#ifndef VANTORIX_PLATFORM_HOST_NAME_H_
#define VANTORIX_PLATFORM_HOST_NAME_H_

#include <string>

namespace vx {

// This machine's name as the system gives it ("" when it cannot say).
std::string HostName();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_HOST_NAME_H_
