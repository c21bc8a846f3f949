#ifndef VANTORIX_INSTALLER_RESOURCES_H_
#define VANTORIX_INSTALLER_RESOURCES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The stub's resources (its four texts and its payload) live in a block
// appended to its executable file, so a build for another product changes only
// that block, never the compiled code. The loader ignores bytes past the ELF
// segments, and the stub finds the block from a fixed-size trailer at the very
// end of the file:
//
//   block:   repeated { u32 type, u32 id, u64 length, length bytes }
//   trailer: u64 block offset (= size of the code part), u64 block length,
//            8-byte magic "VXPKRES1"
//
// Integers are little-endian. Types follow the Windows resource types: 6 is a
// text (ids 1 to 4), 10 is raw data (id 1 is the payload). Other resources are
// skipped; a resource named twice makes the block damaged.

inline constexpr int kTextCount = 4;
inline constexpr uint32_t kResourceTypeText = 6;
inline constexpr uint32_t kResourceTypeData = 10;
inline constexpr uint32_t kPayloadId = 1;

// Views into an image of the executable.
struct ResourceView {
  std::array<std::optional<std::string_view>, kTextCount> texts;  // index = id - 1
  std::optional<std::span<const uint8_t>> payload;

  // The text with this id (1 to 4), empty when absent, as a missing string
  // resource loads.
  std::string_view Text(int id) const;
};

enum class ResourceState { kNone, kPresent, kDamaged };

// Finds and parses the resource block of `image`. kNone: no trailer (a bare
// stub); kDamaged: a trailer whose block does not fit the image or cannot be
// parsed. `code_size`, when given, receives the size of the part before the
// block (the whole image for kNone).
ResourceState ReadResources(std::span<const uint8_t> image, ResourceView* view,
                            size_t* code_size = nullptr);

// Returns `code` followed by a resource block holding `texts` and, when given,
// `payload`.
std::vector<uint8_t> AppendResources(std::span<const uint8_t> code,
                                     const std::array<std::string, kTextCount>& texts,
                                     std::optional<std::span<const uint8_t>> payload);

// A read-only mapping of a whole file; empty files map to an empty span.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Returns 0 or the errno of the failing call.
  int Open(const std::string& path);
  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vx

#endif  // VANTORIX_INSTALLER_RESOURCES_H_
