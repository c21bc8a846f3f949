/*
 * Gives tests a scratch directory and helpers that read, write, list and date files.
 */
#include "testing/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/file_handle.h"

namespace vx {

TempDir::TempDir() {
  if (!dir_.ok()) throw std::runtime_error("mkdtemp failed");
}

std::string TempDir::File(const std::string& name) const { return path() + "/" + name; }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A stream that did not open yields no characters, so a missing file reads as empty and callers
  // can poll for contents.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

std::vector<std::string> TreeOf(const std::string& root) {
  std::vector<std::string> entries;
  if (!std::filesystem::exists(root)) return entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    entries.push_back(std::filesystem::relative(entry.path(), root).string());
  }
  // Directory iteration has no specified order; sorting makes two listings comparable.
  std::sort(entries.begin(), entries.end());
  return entries;
}

void SetModified(const std::string& path, int64_t ns) {
  std::optional<FileHandle> file = FileHandle::OpenForWriting(path);
  // ASSERT_TRUE returns from this helper only, so the calling test runs on, marked as failed.
  ASSERT_TRUE(file && file->SetModified(ns)) << path;
}

}  // namespace vx
