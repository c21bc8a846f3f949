/*
 * Reads and writes the byte layout of the payload. ParsePayload() walks the entries with one
 * position that never passes the end, checking each length before it uses it and each name with
 * IsSafeEntryName(). PayloadWriter appends the same fields in the same order, so a change to one
 * side needs the same change to the other. Entry data is not copied: the parsed entries are usable
 * only while the payload's bytes live.
 */
#include "installer/payload.h"

#include <cstring>

namespace vx {
namespace {

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void AppendU32(std::vector<uint8_t>* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Size, time and flag: 4 + 4 + 1 bytes.
constexpr size_t kEntryHeaderSize = 9;
constexpr size_t kMaxNameLength = 255;

}  // namespace

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength) return false;
  if (name == "." || name == "..") return false;
  return name.find_first_of("/\\") == std::string_view::npos;
}

PayloadError ParsePayload(std::span<const uint8_t> payload, std::vector<PayloadEntry>* entries) {
  entries->clear();
  size_t pos = 0;
  const size_t end = payload.size();
  for (;;) {
    if (end - pos < 4) return PayloadError::kTruncated;
    const uint32_t size = ReadU32(payload.data() + pos);
    // Tested before the full header is required, because the end marker is only 4 bytes and may be
    // the last thing in the payload.
    if (size == 0) return PayloadError::kNone;
    if (end - pos < kEntryHeaderSize) return PayloadError::kTruncated;
    PayloadEntry entry;
    entry.time = static_cast<int32_t>(ReadU32(payload.data() + pos + 4));
    entry.compressed = payload[pos + 8] != 0;
    pos += kEntryHeaderSize;
    const void* nul = std::memchr(payload.data() + pos, 0, end - pos);
    if (nul == nullptr) return PayloadError::kTruncated;
    const size_t name_length = static_cast<const uint8_t*>(nul) - (payload.data() + pos);
    entry.name.assign(reinterpret_cast<const char*>(payload.data() + pos), name_length);
    if (!IsSafeEntryName(entry.name)) return PayloadError::kBadName;
    pos += name_length + 1;
    // Comparing with what is left, rather than adding `size` to `pos`, cannot overflow even for a
    // size near 2^32.
    if (end - pos < size) return PayloadError::kSizePastEnd;
    entry.data = payload.subspan(pos, size);
    pos += size;
    entries->push_back(std::move(entry));
  }
}

void PayloadWriter::Add(std::string_view name, int32_t time, bool compressed,
                        std::span<const uint8_t> data) {
  AppendU32(&bytes_, static_cast<uint32_t>(data.size()));
  AppendU32(&bytes_, static_cast<uint32_t>(time));
  bytes_.push_back(compressed ? 1 : 0);
  bytes_.insert(bytes_.end(), name.begin(), name.end());
  bytes_.push_back(0);
  bytes_.insert(bytes_.end(), data.begin(), data.end());
}

// Moves the bytes out, so a writer is good for one payload.
std::vector<uint8_t> PayloadWriter::Finish() {
  AppendU32(&bytes_, 0);
  return std::move(bytes_);
}

}  // namespace vx
