#ifndef VANTORIX_PLATFORM_ICMP_ECHO_H_
#define VANTORIX_PLATFORM_ICMP_ECHO_H_

#include <cstdint>
#include <string>

#include "platform/status.h"

namespace vx {

// What one echo request gave, in the terms of the Windows echo interface the
// network job was written for.
struct EchoOutcome {
  // False when the host name did not resolve: no request was sent.
  bool resolved = false;
  // 1 for an answered request, else 0.
  int replies = 0;
  // The host's dotted IPv4 address.
  std::string address;
  // Data bytes of the reply and the time from request to reply.
  int data_size = 0;
  int64_t round_trip_ms = 0;
  // 0 for a reply; otherwise 11010 "Request timed out" or the code of the ICMP
  // error that came back (11002 network unreachable, 11003 host unreachable,
  // 11013 TTL expired, ...).
  uint32_t status = 0;
};

// The status text of an echo request's status code ("Request timed out" for
// 11010; "ICMP error #" and the code for one without a text).
std::string EchoStatusText(uint32_t status);

// Sends ICMP echo requests with a 56-byte payload. An interface so that tests
// can play hosts that do not answer or answer with an error without sending
// anything beyond the loopback address.
class EchoSender {
 public:
  virtual ~EchoSender() = default;
  virtual EchoOutcome Send(const std::string& host, int timeout_ms) = 0;
};

// The system's ICMP echo: a datagram ping socket where the system allows one,
// else a raw socket (root).
class IcmpEchoSender : public EchoSender {
 public:
  IcmpEchoSender();
  ~IcmpEchoSender() override;
  IcmpEchoSender(const IcmpEchoSender&) = delete;
  IcmpEchoSender& operator=(const IcmpEchoSender&) = delete;

  // A failure, with the reason, when no echo socket could be opened.
  Status status() const;
  EchoOutcome Send(const std::string& host, int timeout_ms) override;

 private:
  int fd_ = -1;
  bool raw_ = false;
  int open_errno_ = 0;
  uint16_t sequence_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_ICMP_ECHO_H_
