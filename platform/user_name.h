#ifndef VANTORIX_PLATFORM_USER_NAME_H_
#define VANTORIX_PLATFORM_USER_NAME_H_

#include <string>

namespace vx {

// The login name of the account the service runs as; its numeric id when the
// user database has no entry for it.
std::string CurrentUserName();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_USER_NAME_H_
