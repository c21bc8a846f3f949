/*
 * Turns the stored settings of one program job into a process start. LaunchProgram reads the
 * settings, works out the command, resolving a shortcut if the program is one, and commits the
 * record of the start before anything runs. One of three launch methods then fills a single
 * StartResult, or an error is put there without a launch. The end of the function reads that
 * result alone, so each way to fail gives the same log line and the same job state.
 */
#include "service/program_launch.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/command_line.h"
#include "platform/file_info.h"
#include "platform/iso_time.h"
#include "platform/shell_link.h"
#include "platform/tick_timer.h"
#include "scheduling/recorded_start.h"
#include "store/brell_reg_ini_file.h"
#include "store/store_pass.h"
#include "store/value_read.h"

namespace vx {
namespace {

// Show states, as the window settings are still worked out (and logged) for
// jobs moved from Windows, though a server shows no windows.
constexpr int kShowDefault = 10;
constexpr int kShowMaximized = 3;
constexpr int kShowMinimized = 2;
constexpr int kShowHidden = 0;
constexpr int kShowNormal = 1;

// Eight upper-case digits padded with zeros, so error 2 reads 00000002; the eight digits and the
// closing zero fit the buffer easily.
std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// The three characters after the dot of the file extension, in upper case.
std::string Extension3(const std::string& path) {
  // Both kinds of slash count, since paths may come from Windows. A dot before the last slash
  // belongs to a folder, so "/a.d/run" has no extension. Just three characters are kept:
  // "x.lnkfile" gives "LNK" too.
  size_t slash = path.find_last_of("/\\");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return ToUpperAscii(path.substr(dot + 1, 3));
}

// What is to be started, as worked out before the launch. A shortcut that cannot be read sets
// valid to false and keeps its error here, so that the start is still recorded and the failure
// reported in the usual place.
struct Command {
  std::string text;
  std::string start_directory;
  int show_state = kShowDefault;
  bool valid = true;
  std::string error;
};

// A shortcut's target and arguments replace the job's command, and its working
// directory (or its target's folder) replaces the start directory.
bool ResolveShortcut(const std::string& program, Command* command) {
  Shortcut shortcut;
  bool is_lnk = Extension3(program) == "LNK";
  bool read = is_lnk ? ReadShellLinkFile(program, &shortcut, &command->error)
                     : ReadDesktopEntryFile(program, &shortcut, &command->error);
  if (!read) return false;
  // The target is quoted so that a path with blanks stays one argument.
  command->text = shortcut.arguments.empty()
                      ? QuoteArgument(shortcut.target)
                      : QuoteArgument(shortcut.target) + " " + shortcut.arguments;
  command->start_directory =
      shortcut.working_dir.empty() ? DirectoryPart(shortcut.target) : shortcut.working_dir;
  switch (shortcut.window) {
    case ShortcutWindow::kNormal:
      command->show_state = kShowNormal;
      break;
    case ShortcutWindow::kMinimized:
      command->show_state = kShowMinimized;
      break;
    case ShortcutWindow::kMaximized:
      command->show_state = kShowMaximized;
      break;
    case ShortcutWindow::kUnset:
      break;
  }
  return true;
}

// The run's own output file when runs are recorded, else "" (the service's own streams).
std::string RunOutput(ServiceContext& context, const TList& record) {
  // A run with id 0 has no entry of its own to attach output to, so it is treated as if nothing
  // were recorded.
  return context.runs != nullptr && record.RunId != 0
             ? context.runs->OutputFile(record.JobName, record.RunId)
             : "";
}

bool IsShortcut(const std::string& program) {
  if (Extension3(program) == "LNK") return true;
  // The size test demands a name before the ending, so a file called just ".desktop" is no
  // shortcut. This ending must be in lower case, whereas LNK is accepted in either case.
  return program.size() > 8 && program.compare(program.size() - 8, 8, ".desktop") == 0;
}

}  // namespace

std::string DirectoryPart(const std::string& path) {
  // Only "/" separates folders here, unlike in Extension3.
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool LaunchProgram(ServiceContext& context, const JobRun& run) {
  // A reference, so that the state and process set below reach the job table itself.
  TList& record = context.table[run.slot];
  const std::string& job = record.JobName;
  TBrellRegIniFile store(context.source, context.JobGroupKey());
  Command command;
  command.start_directory = run.start_directory;
  ProcessStart request;
  request.environment = {"VX_DUE_TIME=" + IsoTimeText(FromWallMilliseconds(run.due_ms))};
  switch (ReadValue(store, job, values::kWinType)) {
    case 0:
      switch (ReadValue(store, job, values::kWinAppearance)) {
        case 0:
          command.show_state = kShowDefault;
          break;
        case 1:
          command.show_state = kShowMaximized;
          break;
        case 2:
          command.show_state = kShowMinimized;
          break;
        case 3:
          command.show_state = kShowHidden;
          break;
        default:
          break;
      }
      // Every priority runs at the normal priority, as the stored values always did.
      ReadValue(store, job, values::kWinPriority);
      break;
    case 1:
      // Window type 1 changes nothing but the process group; the appearance setting is read for
      // type 0 only.
      request.new_process_group = true;
      break;
    default:
      break;
  }
  if (ReadValue(store, job, values::kEndScreenSaver)) {
    // Only a service that shares a display has a screen saver in the way;
    // xdg-screensaver ends it there, and the launch does not wait for that.
    bool reset = std::getenv("DISPLAY") != nullptr &&
                 context.launcher->StartDetached({.argv = {"xdg-screensaver", "reset"}}).started;
    if (context.debug()) {
      context.log.Log(reset ? "Debug:  Screensaver found to deactivate!"
                            : "Debug:  No screensaver found to deactivate",
                      job);
    }
  }

  std::string program = ReadValue(store, job, values::kProgram);
  std::string arguments = ReadValue(store, job, values::kCommandLine);
  if (IsShortcut(program)) {
    command.valid = ResolveShortcut(program, &command);
    // The shortcut gave no command, so the failure line names the shortcut file instead.
    if (!command.valid) command.text = program;
  } else {
    // Joined as stored; method 0 splits the text again. "/bin/sh" with "-c 'exit 3'" becomes the
    // three arguments /bin/sh, -c and exit 3.
    command.text = arguments.empty() ? program : program + " " + arguments;
  }

  int method = ReadValue(store, job, values::kWinApp);
  // Recorded and committed before the launch, so a start that happened is
  // never missing from the record, whatever ends the service right after it.
  RecordStart(store, job, context.clock->Now());
  CommitStoreWrites(context.source);
  StartResult result;
  if (!command.valid) {
    // Nothing is launched, but the start time has already been committed, as for the other
    // failures.
    result.error_code = ENOEXEC;
    result.error_text = command.error;
  } else if (method == 0 || method == 1) {
    if (context.debug()) {
      context.log.Log(std::string(method == 0 ? "Debug:  CreateProcess Cmd Line: Pgm: "
                                              : "Debug:  CreateProcess App Line: Pgm: ") +
                          command.text + " Dir: " + command.start_directory,
                      job);
    }
    request.working_directory = command.start_directory;
    request.output_file = RunOutput(context, record);
    if (method == 1) {
      // The whole text is one path and PATH is not searched: "/bin/sleep 600" would be looked for
      // as a file of that name, blank included.
      request.argv = {command.text};
      request.search_path = false;
      result = context.launcher->Start(request);
    } else if (std::string error;
               !SplitCommandLine(command.text, &request.argv, &error) || request.argv.empty()) {
      // Reached for a text that cannot be split and also for an empty command, which splits well
      // but leaves no program to run.
      result.error_code = EINVAL;
      result.error_text = error;
    } else {
      result = context.launcher->Start(request);
    }
  } else if (method == 2) {
    if (context.debug()) {
      context.log.Log(
          "Debug:  ShellExecute: Pgm: " + command.text + " Dir: " + command.start_directory, job);
    }
    request.working_directory = command.start_directory;
    request.output_file = RunOutput(context, record);
    std::vector<std::string> args;
    std::string error;
    // Only the arguments are split; the program is passed on whole, so a path with blanks needs no
    // quotes with this method.
    if (!SplitCommandLine(arguments, &args, &error)) {
      result.error_code = EINVAL;
      result.error_text = error;
    } else {
      bool executable = IsExecutableFile(program);
      const char* opener = std::getenv("VX_XDG_OPEN");
      // An executable is run by its own path. Anything else becomes the first argument of the
      // opener, which VX_XDG_OPEN can replace and which is looked up on PATH. The job's arguments
      // follow in both cases.
      request.argv = {executable ? program : (opener != nullptr ? opener : "xdg-open")};
      if (!executable) request.argv.push_back(program);
      request.argv.insert(request.argv.end(), args.begin(), args.end());
      request.search_path = !executable;
      result = context.launcher->StartDetached(request);
    }
  } else {
    // An unknown method counts as a failed start rather than falling back to another method.
    result.error_code = EINVAL;
  }

  if (!result.started) {
    // The failed start is marked as made and ended, so the record does not look like a running
    // job; retries are left to the caller, which learns of the failure from the return value.
    record.StartedThisMinute = true;
    record.State = kJobEnded;
    context.log.Log(" failed to start \"" + command.text +
                        "\" err: " + Hex8(static_cast<uint32_t>(result.error_code)),
                    job);
    return false;
  }
  record.ProcessHandle = result.handle;
  // A detached start leaves no process to watch, so the id is set to 0 whatever the launcher
  // returned.
  record.ProcessId = method == 2 ? 0 : result.pid;
  if (context.settings.log_job_starts) {
    context.log.Log("Job  started ok \"" + command.text + "\" (" + Hex8(record.ProcessHandle) + ")",
                    job);
  }
  if (context.debug()) {
    // The three labels with eight digits each take 45 characters, well within the buffer; a longer
    // format has to be checked against it.
    char ids[64];
    std::snprintf(ids, sizeof ids, "Proc:%08X Thread:%08X ProcId:%8X", record.ProcessHandle, 0u,
                  static_cast<uint32_t>(record.ProcessId));
    context.log.Log("Debug:  Job OK " + command.text + "\" (" + ids +
                        ") (ActiveJobs=" + std::to_string(context.running_count) + ")",
                    job);
  }
  return true;
}

}  // namespace vx
