/*
 * Starts Xvfb on an unused display number and keeps one client connection open that owns a mapped
 * window. DISPLAY is set only after the connection succeeded.
 */
#include "testing/test_x_server.h"

#include <X11/Xlib.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

namespace vx {

TestXServer::TestXServer(const std::string& window_title) {
  // The process id spreads parallel tests over starting numbers 100 to 899: pid 1234 starts at
  // 534.
  int number = 100 + static_cast<int>(getpid() % 800);
  while (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) ++number;
  std::string name = ":" + std::to_string(number);
  server_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", name, "-nolisten", "tcp", "-screen", "0", "320x240x24"});
  Display* display = nullptr;
  WaitUntil(
      [&] {
        display = XOpenDisplay(name.c_str());
        return display != nullptr;
      },
      20'000);
  if (display == nullptr) return;
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
  XStoreName(display, window, window_title.c_str());
  XMapWindow(display, window);
  // Waits until the server has handled the requests, so the window exists when the constructor
  // returns.
  XSync(display, False);
  connection_ = display;
  setenv("DISPLAY", name.c_str(), 1);
}

TestXServer::~TestXServer() {
  unsetenv("DISPLAY");
  if (connection_ != nullptr) XCloseDisplay(static_cast<Display*>(connection_));
}

}  // namespace vx
