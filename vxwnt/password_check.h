#ifndef VANTORIX_VXWNT_PASSWORD_CHECK_H_
#define VANTORIX_VXWNT_PASSWORD_CHECK_H_

#include <string>

namespace vxwnt {

// The PAM service that checks SU passwords. Without /etc/pam.d/vantorix, PAM
// takes the system's "other" stack (on Debian: common-auth and common-account),
// so an administrator can tighten or loosen SU by writing that file.
inline constexpr char kPamService[] = "vantorix";

// Whether `password` is the password of `user` and the account may be used
// now (PAM authentication and account management). On false, `error` holds
// PAM's reason. Needs root to read other accounts' passwords.
bool CheckPassword(const std::string& user, const std::string& password, std::string* error);

}  // namespace vxwnt

#endif  // VANTORIX_VXWNT_PASSWORD_CHECK_H_
