#ifndef VANTORIX_TESTING_SELF_SIGNED_CERTIFICATE_H_
#define VANTORIX_TESTING_SELF_SIGNED_CERTIFICATE_H_

#include <string>

namespace vx {

// A certificate for "127.0.0.1" that no system trusts, and its key, as PEM files.
struct SelfSignedCertificate {
  std::string certificate_path;
  std::string key_path;
};

// Makes one with `openssl req -x509` into `folder` (cert.pem and key.pem); the test fails when
// openssl does not succeed.
SelfSignedCertificate MakeSelfSignedCertificate(const std::string& folder);

}  // namespace vx

#endif  // VANTORIX_TESTING_SELF_SIGNED_CERTIFICATE_H_
