/*
 * Runs the Python SMTP script as a child process and learns everything about it from files in a
 * temporary directory. The constructor waits for the port file, and later calls look at the mail
 * files and the connections file.
 */
#include "testing/smtp_test_server.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vx {
namespace {

constexpr int kStartTimeoutMs = 20'000;
constexpr int kMessageTimeoutMs = 10'000;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

int CountLines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

SmtpTestServer::SmtpTestServer(const std::string& mode, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   std::string(VX_SOURCE_DIR) + "/testing/smtp_test_server.py",
                                   dir_.path(), mode};
  argv.insert(argv.end(), options.begin(), options.end());
  process_ = std::make_unique<ChildProcess>(argv);
  std::string port_file = dir_.File("port");
  if (!WaitUntil([&] { return Exists(port_file); }, kStartTimeoutMs)) {
    ADD_FAILURE() << "SMTP test server did not start: " << process_->Stderr();
    // ADD_FAILURE marks the test failed without ending it, and port_ stays 0.
    return;
  }
  port_ = std::stoi(ReadWholeFile(port_file));
}

std::string SmtpTestServer::Message(int n) const {
  std::string path = dir_.File("mail/" + std::to_string(n) + ".txt");
  // The result is ignored: after a timeout the file is still missing and reads as empty.
  WaitUntil([&] { return Exists(path); }, kMessageTimeoutMs);
  return ReadWholeFile(path);
}

int SmtpTestServer::message_count() const {
  // Counts up to the first missing number: with 1.txt and 2.txt present the result is 2.
  int n = 0;
  while (Exists(dir_.File("mail/" + std::to_string(n + 1) + ".txt"))) ++n;
  return n;
}

int SmtpTestServer::connection_count() const {
  return CountLines(ReadWholeFile(dir_.File("connections")));
}

}  // namespace vx
