#ifndef VANTORIX_PLATFORM_ZIP_ARCHIVE_H_
#define VANTORIX_PLATFORM_ZIP_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// libzip's archive handle; only zip_archive.cc sees inside it.
struct zip;

namespace vx {

// Drops an open archive without writing anything.
struct ZipDiscard {
  void operator()(zip* archive) const;
};
using ZipHandle = std::unique_ptr<zip, ZipDiscard>;

// The zip archives of the zip and unzip jobs, read and written through libzip. These classes only
// move bytes: which files go in under which names, and where entries may be written, is decided
// by their caller (jobs/files/zip_component). Entry names come back exactly as the archive
// holds them: libzip accepts "../x", "/abs" and backslashes without complaint.

// One entry of an archive.
struct ZipEntryInfo {
  std::string name;
  uint64_t size = 0;
  // Last modification in nanoseconds since 1970-01-01 UTC: the extended timestamp when the entry
  // carries one (whole seconds), else its DOS date and time read as local time.
  int64_t modified_ns = 0;
  // The time came from the DOS field alone, which counts in steps of two seconds.
  bool two_second_time = false;
  // Made on a Unix host: its permission bits, and whether it is a symbolic link (whose data is
  // then the link's target).
  std::optional<uint32_t> unix_mode;
  bool symlink = false;
};

// Receives an entry's data block by block; false stops the reading.
using ZipDataSink = std::function<bool(const char* data, size_t size)>;

// An archive opened for reading.
class ZipReader {
 public:
  // nullopt with `error` set when the file is missing, unreadable or not a zip archive.
  static std::optional<ZipReader> Open(const std::string& path, std::string* error);

  int64_t EntryCount() const;
  bool Entry(int64_t index, ZipEntryInfo* info, std::string* error);
  // Passes the entry's uncompressed data to `sink`. False with `error` set when the data cannot
  // be read back as stored (damaged, wrong checksum, encrypted, unknown method), and false with
  // `error` as the sink left it when the sink stopped; what the sink got is then incomplete.
  bool ReadEntry(int64_t index, const ZipDataSink& sink, std::string* error);

 private:
  explicit ZipReader(ZipHandle archive) : archive_(std::move(archive)) {}
  ZipHandle archive_;
};

// An archive opened for adding files: nothing is written until Close, which writes the whole new
// archive beside the old one and renames it into place, so a failed Close leaves the old archive
// as it was.
class ZipWriter {
 public:
  // Opens `path`, or starts a new archive when no file of that name exists. nullopt with
  // `error` set when the existing file is not a readable zip archive.
  static std::optional<ZipWriter> Open(const std::string& path, std::string* error);

  // Puts the regular file `source` in as the entry `name` (deflated, level 6), replacing an entry
  // of that name. The file is opened once here, so that one that cannot be read is reported now
  // rather than spoiling Close; its data is read at Close.
  bool AddFile(const std::string& source, const std::string& name, std::string* error);
  // Writes the archive. `progress` (may be empty) is called now and then while the data is
  // compressed. An archive without entries is not written.
  bool Close(const std::function<void()>& progress, std::string* error);

 private:
  explicit ZipWriter(ZipHandle archive) : archive_(std::move(archive)) {}
  // Dropping the writer before Close discards what was added.
  ZipHandle archive_;
};

}  // namespace vx

#endif  // VANTORIX_PLATFORM_ZIP_ARCHIVE_H_
