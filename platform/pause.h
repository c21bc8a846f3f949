#ifndef VANTORIX_PLATFORM_PAUSE_H_
#define VANTORIX_PLATFORM_PAUSE_H_

namespace vx {

// Holds the calling thread for `milliseconds` (of the monotonic clock).
void Pause(int milliseconds);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_PAUSE_H_
