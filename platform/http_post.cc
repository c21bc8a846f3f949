/*
 * Sends one JSON POST through a libcurl handle made for that call and freed on return, then sorts
 * the outcome into answered, timed out or failed with a text.
 */
#include "platform/http_post.h"

#include <curl/curl.h>

#include "platform/curl_support.h"

namespace vx {
namespace {

// The answer's body is not wanted: read and dropped.
size_t DropBody(char*, size_t size, size_t count, void*) { return size * count; }

// libcurl asks this often while a try runs; not 0 ends the try.
int CheckCancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return cancel != nullptr && static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

}  // namespace

HttpPostResult HttpPostJson(const std::string& url, const std::string& json,
                            const HttpPostOptions& options) {
  InitCurl();
  HttpPostResult result;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (curl == nullptr) {
    result.error = "cannot set up an HTTP request";
    return result;
  }
  CURL* handle = curl.get();
  Slist headers;
  Append(headers, "Content-Type: application/json");
  // A header with no value removes the one libcurl would add itself. Otherwise a larger body could
  // wait for the server's "100 Continue" first.
  Append(headers, "Expect:");
  char error_buffer[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for timeouts, which would not suit a program with several
  // threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout_ms));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, options.check_certificate ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, options.check_certificate ? 2L : 0L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  // libcurl keeps only the pointer, so json must stay unchanged until the transfer ends. The size
  // is passed separately, so a zero byte does not cut the body short.
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, json.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(json.size()));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, DropBody);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer);
  if (options.cancel != nullptr) {
    // Progress calls are off by default, and without this line CheckCancel would never run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(options.cancel));
  }
  CURLcode code = curl_easy_perform(handle);
  if (code == CURLE_OK) {
    // Any HTTP status counts as answered, so a 404 or 500 gets here too. succeeded() is what tells
    // them from a 2xx.
    result.answered = true;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    return result;
  }
  // A try ended by CheckCancel gives a different code, so it is reported as an error but not as a
  // timeout.
  result.timed_out = code == CURLE_OPERATION_TIMEDOUT;
  // libcurl's own words name the host at most, never the path.
  result.error = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
  return result;
}

}  // namespace vx
