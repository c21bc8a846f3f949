/*
 * Pings an IPv4 host and reports the result as a numeric echo status that EchoStatusText puts into
 * words. The constructor opens one socket, which Send uses for each request and the destructor
 * closes. Send resolves the host, sends a numbered request, then reads messages until one matches
 * or time runs out. Calls on one object must not overlap, since each would read and drop the
 * other's replies.
 */
#include "platform/icmp_echo.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {
namespace {

// With the 8 byte ICMP header this makes a 64 byte message.
constexpr size_t kPayloadSize = 56;
constexpr uint32_t kTimedOut = 11010;
constexpr uint32_t kGeneralFailure = 11050;

// The monotonic clock does not jump when the system time is set, so deadlines and round trips stay
// right.
int64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// The Internet checksum: adds the data as big-endian 16-bit words, folds the carries back in and
// inverts the sum. The fold is a loop because it can carry again: 0x1FFFF gives 0x10000, which
// then gives 1. An odd last byte counts as the high half of a word.
uint16_t Checksum(const unsigned char* data, size_t size) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
  if (size % 2) sum += static_cast<uint32_t>(data[size - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return htons(static_cast<uint16_t>(~sum));
}

// The echo interface's status code of an ICMP error message.
uint32_t ErrorStatus(uint8_t type, uint8_t code) {
  switch (type) {
    case ICMP_DEST_UNREACH:
      switch (code) {
        case ICMP_NET_UNREACH:
          return 11002;
        case ICMP_HOST_UNREACH:
          return 11003;
        case ICMP_PROT_UNREACH:
          return 11004;
        case ICMP_PORT_UNREACH:
          return 11005;
        case ICMP_FRAG_NEEDED:
          return 11009;
        // Other codes, such as a host that is administratively prohibited, count as host
        // unreachable.
        default:
          return 11003;
      }
    case ICMP_TIME_EXCEEDED:
      return code == ICMP_EXC_FRAGTIME ? 11014 : 11013;
    case ICMP_PARAMETERPROB:
      return 11015;
    case ICMP_SOURCE_QUENCH:
      return 11016;
    default:
      return kGeneralFailure;
  }
}

bool Resolve(const std::string& host, in_addr* address) {
  // A dotted address needs no name lookup. For a name, the first IPv4 address found is the one
  // used.
  if (inet_pton(AF_INET, host.c_str(), address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
  *address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

}  // namespace

// Keep these numbers in step with ErrorStatus and the constants above. A number not listed is
// still shown, so 11030 gives "ICMP error #11030".
std::string EchoStatusText(uint32_t status) {
  switch (status) {
    case 0:
      return "No error";
    case 11001:
      return "Buffer too small";
    case 11002:
      return "Destination network unreachable";
    case 11003:
      return "Destination host unreachable";
    case 11004:
      return "Destination protocol unreachable";
    case 11005:
      return "Destination port unreachable";
    case 11006:
      return "No resources";
    case 11007:
      return "Bad option";
    case 11008:
      return "Hardware error";
    case 11009:
      return "Packet too big";
    case 11010:
      return "Request timed out";
    case 11011:
      return "Bad request";
    case 11012:
      return "Bad route";
    case 11013:
      return "TTL expired in transit";
    case 11014:
      return "TTL expired in reassembly";
    case 11015:
      return "Parameter problem";
    case 11016:
      return "Source quench";
    case 11017:
      return "Option too big";
    case 11018:
      return "Bad Destination";
    case 11019:
      return "Address deleted";
    case 11020:
      return "Spec MTU change";
    case 11021:
      return "MTU change";
    case 11050:
      return "General failure";
    case 11255:
      return "Pending";
    default:
      return "ICMP error #" + std::to_string(status);
  }
}

// The datagram socket is tried first because it does not need raw socket rights. raw_ records
// which kind was opened, since Send has to read the two differently.
IcmpEchoSender::IcmpEchoSender() {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (fd_ < 0) {
    fd_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    raw_ = fd_ >= 0;
  }
  // When both attempts fail, this is the reason for the second, the raw socket.
  if (fd_ < 0) open_errno_ = errno;
}

IcmpEchoSender::~IcmpEchoSender() {
  if (fd_ >= 0) close(fd_);
}

Status IcmpEchoSender::status() const {
  if (fd_ >= 0) return Status();
  return PosixError("no ICMP echo socket", open_errno_);
}

EchoOutcome IcmpEchoSender::Send(const std::string& host, int timeout_ms) {
  EchoOutcome outcome;
  in_addr address{};
  // A missing socket also returns with resolved not set here, so status() is what tells it from an
  // unknown host.
  if (fd_ < 0 || !Resolve(host, &address)) return outcome;
  outcome.resolved = true;
  char dotted[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &address, dotted, sizeof dotted);
  outcome.address = dotted;

  uint16_t id = static_cast<uint16_t>(getpid());
  // A new number for each request keeps a late answer to an earlier one from being taken for this
  // one.
  uint16_t sequence = ++sequence_;
  unsigned char request[sizeof(icmphdr) + kPayloadSize] = {};
  icmphdr* header = reinterpret_cast<icmphdr*>(request);
  header->type = ICMP_ECHO;
  header->un.echo.id = htons(id);
  header->un.echo.sequence = htons(sequence);
  for (size_t i = 0; i < kPayloadSize; ++i)
    request[sizeof(icmphdr) + i] = static_cast<unsigned char>('a' + i % 26);
  // Must come last: it covers the header and payload, and its own field has to be zero while
  // summing.
  header->checksum = Checksum(request, sizeof request);

  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_addr = address;
  int64_t start = MonotonicMs();
  if (sendto(fd_, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&target), sizeof target) <
      0) {
    outcome.status = kGeneralFailure;
    return outcome;
  }
  // Holds from here on unless a matching message replaces it, so running out of time needs no
  // further step.
  outcome.status = kTimedOut;
  for (;;) {
    // Counted from the send, so unrelated messages do not extend the wait: with a timeout of 1000,
    // a stray one at 300 ms leaves 700. Zero or less returns right after sending.
    int64_t left = start + (timeout_ms > 0 ? timeout_ms : 0) - MonotonicMs();
    if (left <= 0) return outcome;
    pollfd wait{fd_, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return outcome;
    unsigned char reply[1500];
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    ssize_t got =
        recvfrom(fd_, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &from_size);
    if (got <= 0) continue;
    size_t offset = 0;
    if (raw_) {
      // A raw socket sees every ICMP message with its IP header.
      offset = static_cast<size_t>(reinterpret_cast<iphdr*>(reply)->ihl) * 4;
    }
    // Too short to hold an ICMP header, so its fields must not be read.
    if (static_cast<size_t>(got) < offset + sizeof(icmphdr)) continue;
    const icmphdr* answer = reinterpret_cast<const icmphdr*>(reply + offset);
    if (answer->type == ICMP_ECHOREPLY) {
      // A datagram socket's id is the kernel's; only the sequence tells ours apart.
      bool ours = ntohs(answer->un.echo.sequence) == sequence &&
                  (!raw_ || ntohs(answer->un.echo.id) == id) &&
                  from.sin_addr.s_addr == address.s_addr;
      if (!ours) continue;
      outcome.replies = 1;
      outcome.status = 0;
      // On a raw socket, 84 bytes received less a 20 byte IP header and the 8 byte ICMP header
      // give 56.
      outcome.data_size = static_cast<int>(static_cast<size_t>(got) - offset - sizeof(icmphdr));
      outcome.round_trip_ms = MonotonicMs() - start;
      return outcome;
    }
    // Echo requests are left out because a raw socket also sees those arriving at this machine,
    // including our own when it pings itself.
    if (raw_ && answer->type != ICMP_ECHO) {
      // An error message quotes the IP header and the first bytes of our request.
      size_t quoted = offset + sizeof(icmphdr);
      if (static_cast<size_t>(got) < quoted + sizeof(iphdr)) continue;
      size_t inner =
          quoted + static_cast<size_t>(reinterpret_cast<iphdr*>(reply + quoted)->ihl) * 4;
      if (static_cast<size_t>(got) < inner + sizeof(icmphdr)) continue;
      const icmphdr* original = reinterpret_cast<const icmphdr*>(reply + inner);
      // An error may come from a router on the way, so the quoted id and sequence are compared,
      // not the sender's address.
      if (ntohs(original->un.echo.id) != id || ntohs(original->un.echo.sequence) != sequence) {
        continue;
      }
      outcome.status = ErrorStatus(answer->type, answer->code);
      return outcome;
    }
  }
}

}  // namespace vx
