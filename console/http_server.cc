/*
 * Serves HTTP or HTTPS through libmicrohttpd and passes requests to an HttpHandler. The library
 * runs a thread per connection and calls OnRequest several times per request: with the head, with
 * each piece of the body, and at the end without data; an Exchange carries the state between these
 * calls. A Socket per connection notes when its current head began, and a watchdog thread cuts
 * those that take too long. The set of sockets is shared by all these threads under mutex_.
 */
#include "console/http_server.h"

#include <microhttpd.h>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/ascii.h"
#include "platform/listen_socket.h"

namespace vx {
namespace {

// One connection, for the head deadline.
struct Socket {
  // Written before the socket enters sockets_, so the watchdog sees it set.
  int fd = -1;
  // Atomic, as is the start time, because connection threads write them without mutex_ while the
  // watchdog reads them.
  std::atomic<bool> in_head = true;
  std::atomic<int64_t> head_started_ms = 0;
  // Touched by the watchdog alone, under mutex_.
  bool cut = false;
};

// One request in progress.
struct Exchange {
  HttpRequest request;
  // The largest body in bytes the handler takes for this request; 0 refuses any body.
  size_t limit = 0;
  // Set once a reply was handed to the library; later calls for the request then drop their data
  // and queue no second reply.
  bool answered = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A form field as browsers send it: "+" a blank, "%XX" a byte.
std::string FormDecode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
               HexDigit(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter A.
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      // A "%" without two hex digits after it, as in "100%", stays as it is.
      out += text[i];
    }
  }
  return out;
}

// Adds the fields of a form body to params. "a=1&b&a=2" yields a = "1" and b = "": emplace keeps
// the value that is there first, so query arguments, which Request adds earlier, also win over
// form fields of the same name. Fields with an empty name are skipped.
void AddFormFields(std::string_view body, std::map<std::string, std::string>* params) {
  while (!body.empty()) {
    size_t end = body.find('&');
    std::string_view field = body.substr(0, end);
    size_t equals = field.find('=');
    std::string name = FormDecode(field.substr(0, equals));
    if (!name.empty()) {
      params->emplace(name,
                      equals == std::string_view::npos ? "" : FormDecode(field.substr(equals + 1)));
    }
    body = end == std::string_view::npos ? "" : body.substr(end + 1);
  }
}

MHD_Result AddHeader(void* cls, MHD_ValueKind, const char* key, size_t key_size, const char* value,
                     size_t value_size) {
  // Repeated fields are all kept, in order, so the header count in Request includes them.
  static_cast<HttpRequest*>(cls)->headers.emplace_back(
      std::string(key, key_size), value == nullptr ? "" : std::string(value, value_size));
  return MHD_YES;
}

MHD_Result AddArgument(void* cls, MHD_ValueKind, const char* key, size_t key_size,
                       const char* value, size_t value_size) {
  // Of a repeated argument the first value stays.
  static_cast<HttpRequest*>(cls)->params.emplace(
      std::string(key, key_size), value == nullptr ? "" : std::string(value, value_size));
  return MHD_YES;
}

// A chunked body comes with Transfer-Encoding and no length, so either header counts as a body.
bool HasBody(const HttpRequest& head) {
  std::string length = head.Header("Content-Length");
  return (!length.empty() && length != "0") || !head.Header("Transfer-Encoding").empty();
}

// The announced length, or the largest size for a length that is no number.
size_t AnnouncedLength(const HttpRequest& head) {
  std::string text = head.Header("Content-Length");
  size_t length = 0;
  // A chunked body ends up here as 0 and passes the first check; Request then bounds it piece by
  // piece.
  if (text.empty()) return 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  // The whole text must be digits that fit: "12x" or an overflowing number gives SIZE_MAX, which
  // exceeds any smaller limit.
  return error == std::errc() && end == text.data() + text.size() ? length : SIZE_MAX;
}

}  // namespace

// Returns the first match; a missing header and an empty one look the same to the caller.
std::string HttpRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualsIgnoreAsciiCase(key, name)) return value;
  }
  return "";
}

