/*
 * Asks CUPS for the default destination and hands it PDF files to print, each call standing on its
 * own.
 */
#include "platform/print_spooler.h"

#include <cups/cups.h>

namespace vx {

std::string DefaultPrinter() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) return "";
  // Copied because the name is freed with the destination.
  std::string name = dest->name;
  cupsFreeDests(1, dest);
  return name;
}

Status SubmitPdf(const std::string& printer, const std::string& path, const std::string& title,
                 int copies, const std::string& media) {
  cups_option_t* options = nullptr;
  int count = 0;
  // cupsAddOption may move the array and returns the new count, so both are passed on. Fewer than
  // one copy becomes 1.
  count = cupsAddOption("copies", std::to_string(copies < 1 ? 1 : copies).c_str(), count, &options);
  count = cupsAddOption("media", media.c_str(), count, &options);
  int job = cupsPrintFile(printer.c_str(), path.c_str(), title.c_str(), count, options);
  cupsFreeOptions(count, options);
  // CUPS job ids start at 1; 0 means failure.
  if (job == 0) return Status::Failure(cupsLastErrorString());
  return Status();
}

}  // namespace vx
