/*
 * Reduces a job's record to a single status character, keeps it in the job's descriptor and writes
 * status files for one job or all of them. A descriptor holds the custom time type at position 0,
 * the status at 3 and the job name from 4 on. The file is built from descriptors wherever they
 * exist, so a refresh must store the new digit before it writes. The table record supplies the
 * status only for a job without a descriptor.
 */
#include "followup/job_status_file.h"

#include <vector>

#include "logs/date_text.h"
#include "platform/replace_file.h"
#include "runtime/job_loader.h"
#include "store/brell_reg_ini_file.h"
#include "store/safe_store_read.h"
#include "store/value_read.h"

namespace vx {
namespace {

constexpr char kUnknownText[] = "? unknown";

struct Section {
  std::string name;
  std::string status;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// A closing bracket or line break would end the section header early. WriteSections leaves such a
// job out and still writes the others.
bool CanBeSection(const std::string& name) {
  return name.find_first_of("]\r\n") == std::string::npos;
}

// As the INI reader strips surrounding blanks and one pair of quotes, such a value is quoted.
std::string EncodeValue(const std::string& value) {
  // A value with a blank at either end, or already in matching quotes, gets an outer pair for the
  // reader to strip. A lone quote mark is left as it is, since a pair needs two characters.
  bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                  (value.size() >= 2 && value.front() == value.back() &&
                                   (value.front() == '"' || value.front() == '\'')));
  return quote ? "\"" + value + "\"" : value;
}

char CustomTimeTypeChar(const TList& record) {
  return record.CustomTimeType >= 0 && record.CustomTimeType <= 9
             ? static_cast<char>('0' + record.CustomTimeType)
             : '?';
}

std::string SectionStatus(const std::string& descriptor) {
  if (descriptor.size() < 4) return kUnknownText;
  return JobStatusText(descriptor[3], descriptor[0]);
}

bool WriteSections(ServiceContext& context, const std::string& path,
                   const std::vector<Section>& sections) {
  // Taken once, so that the date and the time belong to the same moment.
  LocalDateTime now = context.clock->Now();
  std::string text =
      "[SaveFileInfo]\nsFileType=Vantorix Job List Status File\nsSaveDate=" + DateText(now) +
      "\nsSaveTime=" + TimeText(now) + "\n";
  for (const Section& section : sections) {
    if (!CanBeSection(section.name)) continue;
    text += "\n[" + section.name + "]\nJob Name=" + EncodeValue(section.name) +
            "\nStatus=" + section.status + "\n";
  }
  return ReplaceFileContents(path, text);
}

// The one job's section: from its descriptor, else from `digit` and `custom_time_type`.
Section OneJob(const ServiceContext& context, const std::string& job_name, char digit,
               char custom_time_type) {
  // The descriptor wins over the digit passed in, which counts only for a job that has none.
  int index = DescriptorIndex(context, job_name);
  if (index >= 0) return {job_name, SectionStatus(context.descriptors[index])};
  return {job_name, JobStatusText(digit, custom_time_type)};
}

std::vector<Section> AllJobs(const ServiceContext& context) {
  std::vector<Section> sections;
  sections.reserve(context.descriptors.size());
  for (const std::string& descriptor : context.descriptors) {
    // Taking the name from position 4 would throw on a shorter descriptor.
    if (descriptor.size() < 4) continue;
    sections.push_back({descriptor.substr(4), SectionStatus(descriptor)});
  }
  return sections;
}

// Writes the file after a status change by the refresh settings.
void WriteAfterChange(ServiceContext& context, const std::string& job_name, char digit,
                      char custom_time_type) {
  TBrellRegIniFile store(context.source, kRootKey);
  // The settings are read at each change, so an edit takes effect with the next one.
  if (!SafeReadValue(store, "Config", values::kWriteJobStatusFile)) return;
  int32_t flag = SafeReadValue(store, "Config", values::kJobStatusFlag);
  std::string path = SafeReadValue(store, "Config", values::kJobStatusFile);
  if (path.empty()) return;
  // Flag 0 lists all jobs; flag 1 replaces the file with the changed job alone. Other values write
  // nothing.
  if (flag == 0) {
    WriteSections(context, path, AllJobs(context));
  } else if (flag == 1) {
    WriteSections(context, path, {OneJob(context, job_name, digit, custom_time_type)});
  }
}

void StoreDigit(ServiceContext& context, const std::string& job_name, char digit) {
  int index = DescriptorIndex(context, job_name);
  if (index >= 0 && context.descriptors[index].size() >= 4) context.descriptors[index][3] = digit;
}

}  // namespace

char JobStatusDigit(const TList& record) {
  // Hold is decided before State, so a job that is still running but has Hold 1 shows as held, not
  // active.
  switch (record.Hold) {
    case 0:
      switch (record.State) {
        case kJobWaiting:
          return kStatusWaiting;
        case kJobRunning:
        case kJobRunningComplete:
          return kStatusActive;
        case kJobEnded:
          return kStatusComplete;
        default:
          return kStatusUnknown;
      }
    case 1:
      return kStatusHeld;
    case 2:
      return kStatusPausedByFailure;
    default:
      return kStatusUnknown;
  }
}

std::string JobStatusText(char digit, char custom_time_type) {
  switch (digit) {
    case kStatusWaiting:
      // The time type matters only while waiting: with '5' the job reads demand, but once it runs
      // it reads active like the others.
      return custom_time_type == '5' ? "demand" : "waiting";
    case kStatusActive:
      return "active";
    case kStatusComplete:
      return "complete";
    case kStatusHeld:
      return "hold";
    case kStatusPausedByFailure:
      return "paused by Failure";
    default:
      return kUnknownText;
  }
}

void RefreshJobStatus(ServiceContext& context, int slot, const std::string& job_name) {
  char digit = kStatusUnknown;
  char custom_time_type = '?';
  // For a slot outside the table the descriptor is left untouched, so the file repeats the status
  // last stored there.
  if (slot >= 0 && slot < TTList::kSlots) {
    const TList& record = context.table[slot];
    digit = JobStatusDigit(record);
    custom_time_type = CustomTimeTypeChar(record);
    StoreDigit(context, job_name, digit);
  }
  WriteAfterChange(context, job_name, digit, custom_time_type);
}

void RefreshJobStatusAfterHoldChange(ServiceContext& context, const std::string& job_name,
                                     bool held) {
  int slot = context.table.FindByName(job_name);
  // A loaded record decides the status, so the caller must have set its Hold already.
  if (slot >= 0) {
    RefreshJobStatus(context, slot, job_name);
    return;
  }
  // Without a record there is no State to consult, so a released job is taken as waiting.
  char digit = held ? kStatusHeld : kStatusWaiting;
  StoreDigit(context, job_name, digit);
  int index = DescriptorIndex(context, job_name);
  char custom_time_type = index >= 0 ? context.descriptors[index][0] : '?';
  WriteAfterChange(context, job_name, digit, custom_time_type);
}

bool WriteJobStatusFile(ServiceContext& context, const std::string& job_name,
                        const std::string& path) {
  // An empty name selects all jobs, taken from the descriptors as they stand; nothing is
  // recomputed from the table.
  if (job_name.empty()) return WriteSections(context, path, AllJobs(context));
  char digit = kStatusUnknown;
  char custom_time_type = '?';
  int slot = context.table.FindByName(job_name);
  if (slot >= 0) {
    digit = JobStatusDigit(context.table[slot]);
    custom_time_type = CustomTimeTypeChar(context.table[slot]);
  }
  return WriteSections(context, path, {OneJob(context, job_name, digit, custom_time_type)});
}

void WriteJobStatusFileAtStartOrStop(ServiceContext& context) {
  TBrellRegIniFile store(context.source, kRootKey);
  // This has its own switch, and the file lists all jobs whatever the job status flag says.
  if (!SafeReadValue(store, "Config", values::kWriteJSFileOnStartup)) return;
  std::string path = SafeReadValue(store, "Config", values::kJobStatusFile);
  if (!path.empty()) WriteJobStatusFile(context, "", path);
}

}  // namespace vx