std::string HttpRequest::Param(const std::string& name) const {
  auto found = params.find(name);
  return found == params.end() ? "" : found->second;
}

// Replaces the value of a header already there in any letter case, keeping its old spelling, so
// that repeated calls do not send the field twice.
void HttpResponse::SetHeader(std::string name, std::string value) {
  for (auto& header : headers) {
    if (EqualsIgnoreAsciiCase(header.first, name)) {
      header.second = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

void HttpResponse::SetContent(std::string content, const std::string& type) {
  body = std::move(content);
  SetHeader("Content-Type", type);
}

// The library and the watchdog hold a plain pointer to this object, so it must stay in place until
// Stop has returned.
class HttpServer::Impl {
 public:
  Impl(HttpHandler* handler, Clock* clock, HttpLimits limits)
      : handler_(handler), clock_(clock), limits_(limits) {}

  // Returns the listener's port, or -1 with *error filled in. An empty cert means plain HTTP.
  int Start(const std::string& host, int port, const std::string& cert, const std::string& key,
            std::string* error);
  void Stop();

 private:
  static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url,
                              const char* method, const char* version, const char* upload_data,
                              size_t* upload_data_size, void** request_context);
  static void OnCompleted(void* cls, MHD_Connection* connection, void** request_context,
                          MHD_RequestTerminationCode code);
  static void OnConnection(void* cls, MHD_Connection* connection, void** socket_context,
                           MHD_ConnectionNotificationCode code);

  MHD_Result Request(MHD_Connection* connection, const char* url, const char* method,
                     const char* upload_data, size_t* upload_data_size, Exchange** exchange);
  MHD_Result Answer(MHD_Connection* connection, Exchange* exchange);
  void CutSlowHeads();

  // The handler and the clock are not owned; connection threads and the watchdog use them until
  // Stop has ended both.
  HttpHandler* handler_;
  Clock* clock_;
  HttpLimits limits_;
  // Set while the server runs; Stop takes null to mean there is nothing to stop.
  MHD_Daemon* daemon_ = nullptr;
  // Guards stopping_ and sockets_.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  // The entries are created and deleted in OnConnection.
  std::set<Socket*> sockets_;
  std::thread watchdog_;
};

int HttpServer::Impl::Start(const std::string& host, int port, const std::string& cert,
                            const std::string& key, std::string* error) {
  ListenSocket listener = ListenTcp(host, port);
  if (listener.fd < 0) {
    *error = listener.error;
    return -1;
  }
  bool tls = !cert.empty();
  if (tls && MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
    *error = "this libmicrohttpd has no TLS";
    return -1;
  }
  MHD_OptionItem options[] = {
      {MHD_OPTION_LISTEN_SOCKET, listener.fd, nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, limits_.max_connections, nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.max_connections_per_address, nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, limits_.idle_timeout_s, nullptr},
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(limits_.connection_memory),
       nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&OnCompleted), this},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&OnConnection), this},
      // Without TLS the list ends here.
      {tls ? MHD_OPTION_HTTPS_MEM_KEY : MHD_OPTION_END, 0, const_cast<char*>(key.c_str())},
      {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(cert.c_str())},
      {MHD_OPTION_END, 0, nullptr},
  };
  // With a thread per connection a slow handler holds up just its own client, but BodyLimit and
  // Handle can run on several threads at once.
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_POLL;
  if (tls) flags |= MHD_USE_TLS;
  // Callbacks may come in before this call returns, so whatever they use must be ready by now;
  // none of them reads daemon_.
  daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &OnRequest, this, MHD_OPTION_ARRAY,
                             options, MHD_OPTION_END);
  if (daemon_ == nullptr) {
    *error = tls ? "the certificate or key cannot be used" : "the server did not start";
    CloseSocket(listener.fd);
    return -1;
  }
  watchdog_ = std::thread([this] { CutSlowHeads(); });
  return listener.port;
}

