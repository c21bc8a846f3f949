#ifndef VANTORIX_CONSOLE_PASSWORD_FILE_H_
#define VANTORIX_CONSOLE_PASSWORD_FILE_H_

#include <string>

namespace vx {

// The console's password, kept only as a salted slow hash (libsodium's
// crypto_pwhash_str, Argon2id) in the file "console-password" of the home,
// mode 0600.
std::string PasswordFilePath(const std::string& home);

// Replaces the stored hash with one of `password`. False with `error` set when
// the password is empty or the file cannot be written.
bool SetConsolePassword(const std::string& home, const std::string& password, std::string* error);

// Whether `password` is the one set. False when none is set.
bool CheckConsolePassword(const std::string& home, const std::string& password);

}  // namespace vx

#endif  // VANTORIX_CONSOLE_PASSWORD_FILE_H_
