/*
 * Expands an SZDD file by running libmspack over a table of file callbacks built on POSIX calls.
 * ExpandSzddFile opens the source to learn the expanded length, sets that as the write limit, and
 * only then extracts to the target. The callbacks share one ExpandSystem, where they count output
 * and leave the errno that libmspack's own error codes cannot carry. CodeFor and the final checks
 * turn both into a single Status.
 */
#include "installer/szdd_expander.h"

#include <fcntl.h>
#include <mspack.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vx {
namespace {

// libmspack reaches files only through this table, which lets us choose the
// open flags and count (and cap) what it writes.
struct ExpandSystem {
  // Must stay the first member: libmspack hands back a pointer to it, and Open casts that pointer
  // to the whole ExpandSystem. PosixFile relies on the same arrangement for its own `base`.
  mspack_system base;
  mode_t create_mode = 0;
  uint64_t write_limit = 0;
  // Counts bytes accepted by Write, including those still waiting in `pending`.
  uint64_t written = 0;
  int last_errno = 0;
};

// libmspack's LZSS writes its output one byte per call, so writes are
// gathered here and reach the file in large pieces.
struct PosixFile {
  mspack_file base;
  ExpandSystem* system;
  int fd;
  std::vector<char> pending;
};

constexpr size_t kWriteBufferSize = 64 * 1024;

// write may take only part of the data, so the loop moves on by what was taken and repeats a call
// that a signal interrupted.
bool WriteAll(int fd, const char* data, size_t size, int* error) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Flush(PosixFile* file) {
  const bool ok =
      WriteAll(file->fd, file->pending.data(), file->pending.size(), &file->system->last_errno);
  // Cleared on failure as well, so that the Flush in Close does not send the same bytes a second
  // time.
  file->pending.clear();
  return ok;
}

mspack_file* Open(mspack_system* self, const char* filename, int mode) {
  auto* system = reinterpret_cast<ExpandSystem*>(self);
  int fd = -1;
  if (mode == MSPACK_SYS_OPEN_READ) {
    fd = open(filename, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  } else if (mode == MSPACK_SYS_OPEN_WRITE) {
    // O_NOFOLLOW makes open fail if the last path component is a symbolic link. The create mode
    // matters only for a new file; an existing one is truncated and keeps its permissions.
    fd = open(filename, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, system->create_mode);
  } else {
    errno = EINVAL;
  }
  if (fd < 0) {
    system->last_errno = errno;
    return nullptr;
  }
  auto* file = new PosixFile{{}, system, fd, {}};
  if (mode == MSPACK_SYS_OPEN_WRITE) file->pending.reserve(kWriteBufferSize);
  return &file->base;
}

PosixFile* AsPosix(mspack_file* file) { return reinterpret_cast<PosixFile*>(file); }

// A failure here cannot reach libmspack; ExpandSzddFile finds it in last_errno.
void Close(mspack_file* file) {
  PosixFile* posix = AsPosix(file);
  const bool flushed = Flush(posix);
  // The errno of close is kept only when nothing failed before, so the first cause is the one
  // reported.
  if (close(posix->fd) != 0 && flushed && posix->system->last_errno == 0) {
    posix->system->last_errno = errno;
  }
  delete posix;
}

// Keeps reading until the request is filled or the file ends, so a short count means end of file
// and not a partial read.
int Read(mspack_file* file, void* buffer, int bytes) {
  PosixFile* posix = AsPosix(file);
  int total = 0;
  while (total < bytes) {
    const ssize_t n = read(posix->fd, static_cast<char*>(buffer) + total, bytes - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      posix->system->last_errno = errno;
      return -1;
    }
    if (n == 0) break;
    total += static_cast<int>(n);
  }
  return total;
}

int Write(mspack_file* file, void* buffer, int bytes) {
  PosixFile* posix = AsPosix(file);
  ExpandSystem* system = posix->system;
  // Checked before anything is buffered. With a limit of 10 and 8 bytes written, a write of 3
  // would reach 11 and is refused, so a stream cannot grow the target beyond the length in its
  // header.
  if (bytes < 0 || system->written + static_cast<uint64_t>(bytes) > system->write_limit) {
    system->last_errno = EBADMSG;
    return -1;
  }
  const char* data = static_cast<const char*>(buffer);
  // Older bytes must leave first, both to make room and to keep the order when a large piece goes
  // straight to the file.
  if (posix->pending.size() + static_cast<size_t>(bytes) > kWriteBufferSize) {
    if (!Flush(posix)) return -1;
  }
  if (static_cast<size_t>(bytes) >= kWriteBufferSize) {
    if (!WriteAll(posix->fd, data, static_cast<size_t>(bytes), &system->last_errno)) return -1;
  } else {
    posix->pending.insert(posix->pending.end(), data, data + bytes);
  }
  system->written += static_cast<uint64_t>(bytes);
  return bytes;
}

int Seek(mspack_file* file, off_t offset, int mode) {
  // Buffered bytes belong at the old offset, so they have to reach the file before it moves. Tell
  // flushes for the same reason, since lseek does not see them. For a file being read the buffer
  // is empty and this does nothing.
  if (!Flush(AsPosix(file))) return -1;
  const int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET
                     : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR
                                                   : SEEK_END;
  if (lseek(AsPosix(file)->fd, offset, whence) < 0) {
    AsPosix(file)->system->last_errno = errno;
    return -1;
  }
  return 0;
}

off_t Tell(mspack_file* file) {
  if (!Flush(AsPosix(file))) return -1;
  return lseek(AsPosix(file)->fd, 0, SEEK_CUR);
}

void Message(mspack_file*, const char*, ...) {}

void* Alloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }

void Free(void* pointer) { std::free(pointer); }

// libmspack passes the source first, the reverse of memcpy, so the arguments are swapped here.
void Copy(void* source, void* destination, size_t bytes) {
  std::memcpy(destination, source, bytes);
}

int CodeFor(int mspack_error, const ExpandSystem& system) {
  switch (mspack_error) {
    case MSPACK_ERR_NOMEMORY:
      return ENOMEM;
    case MSPACK_ERR_READ:
      // Without an errno the read came up short: the stream ends too early.
      return system.last_errno != 0 ? system.last_errno : EBADMSG;
    case MSPACK_ERR_OPEN:
    case MSPACK_ERR_WRITE:
    case MSPACK_ERR_SEEK:
      return system.last_errno != 0 ? system.last_errno : EIO;
    default:
      return EBADMSG;
  }
}

}  // namespace

