/*
 * Sets libcurl up once, even when several threads ask at the same time, and appends to owned
 * string lists.
 */
#include "platform/curl_support.h"

#include <mutex>

namespace vx {

void InitCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void Append(Slist& list, const std::string& text) {
  curl_slist* grown = curl_slist_append(list.get(), text.c_str());
  if (grown != nullptr) {
    // For a list that already has entries, libcurl returns the same head, so a reset without this
    // release would free the list just grown.
    list.release();
    list.reset(grown);
  }
}

}  // namespace vx
