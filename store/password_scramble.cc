/*
 * Hides and recovers password bytes with a running 16-bit key. Both directions feed the stored
 * byte, not the plain one, to NextKey, which keeps them on the same key sequence.
 */
#include "store/password_scramble.h"

namespace vx {
namespace {

uint16_t NextKey(uint16_t running, uint8_t stored_byte, const ScrambleKey& key) {
  // Unsigned 32-bit arithmetic: the product of two 16-bit values overflows int.
  uint32_t next = (uint32_t{running} + stored_byte) * key.multiplier + key.addend;
  // The cast is the modulo 65536; a product that wraps past 32 bits still has the right low 16.
  return static_cast<uint16_t>(next);
}

}  // namespace

std::string UnscrambleStoredPassword(std::string_view stored, bool ini_mode,
                                     const ScrambleKey& key) {
  if (ini_mode) return std::string(stored);
  std::string plain(stored.size(), '\0');
  uint16_t running = key.initial;
  for (size_t i = 0; i < stored.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(stored[i]);
    plain[i] = static_cast<char>(c ^ (running >> 8));
    running = NextKey(running, c, key);
  }
  return plain;
}

std::string ScrambleForStore(std::string_view plain, const ScrambleKey& key) {
  std::string stored(plain.size(), '\0');
  uint16_t running = key.initial;
  for (size_t i = 0; i < plain.size(); ++i) {
    // With the default key 'S' gives 0x53 XOR 0x5A = 0x09, and the next running key is 0x4E20.
    uint8_t c = static_cast<uint8_t>(static_cast<uint8_t>(plain[i]) ^ (running >> 8));
    stored[i] = static_cast<char>(c);
    running = NextKey(running, c, key);
  }
  return stored;
}

}  // namespace vx
