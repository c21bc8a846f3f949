#ifndef VANTORIX_PLATFORM_MASKED_URL_H_
#define VANTORIX_PLATFORM_MASKED_URL_H_

#include <string>

namespace vx {

// A URL as logs and commands may show it: its scheme and host (with the
// port), and "/***" in place of everything after them. A chat service's
// hook carries its secret in the path, others carry one in the query or
// before an "@"; none of these is ever shown. A text without "://" is
// "***" whole.
std::string MaskedUrl(const std::string& url);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_MASKED_URL_H_
