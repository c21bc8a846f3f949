// New, copy, rename and remove from the console: the fields of the new-job
// form are those of `vxctl job add`, and every change goes through the same
// JobEditCommands as vxctl (the catalogue's checks, one transaction, the
// change signal).

#include <optional>
#include <sstream>

#include "console/command_reply.h"
#include "console/console_api.h"
#include "ctl/job_edit_commands.h"
#include "ctl/reg_commands.h"
#include "platform/hive_set.h"

namespace vx {
namespace {

// The form's fields as vxctl job add's options, or why not.
std::string AddOptions(const nlohmann::json& fields, JobAddOptions* options) {
  // These tables tie each JSON field name to the member of `options` it fills. The pointers reach
  // straight into the caller's struct, so a matching field is written at once and a later error
  // leaves the earlier ones set; the caller must drop `options` when a reason comes back.
  const std::pair<const char*, std::string*> texts[] = {{"at", &options->at},
                                                        {"times", &options->times},
                                                        {"every", &options->every},
                                                        {"afterStart", &options->after_start},
                                                        {"program", &options->program},
                                                        {"args", &options->args},
                                                        {"type", &options->type},
                                                        {"days", &options->days},
                                                        {"monthDays", &options->month_days},
                                                        {"nthWeekday", &options->nth_weekday},
                                                        {"everyDays", &options->every_days},
                                                        {"from", &options->from},
                                                        {"dates", &options->dates}};
  const std::pair<const char*, bool*> flags[] = {
      {"onDemand", &options->on_demand}, {"lastDay", &options->last_day}, {"hold", &options->hold}};
  for (const auto& [field, value] : fields.items()) {
    // NewJob has already read the name through NameField, so it is passed over here instead of
    // being refused as unknown.
    if (field == "name") continue;
    bool known = false;
    for (const auto& [name, text] : texts) {
      if (field != name) continue;
      // Numbers are refused too: {"everyDays": "2"} is taken and {"everyDays": 2} is not, which is
      // why the form's script sends its number inputs as text.
      if (!value.is_string()) return field + ": the value must be a text";
      *text = value.get<std::string>();
      known = true;
    }
    for (const auto& [name, flag] : flags) {
      if (field != name) continue;
      if (!value.is_boolean()) return field + ": the value must be true or false";
      *flag = value.get<bool>();
      known = true;
    }
    // An unknown field is an error, not ignored, so a misspelt schedule field cannot quietly give
    // a job another schedule than the one asked for.
    if (!known) return field + ": not a field of a new job";
  }
  // The empty string is the success value that NewJob tests for.
  return "";
}

// A name field of a request: a non-empty text.
bool NameField(const nlohmann::json& fields, const char* field, std::string* name) {
  // The object test must stay first, because json's value() throws on anything but an object. A
  // missing field gives null, which is not a string, so the unchecked lookup below is reached only
  // when the field is there.
  if (!fields.is_object() || !fields.value(field, nlohmann::json()).is_string()) return false;
  *name = fields[field].get<std::string>();
  return true;
}

// One call of the job editor on the home; its failure as the API's error.
// On success the next starts are planned anew and `done` holds its message.
template <typename Call>
std::optional<ApiReply> Edit(const std::string& home, NextStartPlanner& planner, Call call,
                             std::string* done) {
  // The hives and both streams are declared before the editor that is handed them, so they are
  // destroyed after it.
  HiveSet hives(home);
  std::ostringstream out, err;
  JobEditCommands commands(home, &hives, out, err);
  // A failure leaves here with the text of `err`, before the planner is touched and with `done`
  // unchanged.
  if (int code = call(commands); code != kExitOk) return Error(HttpStatusOf(code), Message(err));
  planner.Forget();
  *done = Message(out);
  // No reply means success: callers return a reply they get as it is and otherwise build their
  // own.
  return std::nullopt;
}

// Copy or rename: {"job", "name"}.
ApiReply ToNewName(const std::string& home, NextStartPlanner& planner,
                   const nlohmann::json& request, bool rename) {
  std::string name, new_name, done;
  if (!NameField(request, "job", &name) || !NameField(request, "name", &new_name)) {
    return Error(400, "send {\"job\": name, \"name\": new name}");
  }
  std::optional<ApiReply> failed = Edit(
      home, planner,
      [&](JobEditCommands& commands) {
        // Capturing by reference is sound because Edit runs the call before it returns.
        return rename ? commands.Rename(name, new_name) : commands.Copy(name, new_name);
      },
      &done);
  if (failed) return *failed;
  // The reply is worded here and not taken from `done`: "renamed a to b", or "copied a as b". Its
  // "name" is what the page's script opens next.
  std::string message = (rename ? "renamed " : "copied ") + name + (rename ? " to " : " as ");
  return ApiReply{200, {{"message", message + new_name}, {"name", new_name}}};
}

}  // namespace

ApiReply ConsoleApi::NewJob(const nlohmann::json& fields) {
  std::string name, done;
  // This comes before AddOptions because it also establishes that `fields` is an object, whose
  // items AddOptions then walks.
  if (!NameField(fields, "name", &name)) return Error(400, "give the new job's name");
  JobAddOptions options;
  if (std::string why = AddOptions(fields, &options); !why.empty()) return Error(400, why);
  std::optional<ApiReply> failed = Edit(
      home_, planner_, [&](JobEditCommands& commands) { return commands.Add(name, options); },
      &done);
  if (failed) return *failed;
  return ApiReply{200, {{"message", done}, {"name", name}}};
}

ApiReply ConsoleApi::CopyJob(const nlohmann::json& request) {
  return ToNewName(home_, planner_, request, false);
}

ApiReply ConsoleApi::RenameJob(const nlohmann::json& request) {
  return ToNewName(home_, planner_, request, true);
}

ApiReply ConsoleApi::RemoveJob(const nlohmann::json& request) {
  std::string name, done;
  if (!NameField(request, "job", &name)) return Error(400, "send {\"job\": name}");
  std::optional<ApiReply> failed = Edit(
      home_, planner_, [&](JobEditCommands& commands) { return commands.Remove(name); }, &done);
  if (failed) return *failed;
  // No name is returned, as there is no job page left to open; the page's script goes to the start
  // page instead.
  return ApiReply{200, {{"message", done}}};
}

}  // namespace vx
