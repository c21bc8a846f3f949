// libFuzzer target: our SZDD compressor against libmspack's expander. Any
// input must come back byte for byte. Built by scripts/fuzz-installer.sh only.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "installer/szdd_compressor.h"
#include "installer/szdd_expander.h"

namespace {

// The directory is made on the first call only, and later calls return the same path, so every
// input of one fuzzing process reuses it. mkdtemp rewrites the X characters in place and therefore
// needs the string's writable buffer.
const std::string& Root() {
  static const std::string root = [] {
    std::string templ = std::filesystem::temp_directory_path().string() + "/vxfuzz.XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    return templ;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> compressed = vx::SzddCompress({data, size});
  const std::string source = Root() + "/in.sz";
  const std::string target = Root() + "/out";
  {
    // The enclosing braces destroy the stream here, which flushes and closes the file before the
    // expander opens it.
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(compressed.data()),
              static_cast<std::streamsize>(compressed.size()));
  }
  const vx::Status status = vx::ExpandSzddFile(source, target, 0600);
  std::ifstream in(target, std::ios::binary);
  const std::string expanded(std::istreambuf_iterator<char>(in), {});
  if (!status.ok() || expanded != std::string(data, data + size)) {
    std::fprintf(stderr, "round trip failed: status %d, %zu bytes in, %zu out\n", status.code, size,
                 expanded.size());
    // libFuzzer takes the abort as a crash and saves the input that led to it.
    std::abort();
  }
  return 0;
}
