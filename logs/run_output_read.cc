/*
 * Returns a slice of a growing file together with the file's length, so a caller can poll with the
 * returned next offset.
 */
#include "logs/run_output_read.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/file_handle.h"

namespace vx {
namespace {

// The bytes [offset, offset + limit) of `path`; `size` is set to its whole length.
std::string ReadRange(const std::string& path, int64_t offset, int64_t limit, int64_t* size) {
  *size = 0;
  std::optional<FileHandle> file = FileHandle::OpenForReading(path);
  if (!file) return "";
  std::string data;
  std::vector<char> buffer(64 * 1024);
  int64_t at = 0;
  for (;;) {
    int64_t got = file->Read(buffer.data(), buffer.size());
    if (got <= 0) break;
    // The file is read from its start. With offset 100,000, the first 65,536 bytes are skipped
    // whole, then 34,464 of the next block; later blocks skip none.
    int64_t skip = std::clamp<int64_t>(offset - at, 0, got);
    int64_t take = std::min(got - skip, limit - static_cast<int64_t>(data.size()));
    // Once the limit is reached take is 0, yet reading goes on because size needs the whole
    // length.
    if (take > 0) data.append(buffer.data() + skip, static_cast<size_t>(take));
    at += got;
    if (got < static_cast<int64_t>(buffer.size())) break;
  }
  *size = at;
  return data;
}

}  // namespace

RunOutputPiece ReadRunOutput(const std::string& path, int64_t offset, int64_t limit) {
  RunOutputPiece piece;
  piece.data = ReadRange(path, offset, limit, &piece.size);
  // A size equal to the offset is no restart, just nothing new yet.
  if (piece.size < offset) {
    piece.restarted = true;
    offset = 0;
    piece.data = ReadRange(path, 0, limit, &piece.size);
  }
  piece.next = offset + static_cast<int64_t>(piece.data.size());
  return piece;
}

}  // namespace vx
