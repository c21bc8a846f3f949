#include "testing/temp_dir.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vx {

TempDir::TempDir() {
  if (!dir_.ok()) throw std::runtime_error("mkdtemp failed");
}

std::string TempDir::File(const std::string& name) const { return path() + "/" + name; }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

}  // namespace vx
