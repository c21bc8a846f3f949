/*
 * Creates, finds and removes login sessions in a map guarded by one mutex. Expired entries are
 * dropped at two points: all of them when a session is created, and a single one when it is looked
 * up.
 */
#include "console/session_store.h"

#include <sodium.h>

#include <cstdlib>

namespace vx {
namespace {

std::string RandomHex() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // Two hex digits for each byte and a closing NUL: 32 bytes need 65 characters.
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace

Session SessionStore::Create() {
  // sodium_init may be called repeatedly; it returns 1 when already done, so only a real failure
  // aborts.
  if (sodium_init() < 0) std::abort();
  Session session{RandomHex(), RandomHex(), clock_->Read().monotonic_ms + kLifetimeMs};
  std::lock_guard<std::mutex> lock(mutex_);
  // Expired sessions go whenever a new one comes, so the map stays small.
  int64_t now = clock_->Read().monotonic_ms;
  std::erase_if(sessions_, [now](const auto& entry) { return entry.second.expires_ms <= now; });
  sessions_[session.id] = session;
  return session;
}

std::optional<Session> SessionStore::Find(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = sessions_.find(id);
  if (found == sessions_.end()) return std::nullopt;
  // A session is over at the very millisecond of expires_ms, the same test that Create uses.
  if (found->second.expires_ms <= clock_->Read().monotonic_ms) {
    sessions_.erase(found);
    return std::nullopt;
  }
  return found->second;
}

void SessionStore::Remove(const std::string& id) {
  std::lock_guard<std::mutex> lock(mutex_);
  sessions_.erase(id);
}

bool CsrfTokenMatches(const Session& session, const std::string& token) {
  // The sizes are compared first because sodium_memcmp reads the given length from both buffers.
  return token.size() == session.csrf.size() &&
         sodium_memcmp(token.data(), session.csrf.data(), token.size()) == 0;
}

}  // namespace vx
