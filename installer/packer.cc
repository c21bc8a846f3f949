/*
 * Builds an installer executable by appending a block of texts and packed files to an ELF program.
 * ParsePackArgs turns the command line into a PackArgs, and Pack works through it: read the
 * program, choose the texts, collect the files, join everything in memory and write the result.
 * The output name is touched only in that last step, so an earlier failure leaves an existing file
 * there as it was. Failures return false with a message in `error`, while conditions that do not
 * stop the build go to `warnings`.
 */
#include "installer/packer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include "installer/file_times.h"
#include "installer/payload.h"
#include "installer/szdd_compressor.h"

namespace vx {

const std::array<std::string_view, kTextCount> kDefaultTexts = {
    "Setup - Stashly 4.51",
    "This program will install Stashly 4.51 (English). Do you want to continue?",
    "Setup failed.",
    "Invalid TEMP directory.",
};

namespace {

// The limit is inclusive: 4294967295 bytes still pass and one more is refused.
constexpr uint64_t kMaxEntrySize = 0xFFFFFFFFu;

std::string ErrnoText(const std::string& what, int code) {
  return what + ": " + std::strerror(code);
}

// `info` comes from the open descriptor, so type and time belong to the very file being read.
// After a failure `bytes` may hold a part of the contents.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, struct stat* info,
                   std::string* error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = ErrnoText(path, errno);
    return false;
  }
  bool ok = fstat(fd, info) == 0;
  if (!ok) {
    *error = ErrnoText(path, errno);
  } else if (!S_ISREG(info->st_mode)) {
    *error = path + ": not a regular file";
    ok = false;
  }
  bytes->clear();
  uint8_t buffer[65536];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = ErrnoText(path, errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else {
      bytes->insert(bytes->end(), buffer, buffer + n);
    }
  }
  close(fd);
  return ok;
}

// Writes beside `path` and renames, so that a failed run leaves no half-built
// installer under the output name.
bool WriteExecutable(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
  // The temporary file shares the directory of `path` because rename cannot move a file between
  // file systems.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    *error = ErrnoText(path, errno);
    return false;
  }
  // The umask can only be read by setting it, so it is zero for a moment, for the whole process.
  // It is needed because mkstemp creates the file with mode 0600; with a umask of 022 the result
  // is 0755.
  const mode_t umask_value = umask(0);
  umask(umask_value);
  bool ok = fchmod(fd, 0777 & ~umask_value) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so that the final name does not appear ahead of its
  // contents.
  if (ok) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  // The message is built before unlink runs, since that call could change errno.
  if (!ok) {
    *error = ErrnoText(path, errno);
    unlink(temporary.c_str());
  }
  return ok;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Accepts "--stub=x" and "--stub x". In the second form `*i` moves on to the value, so the
// caller's loop does not see it again; the next argument is taken even if it starts with a dash.
bool TakeValue(std::span<const std::string> args, size_t* i, std::string_view option,
               std::string* value, std::string* error) {
  const std::string& arg = args[*i];
  if (arg.size() > option.size() && arg[option.size()] == '=') {
    *value = arg.substr(option.size() + 1);
    return true;
  }
  if (*i + 1 >= args.size()) {
    *error = std::string(option) + " needs a value";
    return false;
  }
  *value = args[++*i];
  return true;
}

bool Matches(const std::string& arg, std::string_view option) {
  return arg == option || (arg.size() > option.size() &&
                           arg.compare(0, option.size(), option) == 0 && arg[option.size()] == '=');
}

}  // namespace

bool ParsePackArgs(std::span<const std::string> args, PackArgs* out, std::string* error) {
  *out = PackArgs{};
  bool options_done = false;
  bool have_output = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    // An empty argument and a lone "-" count as files, as does everything after "--".
    if (options_done || arg.empty() || arg[0] != '-' || arg == "-") {
      out->files.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "-h" || arg == "--help") {
      out->help = true;
    } else if (arg == "-o" || Matches(arg, "--output")) {
      if (!TakeValue(args, &i, arg == "-o" ? "-o" : "--output", &out->output, error)) return false;
      have_output = true;
    } else if (Matches(arg, "--stub")) {
      if (!TakeValue(args, &i, "--stub", &value, error)) return false;
      out->stub = value;
    } else if (Matches(arg, "--texts")) {
      if (!TakeValue(args, &i, "--texts", &value, error)) return false;
      out->texts_file = value;
    } else if (Matches(arg, "--store")) {
      if (!TakeValue(args, &i, "--store", &value, error)) return false;
      out->store.push_back(value);
    } else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  // Asking for help lifts the need for an output; a repeated -o keeps the last value.
  if (!out->help && (!have_output || out->output.empty())) {
    *error = "-o OUT is required";
    return false;
  }
  return true;
}

