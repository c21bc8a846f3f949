// libFuzzer target: arbitrary bytes as the stub's payload, extracted for real
// into a scratch tree. Whatever the bytes, the extraction must write nothing
// outside its directory, leave no scratch file, and on success every file must
// hold exactly what its entry says. Built by scripts/fuzz-installer.sh only.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "installer/payload.h"

namespace {

const std::string& Root() {
  // Made once per process, at first use, and shared by all inputs; each input builds and removes
  // its own "base" inside.
  static const std::string root = [] {
    std::string templ = std::filesystem::temp_directory_path().string() + "/vxfuzz.XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    return templ;
  }();
  return root;
}

// Aborting is what makes libFuzzer report a crash and keep the input.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The expanded length sits little-endian in bytes 10 to 13 of the SZDD header. The caller must
// make sure of at least 14 bytes.
uint32_t SzddLength(std::span<const uint8_t> data) {
  return uint32_t{data[10]} | uint32_t{data[11]} << 8 | uint32_t{data[12]} << 16 |
         uint32_t{data[13]} << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string base = Root() + "/base/";
  const std::string directory = base + "_INST0";
  // mkdir() fails on an existing directory, so anything left by the previous input is caught here.
  Check(mkdir(base.c_str(), 0700) == 0 && mkdir(directory.c_str(), 0700) == 0, "fresh tree");

  const std::span<const uint8_t> payload(data, size);
  const vx::Status status = vx::ExtractPayload(payload, directory, base, 0);

  // These checks run whether or not the extraction succeeded, since a refused payload must not
  // leave stray files either.
  Check(Names(Root()) == std::vector<std::string>{"base"}, "nothing beside the base");
  Check(Names(base) == std::vector<std::string>{"_INST0"}, "only the extraction directory");
  for (const std::string& name : Names(directory)) {
    struct stat info;
    // lstat() does not follow links, so a symbolic link would fail the test for a regular file.
    Check(lstat((directory + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode),
          "only regular files");
    Check(((info.st_mode & 0111) != 0) == (name == "SETUP.EXE"), "execute bit on SETUP.EXE only");
  }
  if (status.ok()) {
    std::vector<vx::PayloadEntry> entries;
    Check(vx::ParsePayload(payload, &entries) == vx::PayloadError::kNone, "success means parsed");
    std::map<std::string, const vx::PayloadEntry*> last;  // a later entry overwrites an earlier one
    // The pointers stay valid because `entries` is not changed after this.
    for (const auto& entry : entries) last[entry.name] = &entry;
    for (const auto& [name, entry] : last) {
      const std::string content = Contents(directory + "/" + name);
      if (entry->compressed) {
        // The size test comes first and keeps SzddLength() from reading past short data. Only the
        // length is compared here, not the expanded bytes.
        Check(entry->data.size() >= 14 && content.size() == SzddLength(entry->data),
              "expanded to the header's length");
      } else {
        Check(content == std::string(entry->data.begin(), entry->data.end()), "plain bytes");
      }
    }
  }
  vx::RemoveExtractedFiles(directory);
  // rmdir() removes only an empty directory, so this succeeds only if "_INST0" is gone as well.
  Check(rmdir(base.c_str()) == 0, "cleanup leaves nothing");
  return 0;
}
