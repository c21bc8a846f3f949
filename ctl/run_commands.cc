/*
 * Answers questions about recorded runs by reading the history database of the home and printing
 * its rows as tab-separated lines or as JSON. Each command opens the database for itself, and one
 * that does not open leads to the same answer as a history with no matching rows. Answers go to
 * out_ and refusals to err_, with the exit code telling them apart. Output goes one step further,
 * from the row to the run's output file, and while following it takes turns between reading the
 * file and looking the row up again.
 */
#include "ctl/run_commands.h"

#include <limits>
#include <ostream>
#include <vector>

#include "ctl/json_text.h"
#include "ctl/reg_commands.h"
#include "logs/date_text.h"
#include "logs/run_output_read.h"
#include "logs/run_paths.h"
#include "platform/pause.h"
#include "platform/run_history_database.h"
#include "platform/tick_timer.h"

namespace vx {
namespace {

constexpr int kFollowPollMs = 200;
// Missed runs listed at most, so that a month of an every-second job does
// not flood a terminal; --since narrows the list.
constexpr int kMostMissed = 100'000;

// Zero means the time is not set, so it gives an empty text and not the date of the epoch.
std::string TimeOf(int64_t ms) {
  if (ms == 0) return "";
  return DateTimeText(FromWallMilliseconds(ms));
}

// Three decimals keep each millisecond: 1500 gives "1.500". RowJson puts the text in unquoted, as
// a number.
std::string Seconds(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000.0);
  return text;
}

std::string ResultText(const RunRow& row) {
  return row.reason.empty() ? row.result : row.result + " (" + row.reason + ")";
}

// An exit code that is not there and the duration of a run without an end time become null, so a
// run still going is not taken for one that lasted 0.000 seconds.
std::string RowJson(const RunRow& row) {
  std::string exit_code = row.exit_code ? std::to_string(*row.exit_code) : "null";
  bool ended = row.end_ms != 0;
  return "{\"run\": " + std::to_string(row.id) + ", \"job\": " + JsonText(row.job) +
         ", \"host\": " + JsonText(row.host) + ", \"trigger\": " + JsonText(row.trigger) +
         ", \"due\": " + JsonText(TimeOf(row.due_ms)) +
         ", \"start\": " + JsonText(TimeOf(row.start_ms)) +
         ", \"end\": " + JsonText(TimeOf(row.end_ms)) +
         ", \"duration_seconds\": " + (ended ? Seconds(row.duration_ms) : "null") +
         ", \"exit_code\": " + exit_code + ", \"result\": " + JsonText(row.result) +
         ", \"reason\": " + JsonText(row.reason) + ", \"retries\": " + std::to_string(row.retries) +
         ", \"output\": " + JsonText(row.output) + "}";
}

}  // namespace

int RunCommands::JobRuns(const std::string& job, int last, bool json) {
  std::string error;
  std::unique_ptr<RunHistoryDatabase> db =
      RunHistoryDatabase::Open(RunHistoryPath(home_), false, &error);
  std::vector<RunRow> rows;
  if (db != nullptr) rows = db->JobRuns(job, last);
  // JSON is answered before the check for no rows: a script gets [] and kExitOk where the text
  // form gives kExitNotFound.
  if (json) {
    out_ << "[";
    for (size_t i = 0; i < rows.size(); ++i) out_ << (i == 0 ? "" : ", ") << RowJson(rows[i]);
    out_ << "]\n";
    return kExitOk;
  }
  if (rows.empty()) {
    err_ << "vxctl: no runs of " << job << " are recorded\n";
    return kExitNotFound;
  }
  out_ << "RUN\tSTART\tDURATION\tEXIT\tRESULT\tTRIGGER\n";
  for (const RunRow& row : rows) {
    // A run without a start time shows its due time in the START column.
    out_ << row.id << "\t" << TimeOf(row.start_ms != 0 ? row.start_ms : row.due_ms) << "\t"
         << (row.end_ms != 0 ? Seconds(row.duration_ms) + "s" : "") << "\t"
         << (row.exit_code ? std::to_string(*row.exit_code) : "") << "\t" << ResultText(row) << "\t"
         << row.trigger << "\n";
  }
  return kExitOk;
}

int RunCommands::Output(const std::string& job, int64_t run_id, bool follow) {
  std::string error;
  std::unique_ptr<RunHistoryDatabase> db =
      RunHistoryDatabase::Open(RunHistoryPath(home_), false, &error);
  std::optional<RunRow> row;
  if (db != nullptr && run_id != 0) {
    row = db->FindRun(job, run_id);
  } else if (db != nullptr) {
    // The newest run that has output (a missed run has none).
    for (const RunRow& candidate : db->JobRuns(job, 100)) {
      // With no id given, only the 100 newest runs are searched; output older than that has to be
      // asked for by its id.
      if (!candidate.output.empty()) {
        row = candidate;
        break;
      }
    }
  }
  // A database that did not open also ends here, since row is then still empty. The loop below
  // relies on this when it uses db.
  if (!row) {
    err_ << "vxctl: no such run of " << job << " is recorded\n";
    return kExitNotFound;
  }
  if (row->output.empty()) {
    err_ << "vxctl: run " << row->id << " of " << job << " has no output file\n";
    return kExitNotFound;
  }
  // The path is made again from the job and id: the file of this run, wherever
  // the row says it is.
  std::string path = RunOutputPath(home_, row->job, row->id);
  int64_t printed = 0;
  for (;;) {
    // The state is settled before the file is read. A run that ends during the read still counts
    // as running, so one more round fetches its last output. If the row has vanished meanwhile,
    // this read is the last.
    bool running = follow && row && row->result == "running";
    // Cut at the front while followed: printed on from the cut line.
    RunOutputPiece piece = ReadRunOutput(path, printed, std::numeric_limits<int64_t>::max());
    out_ << piece.data << std::flush;
    // The next round starts at this offset, so nothing is printed twice.
    printed = piece.next;
    if (!running) break;
    Pause(kFollowPollMs);
    row = db->FindRun(job, row->id);
  }
  return kExitOk;
}

int RunCommands::Missed(std::optional<LocalDateTime> since, bool json) {
  std::string error;
  std::unique_ptr<RunHistoryDatabase> db =
      RunHistoryDatabase::Open(RunHistoryPath(home_), false, &error);
  std::vector<RunRow> rows;
  if (db != nullptr) rows = db->Missed(since ? WallMilliseconds(*since) : 0, kMostMissed);
  if (json) {
    out_ << "[";
    for (size_t i = 0; i < rows.size(); ++i) out_ << (i == 0 ? "" : ", ") << RowJson(rows[i]);
    out_ << "]\n";
    return kExitOk;
  }
  // No missed runs is a good answer and not an error: the heading stands alone and the code is
  // kExitOk.
  out_ << "DUE\tJOB\tREASON\tTRIGGER\n";
  for (const RunRow& row : rows) {
    out_ << TimeOf(row.due_ms) << "\t" << row.job << "\t" << row.reason << "\t" << row.trigger
         << "\n";
  }
  return kExitOk;
}

}  // namespace vx