Status ExpandSzddFile(const std::string& source, const std::string& target, mode_t mode) {
  ExpandSystem system;
  // The initializers are positional and must follow the field order of mspack_system, whose last
  // member is a null pointer.
  system.base = {Open, Close, Read, Write, Seek, Tell, Message, Alloc, Free, Copy, nullptr};
  system.create_mode = mode;

  msszdd_decompressor* decompressor = mspack_create_szdd_decompressor(&system.base);
  if (decompressor == nullptr) return Status::Error(ENOMEM);
  msszddd_header* header = decompressor->open(decompressor, source.c_str());
  if (header == nullptr) {
    // The error has to be fetched while the decompressor still exists.
    const int code = CodeFor(decompressor->last_error(decompressor), system);
    mspack_destroy_szdd_decompressor(decompressor);
    return Status::Error(code);
  }
  int code = 0;
  // A negative length must be caught before the cast below, which would turn it into an enormous
  // write limit.
  if (header->format != MSSZDD_FMT_NORMAL || header->length < 0) {
    code = EBADMSG;
  } else {
    system.write_limit = static_cast<uint64_t>(header->length);
    const int result = decompressor->extract(decompressor, header, target.c_str());
    if (result != MSPACK_ERR_OK) {
      code = CodeFor(result, system);
    } else if (system.written != system.write_limit) {
      // The stream ended early though libmspack saw no error: a header promising 100 bytes with
      // only 90 produced ends up here.
      code = EBADMSG;
    } else if (system.last_errno != 0) {
      code = system.last_errno;  // closing the target failed after the data was handed over
    }
  }
  // Runs after success and failure alike; the header goes first, because closing it needs the
  // decompressor.
  decompressor->close(decompressor, header);
  mspack_destroy_szdd_decompressor(decompressor);
  return code == 0 ? Status::Ok() : Status::Error(code);
}

}  // namespace vx
