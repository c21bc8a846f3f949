/*
 * Cuts a URL down to scheme and host by plain text search, without checking that the rest is well
 * formed.
 */
#include "platform/masked_url.h"

namespace vx {

std::string MaskedUrl(const std::string& url) {
  constexpr char kMask[] = "***";
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos || scheme_end == 0) return kMask;
  size_t authority = scheme_end + 3;
  size_t authority_end = url.find_first_of("/?#", authority);
  std::string host =
      url.substr(authority, authority_end == std::string::npos ? std::string::npos
                                                               : authority_end - authority);
  // User name and password go with the rest.
  size_t at = host.rfind('@');
  if (at != std::string::npos) host.erase(0, at + 1);
  std::string shown = url.substr(0, authority) + host;
  // Dropped credentials alone also bring the mask.
  bool more = authority_end != std::string::npos || at != std::string::npos;
  return more ? shown + "/" + kMask : shown;
}

}  // namespace vx
