/*
 * Writes and reads a block of typed resources placed behind executable code, and maps files into
 * memory so they can be read that way. AppendResources lays down code, resources and trailer in
 * that order; ReadResources goes backwards, checking the trailer at the end before ParseBlock
 * walks the resources from the front. The parsed views point into the image instead of copying it,
 * so the image must outlive the ResourceView.
 */
#include "installer/resources.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {
namespace {

constexpr char kMagic[8] = {'V', 'X', 'P', 'K', 'R', 'E', 'S', '1'};
constexpr size_t kTrailerSize = 24;
constexpr size_t kResourceHeaderSize = 16;

// Starts at the highest byte and shifts it up as lower ones join, so the bytes 2C 01 00 00 give 1
// * 256 + 44 = 300. The caller must make sure that `width` bytes are readable.
uint64_t ReadLe(const uint8_t* p, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

void AppendLe(std::vector<uint8_t>* out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void AppendResource(std::vector<uint8_t>* out, uint32_t type, uint32_t id,
                    std::span<const uint8_t> data) {
  AppendLe(out, type, 4);
  AppendLe(out, id, 4);
  AppendLe(out, data.size(), 8);
  out->insert(out->end(), data.begin(), data.end());
}

// Returns false as soon as a resource does not fit, which can leave `view` partly filled;
// ReadResources clears it in that case. An empty block is valid and yields an empty view.
bool ParseBlock(std::span<const uint8_t> block, ResourceView* view) {
  *view = ResourceView{};
  size_t pos = 0;
  while (pos < block.size()) {
    if (block.size() - pos < kResourceHeaderSize) return false;
    const auto type = static_cast<uint32_t>(ReadLe(block.data() + pos, 4));
    const auto id = static_cast<uint32_t>(ReadLe(block.data() + pos + 4, 4));
    const uint64_t length = ReadLe(block.data() + pos + 8, 8);
    pos += kResourceHeaderSize;
    // Comparing with the bytes left, rather than adding `length` to `pos`, keeps a huge 64-bit
    // length from wrapping round and passing.
    if (length > block.size() - pos) return false;
    const std::span<const uint8_t> data = block.subspan(pos, length);
    pos += length;
    if (type == kResourceTypeText && id >= 1 && id <= kTextCount) {
      // The optional tells an absent text from one stored with length zero, so a second copy is
      // noticed even when the first was empty.
      auto& slot = view->texts[id - 1];
      if (slot) return false;
      slot = std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
    } else if (type == kResourceTypeData && id == kPayloadId) {
      if (view->payload) return false;
      view->payload = data;
    }
  }
  return true;
}

}  // namespace

std::string_view ResourceView::Text(int id) const {
  if (id < 1 || id > kTextCount || !texts[id - 1]) return {};
  return *texts[id - 1];
}

ResourceState ReadResources(std::span<const uint8_t> image, ResourceView* view, size_t* code_size) {
  *view = ResourceView{};
  // Set up front so that kNone and kDamaged both report the whole image; only a block that parses
  // narrows it to the offset.
  if (code_size != nullptr) *code_size = image.size();
  if (image.size() < kTrailerSize) return ResourceState::kNone;
  const uint8_t* trailer = image.data() + image.size() - kTrailerSize;
  if (std::memcmp(trailer + 16, kMagic, sizeof kMagic) != 0) return ResourceState::kNone;
  const uint64_t offset = ReadLe(trailer, 8);
  const uint64_t length = ReadLe(trailer + 8, 8);
  const uint64_t available = image.size() - kTrailerSize;
  // The block must end exactly where the trailer starts. In a 1000-byte image 976 bytes are
  // available, so offset 900 demands length 76. Testing the offset first keeps the subtraction
  // from going below zero.
  if (offset > available || length != available - offset) return ResourceState::kDamaged;
  if (!ParseBlock(image.subspan(offset, length), view)) {
    *view = ResourceView{};
    return ResourceState::kDamaged;
  }
  if (code_size != nullptr) *code_size = offset;
  return ResourceState::kPresent;
}

std::vector<uint8_t> AppendResources(std::span<const uint8_t> code,
                                     const std::array<std::string, kTextCount>& texts,
                                     std::optional<std::span<const uint8_t>> payload) {
  std::vector<uint8_t> out(code.begin(), code.end());
  for (int id = 1; id <= kTextCount; ++id) {
    const std::string& text = texts[id - 1];
    AppendResource(&out, kResourceTypeText, id,
                   {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  }
  if (payload) AppendResource(&out, kResourceTypeData, kPayloadId, *payload);
  // Must be taken before the trailer is appended, or the trailer's own bytes would count as part
  // of the block.
  const uint64_t block_length = out.size() - code.size();
  AppendLe(&out, code.size(), 8);
  AppendLe(&out, block_length, 8);
  out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
  return out;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) munmap(const_cast<uint8_t*>(data_), size_);
}

int MappedFile::Open(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  if (fstat(fd, &info) != 0) {
    const int code = errno;
    close(fd);
    return code;
  }
  int code = 0;
  // mmap refuses a length of zero, so an empty file skips it and keeps the null pointer and size
  // 0, which the destructor leaves alone.
  if (info.st_size > 0) {
    void* data = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      code = errno;
    } else {
      data_ = static_cast<const uint8_t*>(data);
      size_ = static_cast<size_t>(info.st_size);
    }
  }
  // The mapping stays valid after its descriptor is closed. An mmap error is already saved in
  // `code`, so close cannot overwrite it.
  close(fd);
  return code;
}

}  // namespace vx