bool ParseTexts(std::string_view content, std::array<std::string, kTextCount>* texts,
                std::string* error) {
  if (content.find('\0') != std::string_view::npos) {
    *error = "texts file holds a NUL byte";
    return false;
  }
  std::vector<std::string> lines;
  // A final newline does not start another line, so "a\nb\n" and "a\nb" both give two lines. Empty
  // lines count, and a carriage return before the newline is dropped.
  while (!content.empty()) {
    const size_t newline = content.find('\n');
    std::string_view line = content.substr(0, newline);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (newline == std::string_view::npos) break;
    content.remove_prefix(newline + 1);
  }
  if (lines.size() != kTextCount) {
    *error =
        "texts file must hold exactly 4 lines (ids 1 to 4), not " + std::to_string(lines.size());
    return false;
  }
  std::copy(lines.begin(), lines.end(), texts->begin());
  return true;
}

bool Pack(const PackArgs& args, const std::string& default_stub, int64_t bias_seconds,
          std::vector<std::string>* warnings, std::string* error) {
  const std::string stub_path = args.stub.value_or(default_stub);
  std::vector<uint8_t> stub;
  struct stat info;
  if (!ReadWholeFile(stub_path, &stub, &info, error)) return false;
  if (stub.size() < 4 || std::memcmp(stub.data(),
                                     "\x7f"
                                     "ELF",
                                     4) != 0) {
    *error = stub_path + ": not an executable (ELF) file";
    return false;
  }
  ResourceView old_resources;
  size_t code_size = 0;
  // The stub may itself be a finished installer: `code_size` then marks where its program part
  // ends. Only a damaged block stops the build; a stub without one is accepted and gets the
  // default texts.
  if (ReadResources(stub, &old_resources, &code_size) == ResourceState::kDamaged) {
    *error = stub_path + ": its resource block is damaged";
    return false;
  }

  std::array<std::string, kTextCount> texts;
  if (args.texts_file) {
    std::vector<uint8_t> content;
    if (!ReadWholeFile(*args.texts_file, &content, &info, error)) return false;
    std::string parse_error;
    if (!ParseTexts({reinterpret_cast<const char*>(content.data()), content.size()}, &texts,
                    &parse_error)) {
      *error = *args.texts_file + ": " + parse_error;
      return false;
    }
  } else {
    for (int id = 1; id <= kTextCount; ++id) {
      const auto& own = old_resources.texts[id - 1];
      texts[id - 1] = std::string(own ? *own : kDefaultTexts[id - 1]);
    }
  }

  const std::set<std::string> store(args.store.begin(), args.store.end());
  std::set<std::string> names;
  // Collects the --store names that matched a file, so that a mistyped one is reported after the
  // loop.
  std::set<std::string> stored;
  PayloadWriter payload;
  for (const std::string& file : args.files) {
    const std::string name = BaseName(file);
    if (!IsSafeEntryName(name)) {
      *error = file + ": cannot be packed under the name \"" + name + "\"";
      return false;
    }
    // Entries carry no directory part, so a/X.TXT and b/X.TXT would collide. The comparison is
    // case-sensitive.
    if (!names.insert(name).second) {
      *error = file + ": a second file named " + name;
      return false;
    }
    std::vector<uint8_t> data;
    if (!ReadWholeFile(file, &data, &info, error)) return false;
    if (data.size() > kMaxEntrySize) {
      *error = file + ": larger than 4 GiB";
      return false;
    }
    const int32_t time = UtcToPackedTime(info.st_mtim.tv_sec, bias_seconds);
    // Zero stands for no recorded time, and extraction then leaves the file its time of writing.
    if (time == 0) warnings->push_back(file + ": time out of range, not recorded");
    if (store.contains(name)) {
      // A zero size is the payload's end marker.
      if (data.empty()) {
        *error = file + ": an empty file cannot be stored uncompressed";
        return false;
      }
      stored.insert(name);
      payload.Add(name, time, false, data);
    } else {
      // SZDD spends a flag byte on every eight items, so incompressible data grows and its size
      // needs a second check. An empty file is accepted here because its header alone makes the
      // entry's size non-zero.
      const std::vector<uint8_t> compressed = SzddCompress(data, SzddMissingChar(name));
      if (compressed.size() > kMaxEntrySize) {
        *error = file + ": too large once compressed";
        return false;
      }
      payload.Add(name, time, true, compressed);
    }
  }
  for (const std::string& name : store) {
    if (!stored.contains(name)) {
      *error = "--store " + name + ": no file of that name is packed";
      return false;
    }
  }
  if (!names.contains("SETUP.EXE")) {
    warnings->push_back("no file is named SETUP.EXE; the installer will fail to start it");
  }
  const std::vector<uint8_t> payload_bytes = payload.Finish();
  // Only the program part of the stub is kept, so packing from a finished installer replaces its
  // old texts and files instead of adding a second block behind them.
  const std::vector<uint8_t> image =
      AppendResources(std::span<const uint8_t>(stub).first(code_size), texts, payload_bytes);
  return WriteExecutable(args.output, image, error);
}

}  // namespace vx
