/*
 * Runs a periodic tick on one thread and ends it on SIGTERM or SIGINT, taken from a signalfd while
 * waiting. The due time is kept on the monotonic clock, while intervals of whole seconds are lined
 * up with the seconds of the wall clock. Long work inside a tick can call Pump to serve ticks that
 * fall due meanwhile; both share `due_` and `handlers_`, the latter set only while Run is active.
 */
#include "platform/tick_timer.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>

namespace vx {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// The double modulo rounds down for negative times too: -1 gives -1000000, not 0.
int64_t SecondStart(int64_t us) { return us - ((us % 1'000'000) + 1'000'000) % 1'000'000; }

}  // namespace

int64_t WallMilliseconds(const LocalDateTime& t) {
  return t.DayNumber() * kMsPerDay + t.MillisecondOfDay();
}

LocalDateTime FromWallMilliseconds(int64_t ms) {
  int64_t day = ms / kMsPerDay;
  return LocalDateTime::FromDayNumber(day).PlusMilliseconds(ms - day * kMsPerDay);
}

int64_t WallMicroseconds(const ClockReading& reading) {
  return WallMilliseconds(reading.local) * 1000 + reading.local_microsecond;
}

// A negative `since_previous_us` means no tick yet. An interval of 250 ms with 100 ms gone leaves
// 150 ms. One of 1000 ms with the previous tick at 10.3 s aims at 11.0 s plus the slack, so
// lateness does not add up from tick to tick.
int64_t NextTickDelay(int64_t since_previous_us, int64_t wall_us, int interval_ms) {
  bool first = since_previous_us < 0;
  int64_t interval_us = int64_t{interval_ms} * 1000;
  if (interval_ms % 1000 != 0) {
    return first ? interval_us : std::max<int64_t>(0, interval_us - since_previous_us);
  }
  int64_t previous_wall = first ? wall_us : wall_us - since_previous_us;
  return std::max<int64_t>(0, SecondStart(previous_wall) + interval_us + kTickSlackUs - wall_us);
}

int64_t TickTimer::NextDue(int64_t tick_us, const ClockReading& now) const {
  return now.monotonic_us +
         NextTickDelay(now.monotonic_us - tick_us, WallMicroseconds(now), handlers_->interval_ms());
}

bool TickTimer::Due(const ClockReading& now) {
  // A due time further off than one interval plus slack no longer fits, for example after
  // interval_ms() dropped from 10000 to 1000, so it is placed anew as for a first tick.
  if (due_ - now.monotonic_us > int64_t{handlers_->interval_ms()} * 1000 + kTickSlackUs) {
    due_ = now.monotonic_us + NextTickDelay(-1, WallMicroseconds(now), handlers_->interval_ms());
  }
  return now.monotonic_us >= due_;
}

bool TickTimer::Run(const Handlers& handlers) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0) return false;
  int signal_fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signal_fd < 0) return false;

  handlers_ = &handlers;
  ClockReading start = clock_->Read();
  due_ = start.monotonic_us + NextTickDelay(-1, WallMicroseconds(start), handlers.interval_ms());
  while (handlers.enabled()) {
    ClockReading now = clock_->Read();
    if (!Due(now)) {
      pollfd wait{signal_fd, POLLIN, 0};
      int64_t wait_us = due_ - now.monotonic_us;
      timespec timeout{static_cast<time_t>(wait_us / 1'000'000),
                       static_cast<long>(wait_us % 1'000'000 * 1000)};
      if (ppoll(&wait, 1, &timeout, nullptr) > 0) {
        signalfd_siginfo info;
        // The descriptor does not block, so this empties the queue and ends; both signals pending
        // still make one stop().
        while (read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        handlers.stop();
        break;
      }
      // Looping back reads the clock and enabled() afresh, so an early wake-up just waits again.
      continue;
    }
    // While this tick runs, a nested pass (Pump) waits for the following
    // interval; after it, the next tick is placed from this one, unless nested
    // passes have already served the seconds up to a later one.
    int64_t this_tick = now.monotonic_us;
    due_ = NextDue(this_tick, now);
    handlers.tick();
    // With a 1 s interval, a tick from 10 s and a nested one at 12 s, `due_` is already about 13 s
    // and must not fall back to the present.
    due_ = std::max(due_, NextDue(this_tick, clock_->Read()));
  }
  handlers_ = nullptr;
  close(signal_fd);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  return true;
}

void TickTimer::Pump() {
  if (handlers_ == nullptr || !handlers_->enabled()) return;
  ClockReading now = clock_->Read();
  if (!Due(now)) return;
  // Moved on before the tick runs, so a Pump called from inside it does not find the same tick due
  // again.
  due_ = NextDue(now.monotonic_us, now);
  handlers_->tick();
}

}  // namespace vx
