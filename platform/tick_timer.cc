#include "platform/tick_timer.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>

namespace vx {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

int64_t SecondStart(int64_t ms) { return ms - ((ms % 1000) + 1000) % 1000; }

}  // namespace

int64_t WallMilliseconds(const LocalDateTime& t) {
  return t.DayNumber() * kMsPerDay + t.MillisecondOfDay();
}

int64_t NextTickAt(int64_t previous_ms, int64_t now_ms, int interval_ms) {
  bool aligned = interval_ms % 1000 == 0;
  auto fresh = [&] {
    return aligned ? SecondStart(now_ms) + interval_ms + kTickSlackMs : now_ms + interval_ms;
  };
  if (previous_ms < 0) return fresh();
  int64_t next = previous_ms + interval_ms;
  if (aligned) next = SecondStart(next) + kTickSlackMs;
  // Far behind (a long pass, or the clock was set ahead): tick at once in the
  // current second and go on from there rather than catching up pass by pass.
  if (next < now_ms - 1000) return aligned ? SecondStart(now_ms) + kTickSlackMs : now_ms;
  // The clock was set back: start afresh from now.
  if (next > now_ms + interval_ms + 1000) return fresh();
  return next;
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
  due_ = NextTickAt(-1, WallMilliseconds(clock_->Now()), handlers.interval_ms());
  while (handlers.enabled()) {
    int64_t now = WallMilliseconds(clock_->Now());
    if (now < due_) {
      pollfd wait{signal_fd, POLLIN, 0};
      int timeout = static_cast<int>(std::min<int64_t>(due_ - now, 60'000));
      if (poll(&wait, 1, timeout) > 0) {
        signalfd_siginfo info;
        while (read(signal_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
        handlers.stop();
        break;
      }
      continue;
    }
    // While this tick runs, a nested pass (Pump) waits for the following
    // interval; after it, the next tick is placed from this one, unless nested
    // passes have already served the seconds up to a later one.
    int64_t this_tick = due_;
    due_ = NextTickAt(this_tick, now, handlers.interval_ms());
    handlers.tick();
    due_ = std::max(due_,
                    NextTickAt(this_tick, WallMilliseconds(clock_->Now()), handlers.interval_ms()));
  }
  handlers_ = nullptr;
  close(signal_fd);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  return true;
}

void TickTimer::Pump() {
  if (handlers_ == nullptr || !handlers_->enabled()) return;
  int64_t now = WallMilliseconds(clock_->Now());
  if (now < due_) return;
  due_ = NextTickAt(due_, now, handlers_->interval_ms());
  handlers_->tick();
}

}  // namespace vx
