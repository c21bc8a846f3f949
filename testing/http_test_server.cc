/*
 * Runs the Python HTTP server as a child process and talks to it through files in a temporary
 * folder. The script reports its port in one file, and the bodies it received are looked up as
 * requests/1.body, requests/2.body and so on.
 */
#include "testing/http_test_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace vx {
namespace {

constexpr int kStartTimeoutMs = 20'000;
constexpr int kRequestTimeoutMs = 30'000;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace

// The flag is found at any position in the options; it only selects the scheme that Url() puts in
// front.
HttpTestServer::HttpTestServer(const std::vector<std::string>& options)
    : tls_(std::find(options.begin(), options.end(), "--tls") != options.end()) {
  std::vector<std::string> argv = {
      "/usr/bin/python3", std::string(VX_SOURCE_DIR) + "/testing/http_test_server.py", dir_.path()};
  argv.insert(argv.end(), options.begin(), options.end());
  process_ = std::make_unique<ChildProcess>(argv);
  std::string port_file = dir_.File("port");
  if (!WaitUntil([&] { return Exists(port_file); }, kStartTimeoutMs)) {
    ADD_FAILURE() << "HTTP test server did not start: " << process_->Stderr();
    return;
  }
  port_ = std::stoi(ReadWholeFile(port_file));
}

std::string HttpTestServer::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::string HttpTestServer::Body(int n) const {
  std::string path = dir_.File("requests/" + std::to_string(n) + ".body");
  // The result is ignored on purpose: after a timeout the read below yields the empty body callers
  // expect.
  WaitUntil([&] { return Exists(path); }, kRequestTimeoutMs);
  return ReadWholeFile(path);
}

// Counts up to the first gap: with 1.body and 2.body present and no 3.body the answer is 2. It
// does not wait, unlike Body().
int HttpTestServer::request_count() const {
  int n = 0;
  while (Exists(dir_.File("requests/" + std::to_string(n + 1) + ".body"))) ++n;
  return n;
}

}  // namespace vx
