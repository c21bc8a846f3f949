#ifndef VANTORIX_TESTING_TEST_ACCOUNT_H_
#define VANTORIX_TESTING_TEST_ACCOUNT_H_

#include <sys/types.h>

#include <optional>
#include <string>

namespace vx {

// The local account that the REXEC and SU tests log in as: "vxtest-vxwnt"
// (useradd -m, shell /bin/sh), made by the first test that needs it and left in
// place. Its password is random, set when the account is made and kept in
// /var/lib/vantorix-tests/ readable by root only, so the account that stays
// behind has no password anybody else knows. Tests side by side share it.
struct TestAccount {
  std::string name;
  std::string password;
  uid_t uid = 0;
  gid_t gid = 0;
};

// The account, made if missing; nullopt with the reason in `why` when it cannot
// be had (not root, useradd or chpasswd failed).
std::optional<TestAccount> EnsureTestAccount(std::string* why);

}  // namespace vx

#endif  // VANTORIX_TESTING_TEST_ACCOUNT_H_
