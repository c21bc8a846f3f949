/*
 * Reads and writes zip archives through libzip. A ZipReader gives the details of an entry by index
 * and streams its data in blocks to a sink. A ZipWriter only collects files in AddFile; the
 * reading, compressing and writing happen in Close, which must be called for anything to reach the
 * disk. Errors come back as text.
 */
#include "platform/zip_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <utility>
#include <vector>

#include "platform/file_handle.h"

namespace vx {
namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;
// Info-ZIP's extended timestamp: a flags byte, then the modification time as 32 bits, little
// endian, in seconds since 1970 UTC when bit 0 of the flags is set.
constexpr zip_uint16_t kExtendedTimestamp = 0x5455;
constexpr size_t kReadBlock = 256 * 1024;
constexpr zip_uint32_t kDeflateLevel = 6;
// How much of the whole write passes between two progress calls.
constexpr double kProgressStep = 0.001;

// The text belongs to the error object, so it is copied before zip_error_fini.
std::string ErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::optional<int64_t> ExtendedTimestamp(zip_t* archive, int64_t index) {
  zip_uint16_t length = 0;
  const zip_uint8_t* data = zip_file_extra_field_get_by_id(
      archive, static_cast<zip_uint64_t>(index), kExtendedTimestamp, 0, &length, ZIP_FL_CENTRAL);
  // Five bytes are the flags and the four bytes of the time.
  if (data == nullptr || length < 5 || (data[0] & 1) == 0) return std::nullopt;
  uint32_t seconds = static_cast<uint32_t>(data[1]) | static_cast<uint32_t>(data[2]) << 8 |
                     static_cast<uint32_t>(data[3]) << 16 | static_cast<uint32_t>(data[4]) << 24;
  // The 32 bits are signed: FF FF FF FF is -1, one second before 1970.
  return static_cast<int64_t>(static_cast<int32_t>(seconds)) * kNsPerSecond;
}

// libzip passes back the pointer registered in ZipWriter::Close, which is a function known not to
// be empty.
void CallProgress(zip_t*, double, void* progress) {
  (*static_cast<const std::function<void()>*>(progress))();
}

ZipHandle OpenArchive(const std::string& path, int flags, std::string* error) {
  int code = 0;
  ZipHandle archive(zip_open(path.c_str(), flags, &code));
  if (!archive) *error = ErrorText(code);
  return archive;
}

}  // namespace

// zip_discard drops pending changes, so an archive given up without a successful Close is not
// written.
void ZipDiscard::operator()(zip* archive) const { zip_discard(archive); }

std::optional<ZipReader> ZipReader::Open(const std::string& path, std::string* error) {
  ZipHandle archive = OpenArchive(path, ZIP_RDONLY, error);
  if (!archive) return std::nullopt;
  return ZipReader(std::move(archive));
}

int64_t ZipReader::EntryCount() const { return zip_get_num_entries(archive_.get(), 0); }

// An entry without a name is an error; a missing size reads as 0 and a missing time leaves the
// default.
bool ZipReader::Entry(int64_t index, ZipEntryInfo* info, std::string* error) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_NAME) == 0) {
    *error = zip_strerror(archive_.get());
    return false;
  }
  *info = ZipEntryInfo{};
  info->name = stat.name;
  info->size = (stat.valid & ZIP_STAT_SIZE) != 0 ? stat.size : 0;
  // The extra field is preferred because it is in UTC and exact to the second. The fallback is the
  // DOS time, which has no time zone and counts in steps of two seconds.
  if (std::optional<int64_t> exact = ExtendedTimestamp(archive_.get(), index)) {
    info->modified_ns = *exact;
  } else if ((stat.valid & ZIP_STAT_MTIME) != 0) {
    info->modified_ns = static_cast<int64_t>(stat.mtime) * kNsPerSecond;
    info->two_second_time = true;
  }
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive_.get(), static_cast<zip_uint64_t>(index), 0, &system,
                                       &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX) {
    // Unix systems keep the mode in the upper 16 bits: 0x81A40000 gives 0100644, so unix_mode is
    // 0644. The link test needs the file type bits, which the mask removes.
    uint32_t mode = attributes >> 16;
    info->unix_mode = mode & 07777;
    info->symlink = S_ISLNK(mode);
  }
  return true;
}

// Returns false when the sink does, and then leaves `error` untouched; the sink has to keep its
// own reason.
bool ZipReader::ReadEntry(int64_t index, const ZipDataSink& sink, std::string* error) {
  zip_file_t* file = zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) {
    *error = zip_strerror(archive_.get());
    return false;
  }
  std::vector<char> block(kReadBlock);
  bool ok = true;
  for (;;) {
    zip_int64_t n = zip_fread(file, block.data(), block.size());
    if (n < 0) {
      *error = zip_file_strerror(file);
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!sink(block.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  // The entry is closed on every way out of the loop, but a close error counts only when nothing
  // failed before.
  int closed = zip_fclose(file);
  if (ok && closed != 0) {
    *error = ErrorText(closed);
    ok = false;
  }
  return ok;
}

// ZIP_CREATE also opens an existing archive, whose entries are then kept.
std::optional<ZipWriter> ZipWriter::Open(const std::string& path, std::string* error) {
  ZipHandle archive = OpenArchive(path, ZIP_CREATE, error);
  if (!archive) return std::nullopt;
  return ZipWriter(std::move(archive));
}

bool ZipWriter::AddFile(const std::string& source, const std::string& name, std::string* error) {
  // libzip reads the file only in Close, so an unreadable one is caught here, while the caller
  // still knows which it was. The file must stay in place until Close.
  if (!FileHandle::OpenForReading(source)) {
    *error = "cannot be opened for reading";
    return false;
  }
  zip_source_t* data = zip_source_file(archive_.get(), source.c_str(), 0, -1);
  if (data == nullptr) {
    *error = zip_strerror(archive_.get());
    return false;
  }
  // On success the archive owns `data`; only after a failure is it ours to free. An entry of the
  // same name is replaced.
  zip_int64_t index = zip_file_add(archive_.get(), name.c_str(), data, ZIP_FL_OVERWRITE);
  if (index < 0) {
    *error = zip_strerror(archive_.get());
    zip_source_free(data);
    return false;
  }
  if (zip_set_file_compression(archive_.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                               kDeflateLevel) != 0) {
    *error = zip_strerror(archive_.get());
    return false;
  }
  return true;
}

bool ZipWriter::Close(const std::function<void()>& progress, std::string* error) {
  if (progress) {
    // libzip keeps the address of `progress`, which is valid because zip_close runs within this
    // call.
    zip_register_progress_callback_with_state(archive_.get(), kProgressStep, CallProgress, nullptr,
                                              const_cast<std::function<void()>*>(&progress));
  }
  // After a failure the archive is still open and stays with archive_, which discards it later.
  if (zip_close(archive_.get()) != 0) {
    *error = zip_strerror(archive_.get());
    return false;
  }
  // zip_close has freed the archive.
  archive_.release();
  return true;
}

}  // namespace vx
