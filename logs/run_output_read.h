#ifndef VANTORIX_LOGS_RUN_OUTPUT_READ_H_
#define VANTORIX_LOGS_RUN_OUTPUT_READ_H_

#include <cstdint>
#include <string>

namespace vx {

// A piece of a run's output file, for those who follow it while it grows.
struct RunOutputPiece {
  std::string data;
  // Where the following read starts.
  int64_t next = 0;
  // The file's whole length now.
  int64_t size = 0;
  // The file had become shorter than the offset asked for (the service cut
  // it at the front to its cap): `data` is from its beginning, the cut line
  // first.
  bool restarted = false;
};

// At most `limit` bytes of the run output file `path` from `offset` on (an
// empty piece when the file is missing or unreadable).
RunOutputPiece ReadRunOutput(const std::string& path, int64_t offset, int64_t limit);

}  // namespace vx

#endif  // VANTORIX_LOGS_RUN_OUTPUT_READ_H_
