#ifndef VANTORIX_INSTALLER_INSTALLER_H_
#define VANTORIX_INSTALLER_INSTALLER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "installer/resources.h"
#include "installer/status.h"
#include "installer/ui.h"

namespace vx {

// The self-extracting installer's run: ask, make a fresh directory under the
// temporary directory, extract the payload into it, run SETUP.EXE from it and
// wait, then remove what was extracted. Every step runs only when the one
// before succeeded; cleanup always runs, and any failure ends with the notice
// "Setup failed." (text 3) after it.
//
//   asked --No--> done (nothing created)
//     |Yes
//   directory prepared --fail: text 4--------------+
//     |                                            |
//   payload extracted --fail: error text-----------+
//     |                                            |
//   setup ran and ended --fail: error text---------+
//     |                                            v
//   cleanup --------------------------------> cleanup, text 3
//
// Texts: 1 caption, 2 question, 3 final failure, 4 no usable directory.

// Paths under the temporary base stay below this many characters, which keeps
// every path the installer makes well inside its 260-character buffers.
inline constexpr size_t kMaxBaseLength = 106;

struct InstallerOptions {
  // The system's temporary directory, or nullopt when it cannot be had.
  std::optional<std::string> system_temp;
  // The stand-in for the Windows directory's TEMP.
  std::string fallback_base = "/var/tmp";
  // UTC minus local time, read once per run (file_times.h).
  int64_t bias_seconds = 0;
};

// The temporary directory the system reports: TMPDIR when set and not empty,
// else /tmp.
std::string SystemTemporaryDirectory();

// Picks the temporary base: `system_temp` when it is (or can be made) a
// directory and is short enough, else `fallback`. The result ends in "/".
// Returns false when neither will do.
bool ChooseTemporaryBase(const std::optional<std::string>& system_temp, const std::string& fallback,
                         std::string* base);

// Creates the first of <base>_INST0 ... <base>_INST999 that is not already a
// directory, with mode 0700. `base` ends in "/". A name taken by something
// other than a directory fails, as does running out of names.
Status MakeExtractionDirectory(const std::string& base, std::string* directory);

// Extracts `payload` (nullopt: the executable carries none, which fails with
// ENODATA) into `directory`, staging compressed entries in a scratch file
// reserved in `temp_base` and deleted again on every path. A damaged payload
// fails with EBADMSG before anything is written. SETUP.EXE is created
// executable; no other file is. Files written before a failure stay for the
// caller's cleanup.
Status ExtractPayload(std::optional<std::span<const uint8_t>> payload, const std::string& directory,
                      const std::string& temp_base, int64_t bias_seconds);

// Starts `program` with itself as the only argument, the current environment
// and directory, and waits for it to end. Interrupt and quit from the
// terminal are left to the program while it runs, so that a Ctrl-C does not
// end the installer before its cleanup. The exit status is not examined.
Status RunAndWait(const std::string& program);

// Deletes every non-directory entry of `directory`, then the directory itself;
// failures are ignored, so a directory holding sub-directories stays.
void RemoveExtractedFiles(const std::string& directory);

class Installer {
 public:
  // `resources` and `ui` must outlive the installer.
  Installer(const ResourceView& resources, Ui* ui, InstallerOptions options);

  void Run();

 private:
  bool PrepareDirectory();
  void ShowError(int code);
  std::string Text(int id) const;

  const ResourceView& resources_;
  Ui* ui_;
  InstallerOptions options_;
  std::string temp_base_;
  std::string extraction_directory_;
};

}  // namespace vx

#endif  // VANTORIX_INSTALLER_INSTALLER_H_
