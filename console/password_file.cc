/*
 * Stores the console's password as one line of hash text and checks candidates against it. Both
 * functions find the file through PasswordFilePath, and each calls sodium_init itself, so neither
 * depends on the other having run first.
 */
#include "console/password_file.h"

#include <sodium.h>

#include <fstream>

#include "platform/file_handle.h"

namespace vx {

std::string PasswordFilePath(const std::string& home) { return home + "/console-password"; }

bool SetConsolePassword(const std::string& home, const std::string& password, std::string* error) {
  if (password.empty()) {
    *error = "the password is empty";
    return false;
  }
  char hash[crypto_pwhash_STRBYTES];
  // sodium_init returns 1 when the library is already initialized, so only a negative value is a
  // failure.
  if (sodium_init() < 0 ||
      crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    *error = "the password could not be hashed (out of memory)";
    return false;
  }
  std::string path = PasswordFilePath(home);
  std::optional<FileHandle> file = FileHandle::OpenOrCreateForWriting(path);
  // Private before anything goes in.
  std::string line = std::string(hash) + "\n";
  if (!file || !file->SetMode(0600) || !file->Truncate() ||
      !file->Write(line.data(), line.size()) || !file->Close()) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

bool CheckConsolePassword(const std::string& home, const std::string& password) {
  std::ifstream file(PasswordFilePath(home));
  std::string hash;
  // crypto_pwhash_STRBYTES counts the terminating NUL, so a line of that length or more cannot be
  // a hash made here.
  if (!std::getline(file, hash) || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) {
    return false;
  }
  // The salt and cost settings are read from the stored string itself, so hashes made with other
  // limits still verify.
  return sodium_init() >= 0 &&
         crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace vx
