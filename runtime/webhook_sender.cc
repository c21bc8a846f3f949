/*
 * Sends queued webhooks one at a time on a worker thread and keeps the resulting log lines for the
 * caller. Queue hands a post to Work, which passes it to Send; Send tries it, waits between tries
 * and adds lines through Report until TakeReports swaps them out. One mutex guards the queue,
 * reports and in_flight_, and is not held during the HTTP call. Setting stop_ ends the waits and
 * serves as that call's cancel flag.
 */
#include "runtime/webhook_sender.h"

#include "platform/masked_url.h"

namespace vx {
namespace {

bool Retryable(const HttpPostResult& result) {
  return !result.answered || result.status == 429 || result.status >= 500;
}

// What went wrong in one try, in words that never hold the URL's secret part.
std::string Failure(const HttpPostResult& result, const std::string& url) {
  if (result.answered) return "status " + std::to_string(result.status);
  std::string text = result.timed_out ? "timed out" : result.error;
  size_t host_end = url.find_first_of("/?#", url.find("://") + 3);
  std::string secret = host_end == std::string::npos ? "" : url.substr(host_end);
  if (!secret.empty() && text.find(secret) != std::string::npos) text = "the request failed";
  return text;
}

}  // namespace

WebhookSender::~WebhookSender() { Stop(std::chrono::milliseconds(0)); }

bool WebhookSender::Queue(WebhookPost post) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stop_ || queue_.size() >= queue_limit_) return false;
  queue_.push_back(std::move(post));
  // Started under the lock, so two first posts cannot start two threads.
  if (!thread_.joinable()) thread_ = std::thread([this] { Work(); });
  wake_.notify_one();
  return true;
}

std::vector<WebhookReport> WebhookSender::TakeReports() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<WebhookReport> reports;
  reports.swap(reports_);
  return reports;
}

size_t WebhookSender::pending() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + (in_flight_ ? 1 : 0);
}

void WebhookSender::Stop(std::chrono::milliseconds grace) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait_for(lock, grace, [this] { return queue_.empty() && !in_flight_; });
    // Set under the lock although atomic: otherwise Work could test its predicate, miss the notify
    // and sleep on, and the join would hang.
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  // Joined without the lock, which Work needs in order to finish.
  if (thread_.joinable()) thread_.join();
}

void WebhookSender::Work() {
  for (;;) {
    WebhookPost post;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      post = std::move(queue_.front());
      queue_.pop_front();
      // Set in the same locked step as the pop, so pending and Stop never miss the post.
      in_flight_ = true;
    }
    Send(post);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      in_flight_ = false;
    }
    idle_.notify_all();
  }
}

void WebhookSender::Send(const WebhookPost& post) {
  std::string shown = MaskedUrl(post.url);
  HttpPostOptions http = post.http;
  http.cancel = &stop_;
  int tries = post.retries + 1;
  int64_t delay_ms = post.retry_delay_ms;
  for (int attempt = 1; attempt <= tries; ++attempt) {
    HttpPostResult result = HttpPostJson(post.url, post.body, http);
    if (result.succeeded()) {
      Report(post.job,
             "Debug:  webhook: " + shown + " - status " + std::to_string(result.status) +
                 " successful",
             true);
      Report(post.job, "Job  Webhook Notification:  successful", false);
      return;
    }
    Report(post.job,
           "Debug:  webhook: " + shown + " try " + std::to_string(attempt) + " of " +
               std::to_string(tries) + " failed: " + Failure(result, post.url),
           true);
    if (!Retryable(result) || attempt == tries) break;
    std::unique_lock<std::mutex> lock(mutex_);
    // With 2 retries and 1000 ms, the waits are 1000 and 2000 ms. Waiting releases the mutex; a
    // notify from Queue only rechecks stop_, so the delay goes on.
    if (wake_.wait_for(lock, std::chrono::milliseconds(delay_ms),
                       [this] { return stop_.load(); })) {
      break;
    }
    delay_ms *= 2;
  }
  Report(post.job, "Job  Webhook Notification:  failed", false);
}

void WebhookSender::Report(const std::string& job, std::string line, bool debug) {
  std::lock_guard<std::mutex> lock(mutex_);
  reports_.push_back(WebhookReport{job, std::move(line), debug});
}

}  // namespace vx
