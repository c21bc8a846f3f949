#ifndef VANTORIX_RUNTIME_WEBHOOK_SENDER_H_
#define VANTORIX_RUNTIME_WEBHOOK_SENDER_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http_post.h"

namespace vx {

// One webhook notification and how hard to try it.
struct WebhookPost {
  std::string job;
  // The whole URL is a secret; only MaskedUrl(url) ever reaches a log.
  std::string url;
  std::string body;
  HttpPostOptions http;
  // Tries after a failed one: no answer, or status 429 or 5xx.
  int retries = 2;
  // Before the first retry; doubled before each further one.
  int retry_delay_ms = 1000;
};

// A job-log line that a send produced: a debug line, or the outcome line
// that bLogEmails asks for.
struct WebhookReport {
  std::string job;
  std::string line;
  bool debug = false;
};

// Sends webhook notifications on a thread of its own, so that a slow or
// silent server never holds the tick: the service thread only queues a post
// (Queue) and, once a pass, takes the lines the sends produced (TakeReports)
// to write them itself. The queue is bounded; a post that finds it full is
// refused. The thread starts with the first post. Every member may be called
// from any thread.
class WebhookSender {
 public:
  static constexpr size_t kQueueLimit = 100;

  explicit WebhookSender(size_t queue_limit = kQueueLimit) : queue_limit_(queue_limit) {}
  // Stops at once: a try in progress ends, queued posts are dropped.
  ~WebhookSender();
  WebhookSender(const WebhookSender&) = delete;
  WebhookSender& operator=(const WebhookSender&) = delete;

  // False, and nothing queued, when the queue is full or the sender stopped.
  bool Queue(WebhookPost post);
  // The lines produced since the last call, oldest first.
  std::vector<WebhookReport> TakeReports();
  // Posts queued or being tried.
  size_t pending();
  // Lets the queue empty for up to `grace`, then ends the try in progress,
  // drops what is left and stops the thread; later posts are refused.
  void Stop(std::chrono::milliseconds grace);

 private:
  void Work();
  void Send(const WebhookPost& post);
  void Report(const std::string& job, std::string line, bool debug);

  const size_t queue_limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<WebhookPost> queue_;
  bool in_flight_ = false;
  std::atomic<bool> stop_{false};
  std::vector<WebhookReport> reports_;
  std::thread thread_;
};

}  // namespace vx

#endif  // VANTORIX_RUNTIME_WEBHOOK_SENDER_H_
