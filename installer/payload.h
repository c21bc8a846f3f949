#ifndef VANTORIX_INSTALLER_PAYLOAD_H_
#define VANTORIX_INSTALLER_PAYLOAD_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The installer's payload: a sequence of file entries ended by a 4-byte zero.
// Each entry is, little-endian: u32 size, i32 time (local seconds since 1970,
// 0 or less = keep the write time), u8 compressed flag, the NUL-ended name,
// then `size` data bytes (SZDD when the flag is set, plain bytes otherwise).

// One entry as it lies in the payload; `data` points into the payload.
struct PayloadEntry {
  std::string name;
  int32_t time = 0;
  bool compressed = false;
  std::span<const uint8_t> data;
};

enum class PayloadError {
  kNone,
  kTruncated,    // the payload ends inside an entry header, a name or before the end marker
  kSizePastEnd,  // an entry's size reaches past the end of the payload
  kBadName,      // a name that could land outside the extraction directory
};

// True for a name that names a file directly inside the extraction directory:
// not empty, not "." or "..", no "/" or "\" (the latter is a directory
// separator where payloads are made), at most 255 bytes.
bool IsSafeEntryName(std::string_view name);

// Splits `payload` into its entries up to the end marker; bytes after the end
// marker are ignored. The whole payload is checked before anything is written,
// so a damaged payload is refused as a whole. On failure returns the reason and
// leaves `entries` unspecified.
PayloadError ParsePayload(std::span<const uint8_t> payload, std::vector<PayloadEntry>* entries);

// Builds a payload entry by entry; Finish() adds the end marker.
class PayloadWriter {
 public:
  // REQUIRES: 0 < data.size() < 2^32 (a zero size is the end marker) and
  // the name holds no NUL byte.
  void Add(std::string_view name, int32_t time, bool compressed, std::span<const uint8_t> data);
  std::vector<uint8_t> Finish();

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace vx

#endif  // VANTORIX_INSTALLER_PAYLOAD_H_
