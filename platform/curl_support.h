#ifndef VANTORIX_PLATFORM_CURL_SUPPORT_H_
#define VANTORIX_PLATFORM_CURL_SUPPORT_H_

#include <curl/curl.h>

#include <memory>
#include <string>

namespace vx {

// What the libcurl clients of this folder share.

// libcurl's global setup, once per process, before the first handle.
void InitCurl();

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Appends `text`; the list stays as it was when libcurl runs out of memory.
void Append(Slist& list, const std::string& text);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_CURL_SUPPORT_H_
