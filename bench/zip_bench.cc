// The zip and unzip jobs' archive work against Info-ZIP on the same data in the same run: zip of
// a 100 MB tree of mixed text and binary files (ours through the zip job's own collect step and
// component, then `zip -6 -r`), and extraction of Info-ZIP's archive (ours, then `unzip`). Each
// side runs several times and its best time counts; processor time is shown beside the wall
// time because the machines are shared. Everything is written below one temporary folder and
// removed at the end. Run by scripts/bench-zip.sh, never by the tests.
//
//   zip_bench [MEGABYTES [ROUNDS]]   (default 100 and 3)

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "jobs/files/zip_collect.h"
#include "jobs/files/zip_component.h"
#include "platform/run_command.h"
#include "testing/temp_dir.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// A small fast generator, so that the data is the same in every run.
class Random {
 public:
  uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

std::string TextData(Random& random, size_t size) {
  static const char* kWords[] = {"job",   "started", "ended",  "copy",    "folder", "archive",
                                 "error", "warning", "retry",  "network", "disk",   "backup",
                                 "the",   "of",      "server", "report",  "daily",  "zip"};
  std::string text;
  while (text.size() < size) {
    text += "2002-04-" + std::to_string(10 + random.Below(20)) +
            " 10:" + std::to_string(10 + random.Below(50)) + " ";
    for (size_t words = 3 + random.Below(10); words > 0; --words) {
      text += kWords[random.Below(std::size(kWords))];
      text += ' ';
    }
    text += std::to_string(random.Next() % 100000) + "\n";
  }
  text.resize(size);
  return text;
}

// Already compressed or encrypted data: nothing to gain.
std::string RandomData(Random& random, size_t size) {
  std::string data(size, '\0');
  for (size_t i = 0; i < size; i += 8) {
    uint64_t word = random.Next();
    std::memcpy(data.data() + i, &word, std::min<size_t>(8, size - i));
  }
  return data;
}

// Records of counters and small fields, as in program images and databases.
std::string RecordData(Random& random, size_t size) {
  std::string data;
  uint32_t counter = static_cast<uint32_t>(random.Next());
  while (data.size() < size) {
    uint32_t record[4] = {counter++, static_cast<uint32_t>(random.Below(16)), 0x00400000u,
                          static_cast<uint32_t>(random.Next() & 0xFF)};
    data.append(reinterpret_cast<const char*>(record), sizeof record);
  }
  data.resize(size);
  return data;
}

// A tree of about `total` bytes: a third each of text, records and random data, in files of
// 2 KB to 2 MB spread over a few folders.
void MakeTree(const std::string& root, size_t total) {
  static const size_t kSizes[] = {2'000, 15'000, 60'000, 300'000, 2'000'000};
  Random random;
  size_t written = 0;
  for (int n = 0; written < total; ++n) {
    std::string folder = root + "/d" + std::to_string(n % 7) + "/s" + std::to_string(n % 3);
    fs::create_directories(folder);
    size_t size = kSizes[random.Below(std::size(kSizes))];
    std::string data = n % 3 == 0   ? TextData(random, size)
                       : n % 3 == 1 ? RecordData(random, size)
                                    : RandomData(random, size);
    std::ofstream(folder + "/f" + std::to_string(n) + ".dat", std::ios::binary) << data;
    written += size;
  }
}

struct Timing {
  double wall = 1e300;
  double cpu = 1e300;
};

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs `work` `rounds` times after `prepare`, keeping the best wall and processor time; the
// processor time is the process's own plus that of the commands it waited for.
Timing Measure(int rounds, const std::function<void()>& prepare,
               const std::function<void()>& work) {
  Timing best;
  for (int round = 0; round < rounds; ++round) {
    prepare();
    double cpu_before = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    best.wall = std::min(best.wall, wall.count());
    best.cpu =
        std::min(best.cpu, CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - cpu_before);
  }
  return best;
}

void Check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "zip_bench: %s failed\n", what.c_str());
  std::exit(1);
}

void Report(const char* what, const Timing& ours, const Timing& theirs, double megabytes) {
  std::printf(
      "%-8s ours %6.2f s wall %6.2f s cpu (%5.1f MB/s) | Info-ZIP %6.2f s wall %6.2f s cpu "
      "(%5.1f MB/s) | speed %.2fx wall %.2fx cpu\n",
      what, ours.wall, ours.cpu, megabytes / ours.wall, theirs.wall, theirs.cpu,
      megabytes / theirs.wall, theirs.wall / ours.wall, theirs.cpu / ours.cpu);
}

}  // namespace
}  // namespace vx

int main(int argc, char** argv) {
  using namespace vx;
  size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  TempDir dir;
  const std::string data = dir.File("data") + "/";
  MakeTree(dir.File("data"), megabytes * 1024 * 1024);
  double size = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    if (entry.is_regular_file()) size += static_cast<double>(entry.file_size());
  }
  size /= 1024 * 1024;

  const std::string ours_zip = dir.File("ours.zip");
  const std::string their_zip = dir.File("info-zip.zip");
  Timing zip_ours = Measure(
      rounds, [&] { fs::remove(ours_zip); },
      [&] {
        TBrellZip zip;
        zip.ZipFilename = ours_zip;
        zip.RootDir = data;
        zip.AddOptions.AddDirNames = true;
        zip.Unattended = true;
        ZipCollectRule rule{"*", std::nullopt};
        CollectFiles(data, rule, &zip.FSpecArgs);
        CollectSubfolders(data, rule, &zip.FSpecArgs);
        Check(zip.Add(), "our zip: " + zip.ErrorText());
      });
  Timing zip_theirs = Measure(
      rounds, [&] { fs::remove(their_zip); },
      [&] {
        Check(RunCommand({"sh", "-c", "cd " + data + " && zip -6 -r -q " + their_zip + " ."}) == 0,
              "zip");
      });

  const std::string ours_out = dir.File("ours-out");
  const std::string their_out = dir.File("info-zip-out");
  Timing unzip_ours = Measure(
      rounds,
      [&] {
        fs::remove_all(ours_out);
        fs::create_directories(ours_out);
      },
      [&] {
        TBrellZip zip;
        zip.ZipFilename = their_zip;
        zip.ExtrBaseDir = ours_out;
        zip.ExtrOptions.ExtrDirNames = true;
        zip.Unattended = true;
        Check(zip.Extract(), "our unzip: " + zip.ErrorText());
      });
  Timing unzip_theirs = Measure(
      rounds, [&] { fs::remove_all(their_out); },
      [&] {
        Check(RunCommand({"unzip", "-q", their_zip, "-d", their_out}) == 0, "unzip");
      });

  double ours_size = static_cast<double>(fs::file_size(ours_zip));
  double their_size = static_cast<double>(fs::file_size(their_zip));
  std::printf("data     %.1f MB in %zu files, best of %d rounds\n", size,
              static_cast<size_t>(std::count_if(fs::recursive_directory_iterator(data),
                                                fs::recursive_directory_iterator(),
                                                [](const auto& e) { return e.is_regular_file(); })),
              rounds);
  Report("zip", zip_ours, zip_theirs, size);
  Report("unzip", unzip_ours, unzip_theirs, size);
  std::printf("size     ours %.0f bytes | zip -6 %.0f bytes | ratio %.4f\n", ours_size, their_size,
              ours_size / their_size);
  return 0;
}
