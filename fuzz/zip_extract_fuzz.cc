// libFuzzer target for the unzip job's extraction: any bytes as the archive, extracted with
// folder names and overwriting into a fresh folder. Besides the sanitizers' findings it stops on
// the one thing extraction must never do: leave something outside the extraction folder, or a
// link inside it that leads out. Built and run by scripts/fuzz.sh, never by the tests.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "jobs/files/zip_component.h"
#include "platform/directory.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
  static const fs::path scratch = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vx-zip-fuzz.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return scratch;
}

[[noreturn]] void Escaped(const std::string& what) {
  std::fprintf(stderr, "extraction left its folder: %s\n", what.c_str());
  std::abort();
}

// Every link below `base` must lead into it, however it is read: its text taken from where it
// stands, and, when it resolves, the place it resolves to.
void CheckLinks(const fs::path& base) {
  const fs::path real_base = fs::canonical(base);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(base)) {
    if (!entry.is_symlink()) continue;
    fs::path target = fs::read_symlink(entry.path());
    fs::path lexical = (entry.path().parent_path() / target).lexically_normal();
    fs::path relative = lexical.lexically_relative(base);
    if (target.is_absolute() || relative.empty() || *relative.begin() == "..") {
      Escaped(entry.path().string() + " -> " + target.string());
    }
    std::error_code error;
    fs::path resolved = fs::canonical(entry.path(), error);
    if (!error && resolved.lexically_relative(real_base).native().starts_with("..")) {
      Escaped(entry.path().string() + " resolves to " + resolved.string());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path run = Scratch() / "run";
  const fs::path base = run / "base";
  fs::create_directories(base);
  const std::string archive = (Scratch() / "in.zip").string();
  if (FILE* file = std::fopen(archive.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }

  vx::TBrellZip zip;
  zip.ZipFilename = archive;
  zip.ExtrBaseDir = base.string();
  zip.ExtrOptions.ExtrDirNames = true;
  zip.ExtrOptions.ExtrOverWrite = true;
  zip.Unattended = true;
  zip.Extract();

  for (const fs::directory_entry& entry : fs::directory_iterator(run)) {
    if (entry.path() != base) Escaped(entry.path().string());
  }
  CheckLinks(base);
  std::string error;
  if (!vx::RemoveTree(run.string(), &error)) Escaped("cannot clean up: " + error);
  return 0;
}
