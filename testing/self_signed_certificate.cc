/*
 * Calls the openssl program to write a key and a certificate valid for one day.
 */
#include "testing/self_signed_certificate.h"

#include <gtest/gtest.h>

#include "testing/child_process.h"

namespace vx {

SelfSignedCertificate MakeSelfSignedCertificate(const std::string& folder) {
  SelfSignedCertificate made{folder + "/cert.pem", folder + "/key.pem"};
  std::string err;
  // With -nodes the key is stored without a passphrase, so a server can load it unattended.
  EXPECT_EQ(
      RunToEnd({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                "/CN=127.0.0.1", "-keyout", made.key_path, "-out", made.certificate_path},
               nullptr, &err),
      0)
      << err;
  return made;
}

}  // namespace vx
