#ifndef VANTORIX_TESTING_TEST_X_SERVER_H_
#define VANTORIX_TESTING_TEST_X_SERVER_H_

#include <memory>
#include <string>

#include "testing/child_process.h"

namespace vx {

// A private X server (Xvfb) on a free display number, with one mapped
// top-level window of a given title, made as any X client would make it.
// DISPLAY names it while the object lives.
class TestXServer {
 public:
  explicit TestXServer(const std::string& window_title);
  ~TestXServer();

  // False when the server did not come up.
  bool ok() const { return connection_ != nullptr; }

 private:
  std::unique_ptr<ChildProcess> server_;
  // The test's own client connection (an Xlib Display), which keeps the window.
  void* connection_ = nullptr;
};

}  // namespace vx

#endif  // VANTORIX_TESTING_TEST_X_SERVER_H_