void HttpServer::Impl::Stop() {
  // Makes a second Stop, or one without a successful Start, do nothing, so the destructor can
  // follow an explicit Stop.
  if (daemon_ == nullptr) return;
  {
    // Setting the flag under the lock keeps the watchdog from missing the wake-up between its test
    // and its wait.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  watchdog_.join();
  // Closing the remaining connections runs OnConnection, which takes mutex_, so the lock must not
  // be held here.
  MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
}

void HttpServer::Impl::CutSlowHeads() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The wait gives up mutex_ between passes. A pass every 100 ms means a cut can come about that
  // much after the deadline.
  while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; })) {
    int64_t now = clock_->Read().monotonic_ms;
    for (Socket* socket : sockets_) {
      // The socket's close waits for mutex_ (OnConnection), so the descriptor
      // is still this connection's.
      if (socket->in_head && !socket->cut &&
          now - socket->head_started_ms >= limits_.head_deadline_ms) {
        ShutDownSocket(socket->fd);
        // Keeps later passes from shutting the same socket down again while its connection winds
        // up.
        socket->cut = true;
      }
    }
  }
}

void HttpServer::Impl::OnConnection(void* cls, MHD_Connection* connection, void** socket_context,
                                    MHD_ConnectionNotificationCode code) {
  auto* self = static_cast<Impl*>(cls);
  std::lock_guard<std::mutex> lock(self->mutex_);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    // The library keeps this pointer as the socket context and hands it back when the connection
    // closes; the other callbacks fetch it through MHD_CONNECTION_INFO_SOCKET_CONTEXT.
    auto* socket = new Socket;
    socket->fd = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD)->connect_fd;
    socket->head_started_ms = self->clock_->Read().monotonic_ms;
    self->sockets_.insert(socket);
    *socket_context = socket;
  } else {
    auto* socket = static_cast<Socket*>(*socket_context);
    // Leaves the set before it is deleted, under the same lock, so the watchdog does not meet a
    // freed Socket.
    self->sockets_.erase(socket);
    delete socket;
    *socket_context = nullptr;
  }
}

void HttpServer::Impl::OnCompleted(void* cls, MHD_Connection* connection, void** request_context,
                                   MHD_RequestTerminationCode) {
  auto* self = static_cast<Impl*>(cls);
  // Runs for aborted requests too, so the Exchange is freed either way. The cleared slot makes the
  // next request on the connection start with a new one.
  delete static_cast<Exchange*>(*request_context);
  *request_context = nullptr;
  // The next request on a kept connection has the same deadline for its head.
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  if (info != nullptr && info->socket_context != nullptr) {
    auto* socket = static_cast<Socket*>(info->socket_context);
    // The new start time must be stored before in_head. The other way round, the watchdog could
    // pair the flag with the previous request's start and cut a connection that has just become
    // free.
    socket->head_started_ms = self->clock_->Read().monotonic_ms;
    socket->in_head = true;
  }
}

MHD_Result HttpServer::Impl::OnRequest(void* cls, MHD_Connection* connection, const char* url,
                                       const char* method, const char*, const char* upload_data,
                                       size_t* upload_data_size, void** request_context) {
  return static_cast<Impl*>(cls)->Request(connection, url, method, upload_data, upload_data_size,
                                          reinterpret_cast<Exchange**>(request_context));
}

