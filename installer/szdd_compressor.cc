#include "installer/szdd_compressor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vx {
namespace {

constexpr int kWindowSize = 4096;
constexpr int kWindowMask = kWindowSize - 1;
constexpr int kFirstWritePosition = kWindowSize - 16;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 18;
// A distance of 4096 would address the byte about to be overwritten; not every
// expander reads it before writing, so matches stay one byte closer.
constexpr int kMaxDistance = kWindowSize - 1;
// The window starts out as spaces. Putting a few of them in front of the input
// lets a leading run of spaces be coded as a match.
constexpr int kSpacePrefix = kMaxMatch;
constexpr int kHashBits = 15;
constexpr int kChainLimit = 256;

struct Match {
  int length = 0;
  int position = 0;  // index into the prefixed buffer
};

class MatchFinder {
 public:
  explicit MatchFinder(std::span<const uint8_t> buffer) : buffer_(buffer) {
    // All bits set is -1 ("no position") in every slot.
    std::memset(head_.data(), 0xFF, sizeof head_);
    std::memset(prev_.data(), 0xFF, sizeof prev_);
  }

  // Makes every position before `position` findable.
  void InsertUpTo(int position) {
    const int last_hashable = static_cast<int>(buffer_.size()) - kMinMatch;
    for (; next_insert_ < position; ++next_insert_) {
      if (next_insert_ > last_hashable) continue;
      const uint32_t hash = Hash(next_insert_);
      prev_[next_insert_ & kWindowMask] = head_[hash];
      head_[hash] = next_insert_;
    }
  }

  Match Find(int position) const {
    Match best;
    const int limit = std::min(kMaxMatch, static_cast<int>(buffer_.size()) - position);
    if (limit < kMinMatch) return best;
    const uint8_t* current = buffer_.data() + position;
    int candidate = head_[Hash(position)];
    for (int chain = 0;
         candidate >= 0 && position - candidate <= kMaxDistance && chain < kChainLimit; ++chain) {
      const uint8_t* earlier = buffer_.data() + candidate;
      if (earlier[best.length] == current[best.length] || best.length == 0) {
        int length = 0;
        while (length < limit && earlier[length] == current[length]) ++length;
        if (length > best.length) {
          best = {length, candidate};
          if (length == limit) break;
        }
      }
      const int next = prev_[candidate & kWindowMask];
      if (next >= candidate) break;
      candidate = next;
    }
    if (best.length < kMinMatch) best.length = 0;
    return best;
  }

 private:
  uint32_t Hash(int position) const {
    const uint8_t* p = buffer_.data() + position;
    return ((uint32_t{p[0]} << 10) ^ (uint32_t{p[1]} << 5) ^ p[2]) & ((1u << kHashBits) - 1);
  }

  std::span<const uint8_t> buffer_;
  std::array<int, 1 << kHashBits> head_;
  std::array<int, kWindowSize> prev_;
  int next_insert_ = 0;
};

// Collects up to eight items behind their flag byte (bit set = literal).
class GroupWriter {
 public:
  explicit GroupWriter(std::vector<uint8_t>* out) : out_(out) {}

  void Literal(uint8_t byte) {
    flags_ |= static_cast<uint8_t>(1u << count_);
    items_[length_++] = byte;
    Advance();
  }

  void Reference(int window_position, int match_length) {
    items_[length_++] = static_cast<uint8_t>(window_position & 0xFF);
    items_[length_++] =
        static_cast<uint8_t>(((window_position >> 4) & 0xF0) | (match_length - kMinMatch));
    Advance();
  }

  void Flush() {
    if (count_ == 0) return;
    out_->push_back(flags_);
    out_->insert(out_->end(), items_.begin(), items_.begin() + length_);
    flags_ = 0;
    count_ = 0;
    length_ = 0;
  }

 private:
  void Advance() {
    if (++count_ == 8) Flush();
  }

  std::vector<uint8_t>* out_;
  uint8_t flags_ = 0;
  int count_ = 0;
  int length_ = 0;
  std::array<uint8_t, 16> items_{};
};

}  // namespace

uint8_t SzddMissingChar(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return 0;
  return static_cast<uint8_t>(name.back());
}

std::vector<uint8_t> SzddCompress(std::span<const uint8_t> input, uint8_t missing_char) {
  std::vector<uint8_t> out = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', missing_char};
  const auto length = static_cast<uint32_t>(input.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
  out.reserve(out.size() + input.size() + input.size() / 8 + 16);

  std::vector<uint8_t> buffer(kSpacePrefix + input.size(), ' ');
  if (!input.empty()) std::memcpy(buffer.data() + kSpacePrefix, input.data(), input.size());
  const int end = static_cast<int>(buffer.size());

  MatchFinder finder(buffer);
  GroupWriter writer(&out);
  // Window position of the buffer index: index kSpacePrefix is written first.
  auto window_position = [](int index) {
    return (kFirstWritePosition + index - kSpacePrefix) & kWindowMask;
  };

  int position = kSpacePrefix;
  while (position < end) {
    finder.InsertUpTo(position);
    Match match = finder.Find(position);
    // One step of lazy matching: a longer match one byte later is worth a literal.
    while (match.length > 0 && match.length < kMaxMatch && position + 1 < end) {
      finder.InsertUpTo(position + 1);
      const Match next = finder.Find(position + 1);
      if (next.length <= match.length) break;
      writer.Literal(buffer[position]);
      ++position;
      match = next;
    }
    if (match.length > 0) {
      writer.Reference(window_position(match.position), match.length);
      position += match.length;
    } else {
      writer.Literal(buffer[position]);
      ++position;
    }
  }
  writer.Flush();
  return out;
}

}  // namespace vx
