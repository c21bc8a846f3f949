/*
 * Answers three console requests with JSON: the last runs of a job, a piece of one run's output,
 * and a timeline from one day back to one day ahead. Runs and Output check their text parameters
 * first and reply 400 before the history is opened. Each request opens the history anew and treats
 * one that cannot be opened as having no rows. Timeline joins past runs from the history with the
 * planner's starts, then lists them by the jobs that the service status names.
 */
#include "console/run_history_api.h"

#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "console/day_timeline.h"
#include "ctl/job_commands.h"
#include "logs/date_text.h"
#include "logs/run_output_read.h"
#include "logs/run_paths.h"
#include "platform/hive_set.h"
#include "platform/run_history_database.h"
#include "platform/tick_timer.h"
#include "store/storable.h"

namespace vx {
namespace {

ApiReply Error(int status, const std::string& text) { return ApiReply{status, {{"error", text}}}; }

// Why `job` cannot be a job's name (a key name of the store), or "".
std::string JobNameFault(const std::string& job) {
  if (job.empty()) return "give the job's name";
  // The backslash is refused separately from KeyPathFault, which judges a whole key path, so that
  // the name stays a single key.
  if (job.find('\\') != std::string::npos || !KeyPathFault(job).empty()) {
    return "that is not a job name";
  }
  return "";
}

// A count or offset in decimal digits only (no sign, no blanks), else nullopt.
std::optional<int64_t> Whole(const std::string& text) {
  // At most 15 digits keeps the value below 10^15, far inside int64_t, so the loop needs no
  // overflow check.
  if (text.empty() || text.size() > 15) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A time of 0 stands for "none" and becomes an empty text.
std::string TimeText(int64_t ms) { return ms == 0 ? "" : DateTimeText(FromWallMilliseconds(ms)); }

// Null when the history cannot be opened. The error text is dropped: Runs then replies with an
// empty list, Output with 404, and Timeline without past marks.
std::unique_ptr<RunHistoryDatabase> OpenHistory(const std::string& home) {
  std::string error;
  return RunHistoryDatabase::Open(RunHistoryPath(home), false, &error);
}

// The length of `data` without a UTF-8 sequence cut short at its end, which
// the next piece completes.
size_t WholeSequences(const std::string& data) {
  size_t size = data.size();
  // Walks back over continuation bytes (10xxxxxx) to the last lead byte and compares the length it
  // announces with the bytes present. "caf\xc3" stops at back = 1 with length 2, so 3 of the 4
  // bytes are kept; "caf\xc3\xa9" stops at back = 2 with length 2 and is kept whole.
  for (size_t back = 1; back <= 4 && back <= size; ++back) {
    auto c = static_cast<unsigned char>(data[size - back]);
    if ((c & 0xC0) == 0x80) continue;
    size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? size - back : size;
  }
  // Reached for empty data or when the last bytes are all continuation bytes, up to four of them.
  // No lead byte is there to wait for, so nothing is held back.
  return size;
}

nlohmann::json RunJson(const RunRow& row) {
  // A run without an end has no duration yet, so the field is null and not 0, which would look
  // like a run that took no time.
  bool ended = row.end_ms != 0;
  return {{"run", row.id},
          {"trigger", row.trigger},
          {"due", TimeText(row.due_ms)},
          {"start", TimeText(row.start_ms)},
          {"end", TimeText(row.end_ms)},
          {"duration", ended ? nlohmann::json(static_cast<double>(row.duration_ms) / 1000.0)
                             : nlohmann::json()},
          {"exitCode", row.exit_code ? nlohmann::json(*row.exit_code) : nlohmann::json()},
          {"result", row.result},
          {"reason", row.reason},
          {"retries", row.retries},
          {"output", !row.output.empty()}};
}

}  // namespace

ApiReply RunHistoryApi::Runs(const std::string& job, const std::string& last) {
  if (std::string fault = JobNameFault(job); !fault.empty()) return Error(400, fault);
  std::optional<int64_t> count = last.empty() ? kDefaultRuns : Whole(last);
  if (!count || *count < 1 || *count > kMostRuns) {
    return Error(400, "last takes a number of runs from 1 to " + std::to_string(kMostRuns));
  }
  nlohmann::json runs = nlohmann::json::array();
  if (std::unique_ptr<RunHistoryDatabase> history = OpenHistory(home_)) {
    for (const RunRow& row : history->JobRuns(job, static_cast<int>(*count))) {
      runs.push_back(RunJson(row));
    }
  }
  return ApiReply{200, {{"job", job}, {"runs", runs}}};
}

ApiReply RunHistoryApi::Output(const std::string& job, const std::string& run,
                               const std::string& from) {
  if (std::string fault = JobNameFault(job); !fault.empty()) return Error(400, fault);
  std::optional<int64_t> id = Whole(run);
  // Whole accepts no sign, so 0 is the one parsed value left to refuse.
  if (!id || *id == 0) return Error(400, "run takes a run id (a number from 1)");
  std::optional<int64_t> offset = from.empty() ? 0 : Whole(from);
  if (!offset) return Error(400, "from takes a byte offset");
  std::unique_ptr<RunHistoryDatabase> history = OpenHistory(home_);
  std::optional<RunRow> row;
  if (history != nullptr) row = history->FindRun(job, *id);
  if (!row) return Error(404, "no such run of " + job + " is recorded");
  if (row->output.empty()) {
    return Error(404, "run " + std::to_string(row->id) + " of " + row->job + " has no output file");
  }
  bool running = row->result == "running";
  // The path is built from the row found, so no output is read for a run the history does not
  // hold.
  RunOutputPiece piece =
      ReadRunOutput(RunOutputPath(home_, row->job, row->id), *offset, kOutputPieceBytes);
  // More bytes can follow while the run goes on or the file has more to read, so a cut sequence is
  // left for the next piece. The final piece of an ended run is kept as it is, since nothing would
  // complete it.
  if (running || piece.next < piece.size) {
    size_t whole = WholeSequences(piece.data);
    // `next` moves back by the bytes cut off, so a call with it as `from` reads them again. A
    // piece of 100 bytes from offset 0 that ends in a lone 0xC3 gives 99 bytes of text and next =
    // 99.
    piece.next -= static_cast<int64_t>(piece.data.size() - whole);
    piece.data.resize(whole);
  }
  return ApiReply{200,
                  {{"run", row->id},
                   {"result", row->result},
                   {"running", running},
                   {"text", piece.data},
                   {"next", piece.next},
                   {"size", piece.size},
                   {"restarted", piece.restarted}}};
}

ApiReply RunHistoryApi::Timeline() {
  // The clock is read once, so the window, the history query, the plan and the reply all share the
  // same "now".
  ClockReading now = clock_->Read();
  int64_t now_ms = WallMilliseconds(now.local);
  DayTimeline day(now_ms - kDayMs, now_ms + kDayMs);
  if (std::unique_ptr<RunHistoryDatabase> history = OpenHistory(home_)) {
    history->EachBetween(now_ms - kDayMs, now_ms, [&](const RunRow& row) {
      TimelineKind kind = TimelineKindOf(row.result);
      day.Add(row.job,
              TimelineMark{row.start_ms != 0 ? row.start_ms : row.due_ms, kind,
                           kind == TimelineKind::kMissed ? row.reason : row.trigger, row.id});
      return true;
    });
  }
  // This does not wait for planning, so the starts may be empty or come from an older plan;
  // `planning` in the reply tells the client that a newer one is on its way.
  NextStartPlanner::Result planned = planner_->Next(now);
  for (const PlannedStart& start : *planned.starts) {
    int64_t at = WallMilliseconds(start.at);
    // An older plan can hold starts that have passed by now. They are skipped, because the time
    // before "now" is drawn from the history.
    if (at >= now_ms) day.Add(start.job, TimelineMark{at, TimelineKind::kPlanned, start.why});
  }

  HiveSet hives(home_);
  // JobCommands needs streams to write to; only the returned status is used here, and the text in
  // `sink` is discarded.
  std::ostringstream sink;
  ServiceStatus status =
      JobCommands(home_, &hives, clock_, sink, sink).ReadStatus(/*with_hosts=*/false);
  nlohmann::json jobs = nlohmann::json::array();
  // The status decides which jobs appear and in what order. A job known only to the history or the
  // plan gets no entry, even though its marks were added to `day`.
  for (const JobStatusRow& job : status.jobs) {
    DayTimeline::Row row = day.RowOf(job.name);
    nlohmann::json marks = nlohmann::json::array();
    for (const TimelineMark& mark : row.marks) {
      nlohmann::json out = {{"at", mark.at_ms},
                            {"time", TimeText(mark.at_ms)},
                            {"kind", TimelineKindName(mark.kind)},
                            {"label", mark.label}};
      // A run id of 0 means that there is no recorded run to link to, so the field is left out.
      if (mark.run_id != 0) out["run"] = mark.run_id;
      marks.push_back(std::move(out));
    }
    nlohmann::json bands = nlohmann::json::array();
    for (const TimelineBand& band : row.bands) {
      bands.push_back({{"from", band.from_ms},
                       {"to", band.to_ms},
                       {"fromTime", TimeText(band.from_ms)},
                       {"toTime", TimeText(band.to_ms)},
                       {"kind", TimelineKindName(band.kind)},
                       {"count", band.count},
                       {"label", band.label}});
    }
    jobs.push_back({{"name", job.name}, {"marks", marks}, {"bands", bands}});
  }
  return ApiReply{200,
                  {{"now", now_ms},
                   {"nowText", TimeText(now_ms)},
                   {"from", now_ms - kDayMs},
                   {"to", now_ms + kDayMs},
                   {"planning", planned.planning},
                   {"jobs", jobs}}};
}

}  // namespace vx
