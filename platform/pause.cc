/*
 * Wraps the standard library's sleep, which may last longer than asked.
 */
#include "platform/pause.h"

#include <chrono>
#include <thread>

namespace vx {

void Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace vx
