#ifndef VANTORIX_INSTALLER_SZDD_EXPANDER_H_
#define VANTORIX_INSTALLER_SZDD_EXPANDER_H_

#include <sys/types.h>

#include <string>

#include "installer/status.h"

namespace vx {

// Expands the SZDD file `source` into `target` through libmspack (the stub's
// stand-in for the system's LZ decompression service). `target` is created or
// truncated with `mode` (before the umask) and never followed if it is a
// symbolic link. Only the regular "SZDD" format is accepted.
//
// A damaged stream fails with EBADMSG: a bad header, data libmspack rejects,
// and output whose length differs from the header's (libmspack itself reports
// success on a truncated stream). Output stops as soon as it would exceed the
// header's length. Open, read and write failures carry their errno. On failure
// `target` may hold partial data; the caller removes it.
Status ExpandSzddFile(const std::string& source, const std::string& target, mode_t mode);

}  // namespace vx

#endif  // VANTORIX_INSTALLER_SZDD_EXPANDER_H_
