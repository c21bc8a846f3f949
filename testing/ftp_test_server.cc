/*
 * Runs the Python FTP server as a child process and learns its port from a file in the shared
 * temporary folder. The constructor does all the work and blocks until that file appears.
 */
#include "testing/ftp_test_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "testing/self_signed_certificate.h"

namespace vx {
namespace {

constexpr int kStartTimeoutMs = 20'000;

}  // namespace

FtpTestServer::FtpTestServer(const std::string& mode) {
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   std::string(VX_SOURCE_DIR) + "/testing/ftp_test_server.py",
                                   dir_.path(), mode};
  // The certificate has to exist before the launch, since its paths are part of the command line.
  if (mode == "tls" || mode == "ftps") {
    SelfSignedCertificate made = MakeSelfSignedCertificate(dir_.path());
    argv.push_back(made.certificate_path);
    argv.push_back(made.key_path);
  }
  process_ = std::make_unique<ChildProcess>(argv);
  std::string port_file = dir_.File("port");
  if (!WaitUntil([&] { return std::filesystem::exists(port_file); }, kStartTimeoutMs)) {
    // A constructor cannot return a failure, so the test is marked failed and `port_` stays 0.
    ADD_FAILURE() << "FTP test server did not start: " << process_->Stderr();
    return;
  }
  port_ = std::stoi(ReadWholeFile(port_file));
}

}  // namespace vx