MHD_Result HttpServer::Impl::Request(MHD_Connection* connection, const char* url,
                                     const char* method, const char* upload_data,
                                     size_t* upload_data_size, Exchange** exchange_slot) {
  Exchange* exchange = *exchange_slot;
  // The slot is empty on the first call for a request, when the head is complete and no body has
  // been handed over yet.
  if (exchange == nullptr) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info != nullptr && info->socket_context != nullptr) {
      // Ends the head deadline; from here on a slow body is subject to the library's idle timeout
      // instead.
      static_cast<Socket*>(info->socket_context)->in_head = false;
    }
    exchange = *exchange_slot = new Exchange;
    HttpRequest& request = exchange->request;
    request.method = method;
    request.path = url;
    info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info != nullptr) request.client_address = SocketAddressText(info->client_addr);
    MHD_get_connection_values_n(connection, MHD_HEADER_KIND, &AddHeader, &request);
    // Answered right here, so neither BodyLimit nor Handle sees such a request.
    if (request.headers.size() > limits_.max_headers) {
      HttpResponse response;
      response.status = 431;
      response.SetContent("too many header fields\n", "text/plain; charset=utf-8");
      MHD_Response* reply = MHD_create_response_from_buffer(
          response.body.size(), response.body.data(), MHD_RESPMEM_MUST_COPY);
      MHD_Result queued = MHD_queue_response(connection, response.status, reply);
      MHD_destroy_response(reply);
      exchange->answered = true;
      return queued;
    }
    MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, &AddArgument, &request);
    exchange->limit = handler_->BodyLimit(request);
    // Refuses before any of the body is taken: with a limit of 1,000, an announced length of 1,001
    // goes straight to the handler with body_refused set and an empty body.
    if (HasBody(request) && (exchange->limit == 0 || AnnouncedLength(request) > exchange->limit)) {
      request.body_refused = true;
      return Answer(connection, exchange);
    }
    // Returning without a queued reply tells the library to go on and deliver the body.
    return MHD_YES;
  }
  HttpRequest& request = exchange->request;
  if (*upload_data_size > 0) {
    // Saved first, because zeroing *upload_data_size is how the library learns that the whole
    // piece was consumed.
    size_t size = *upload_data_size;
    *upload_data_size = 0;
    if (exchange->answered) return MHD_YES;
    // The stored body stays within the limit, so the subtraction cannot wrap, as adding the sizes
    // could. With a limit of 1,000 and 900 bytes stored, a piece of 101 is refused.
    if (size > exchange->limit - request.body.size()) {
      request.body.clear();
      request.body.shrink_to_fit();
      request.body_refused = true;
      // A server that cannot answer in the middle of a body ends the connection.
      return Answer(connection, exchange) == MHD_YES ? MHD_YES : MHD_NO;
    }
    request.body.append(upload_data, size);
    return MHD_YES;
  }
  if (exchange->answered) return MHD_YES;
  // Compares just the start of the value, so a trailing "; charset=utf-8" is accepted.
  if (request.method == "POST" &&
      request.Header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
    AddFormFields(request.body, &request.params);
  }
  return Answer(connection, exchange);
}

// Runs the handler on the connection's thread and queues its reply. Request comes here at most
// once per request, with the full body or with body_refused set.
MHD_Result HttpServer::Impl::Answer(MHD_Connection* connection, Exchange* exchange) {
  HttpResponse response;
  handler_->Handle(exchange->request, response);
  // The library must copy the body, since response is gone when this method returns, possibly
  // before the reply is sent.
  MHD_Response* reply = MHD_create_response_from_buffer(response.body.size(), response.body.data(),
                                                        MHD_RESPMEM_MUST_COPY);
  for (const auto& [name, value] : response.headers) {
    MHD_add_response_header(reply, name.c_str(), value.c_str());
  }
  MHD_Result queued = MHD_queue_response(connection, response.status, reply);
  // Gives up this method's reference; a queued reply lives on until the library has sent it.
  MHD_destroy_response(reply);
  exchange->answered = true;
  return queued;
}

HttpServer::HttpServer(HttpHandler* handler, Clock* clock, HttpLimits limits)
    : impl_(std::make_unique<Impl>(handler, clock, limits)) {}

// The threads must end before impl_ is destroyed, as they work on it.
HttpServer::~HttpServer() { Stop(); }

int HttpServer::Start(const std::string& host, int port, const std::string& tls_cert_pem,
                      const std::string& tls_key_pem, std::string* error) {
  return impl_->Start(host, port, tls_cert_pem, tls_key_pem, error);
}

void HttpServer::Stop() { impl_->Stop(); }

}  // namespace vx
