#ifndef VANTORIX_PLATFORM_STOP_SIGNALS_H_
#define VANTORIX_PLATFORM_STOP_SIGNALS_H_

namespace vx {

// Blocks SIGTERM and SIGINT for the process. vxsvc calls it first thing in main, so that a stop
// asked while the service is still starting stays pending until TickTimer::Run takes it from
// its signalfd, and the stop is carried out once the start is done instead of killing the
// process halfway. Programs the service starts get an empty signal mask of their own.
void BlockStopSignals();

}  // namespace vx

#endif  // VANTORIX_PLATFORM_STOP_SIGNALS_H_
