#ifndef VANTORIX_PLATFORM_PRINT_SPOOLER_H_
#define VANTORIX_PLATFORM_PRINT_SPOOLER_H_

#include <string>

#include "platform/status.h"

namespace vx {

// The system's print queue (CUPS). CUPS_SERVER in the environment chooses the
// server, as for every CUPS client.

// The default destination's name; empty when there is no print server or it
// has no default destination.
std::string DefaultPrinter();

// Queues the PDF at `path` on `printer` with `copies` and the paper named by
// `media` ("na_letter_8.5x11in"); a failure carries the server's error when
// the server refuses it.
Status SubmitPdf(const std::string& printer, const std::string& path, const std::string& title,
                 int copies, const std::string& media);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_PRINT_SPOOLER_H_
