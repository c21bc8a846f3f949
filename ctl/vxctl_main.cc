// vxctl: the administrator's tool for a Vantorix home, nouns first: job
// (definitions, job list files, and run/hold/release through the running
// service), service (its state and commands for it), store (reads and writes,
// .reg files, stored passwords), console (the web console), and plan, check,
// values. The names it had before stay as hidden aliases (old_command_names).

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console/serve_command.h"
#include "ctl/bash_completion.h"
#include "ctl/check_command.h"
#include "ctl/job_commands.h"
#include "ctl/job_edit_commands.h"
#include "ctl/job_group_target.h"
#include "ctl/mailbox_client.h"
#include "ctl/man_page.h"
#include "ctl/old_command_names.h"
#include "ctl/plan_command.h"
#include "ctl/reg_commands.h"
#include "ctl/run_commands.h"
#include "ctl/scramble_command.h"
#include "ctl/store_copy_command.h"
#include "ctl/values_page.h"
#include "platform/clock.h"
#include "platform/core_dump_guard.h"
#include "platform/hive_set.h"
#include "platform/home_dir.h"
#include "platform/secret_input.h"
#include "store/config_source.h"
#include "store/number_text.h"
#include "store/value_catalogue.h"
#include "vantorix_version.h"

int main(int argc, char** argv) {
  CLI::App app{"Vantorix administration tool"};
  app.require_subcommand(1);
  std::string home_option;
  app.add_option("--home", home_option,
                 "Vantorix home directory (default: $VX_HOME or the standard home)");
  app.set_version_flag("--version", std::string("vxctl (Vantorix) ") + vx::kVersionText,
                       "Print the version and exit");
  // The man page and the completion script are written from these same
  // definitions at build time; hidden from --help.
  app.add_flag_callback("--man",
                        [&app] {
                          std::cout << vx::VxctlManPage(app, vx::kVersion);
                          throw CLI::Success();
                        })
      ->group("");
  app.add_flag_callback("--bash-completion",
                        [&app] {
                          std::cout << vx::VxctlBashCompletion(app);
                          throw CLI::Success();
                        })
      ->group("");

  // Commands for the running service, through its outside-control mailbox.
  int timeout_s = 10;
  std::string job, value_name, data;
  vx::MailboxCommand mailbox;
  auto mailbox_command = [&](CLI::App* parent, const char* name, const char* help, int action) {
    CLI::App* sub = parent->add_subcommand(name, help);
    sub->add_option("--timeout", timeout_s, "Seconds to wait for the service (default 10)");
    sub->callback([&mailbox, action] { mailbox.action = action; });
    return sub;
  };
  bool json = false;

  // Jobs: their definitions in the store, job list files, starts and holds
  // through the running service, and what their runs did.
  CLI::App* job_cmd = app.add_subcommand("job", "Define, import, run and hold jobs; their runs");
  job_cmd->require_subcommand(1);
  std::string new_name;
  bool force = false;
  vx::JobAddOptions add_options;
  CLI::App* job_list = job_cmd->add_subcommand("list", "One line per job of the group");
  job_list->add_flag("--json", json, "A JSON array, for scripts");
  CLI::App* job_show =
      job_cmd->add_subcommand("show", "Every value set, and the defaults that apply");
  job_show->add_option("NAME", job)->required();
  job_show->add_flag("--json", json, "One JSON object, for scripts");
  CLI::App* job_add = job_cmd->add_subcommand("add", "Add a job, its values checked");
  job_add->add_option("NAME", job)->required();
  std::vector<CLI::Option*> add_starts = {
      job_add->add_option("--at", add_options.at, "Start at HH:MM[:SS]"),
      job_add->add_option("--times", add_options.times, "Start at each of HH:MM[:SS],..."),
      job_add->add_option("--every", add_options.every,
                          "Start every N seconds (Ns) or minutes (Nm)"),
      job_add->add_option("--after-start", add_options.after_start,
                          "Start N minutes after the service starts"),
      job_add->add_flag("--on-demand", add_options.on_demand, "Start only on request")};
  std::vector<CLI::Option*> add_days = {
      job_add->add_option("--days", add_options.days,
                          "Weekdays to run on: mon,tue,wed,thu,fri,sat,sun"),
      job_add->add_option("--month-days", add_options.month_days,
                          "Days of the month to run on: 1,15"),
      job_add->add_flag("--last-day", add_options.last_day, "Run on the last day of the month"),
      job_add->add_option("--nth-weekday", add_options.nth_weekday,
                          "Run on one weekday of the month: first|second|third|last,DAY"),
      job_add->add_option("--every-days", add_options.every_days,
                          "Run every N days from the day --from"),
      job_add->add_option("--dates", add_options.dates, "Run on the dates yyyy/mm/dd,...")};
  job_add->add_option("--from", add_options.from, "First day of --every-days (yyyy/mm/dd)");
  for (const std::vector<CLI::Option*>& group : {add_starts, add_days}) {
    for (CLI::Option* one : group) {
      for (CLI::Option* other : group) {
        if (one != other) one->excludes(other);
      }
    }
  }
  job_add->add_option("--program", add_options.program, "Program to run");
  job_add->add_option("--args", add_options.args, "Its arguments");
  job_add->add_option("--type", add_options.type, "Job type (iJobType; default 0, a program)");
  job_add->add_flag("--hold", add_options.hold, "Add it held");
  CLI::App* job_set =
      job_cmd->add_subcommand("set", "Write one value, checked against the catalogue");
  job_set->add_option("NAME", job)->required();
  job_set->add_option("VALUE-NAME", value_name)->required();
  job_set->add_option("VALUE", data)->required();
  job_set->add_flag("--force", force, "Write a name or value the catalogue does not know");
  CLI::App* job_unset = job_cmd->add_subcommand("unset", "Delete one value: its default applies");
  job_unset->add_option("NAME", job)->required();
  job_unset->add_option("VALUE-NAME", value_name)->required();
  CLI::App* job_copy = job_cmd->add_subcommand("copy", "Copy a job under a new name");
  CLI::App* job_rename = job_cmd->add_subcommand("rename", "Give a job a new name");
  for (CLI::App* sub : {job_copy, job_rename}) {
    sub->add_option("NAME", job)->required();
    sub->add_option("NEW", new_name)->required();
  }
  CLI::App* job_remove = job_cmd->add_subcommand("remove", "Remove a job");
  job_remove->add_option("NAME", job)->required();
  CLI::App* import_jobs =
      job_cmd->add_subcommand("import", "Import a job list save file into the store");
  std::string jobs_file;
  bool replace = false;
  import_jobs->add_option("FILE", jobs_file)->required();
  import_jobs->add_flag("--replace", replace, "Erase a job that exists before importing it");
  CLI::App* export_jobs =
      job_cmd->add_subcommand("export", "Write the current group as a job list save file");
  export_jobs->add_option("FILE", jobs_file)->required();
  // These need the running service, and say so when it is not there.
  for (auto [name, help, action] : {std::tuple{"run", "Start a job now (the service must run)", 4},
                                    {"hold", "Hold a job (the service must run)", 5},
                                    {"release", "Release a held job (the service must run)", 6}}) {
    mailbox_command(job_cmd, name, help, action)->add_option("JOB", job)->required();
  }
  // The history of runs, as the service recorded it.
  int last_runs = 20;
  CLI::App* job_runs = job_cmd->add_subcommand("runs", "The job's last runs, newest first");
  job_runs->add_option("NAME", job)->required();
  job_runs->add_option("--last", last_runs, "How many (default 20)")->check(CLI::PositiveNumber);
  job_runs->add_flag("--json", json, "A JSON array, for scripts");
  int64_t run_id = 0;
  bool follow = false;
  CLI::App* job_output = job_cmd->add_subcommand("output", "What a run of the job wrote");
  job_output->add_option("NAME", job)->required();
  job_output->add_option("--run", run_id, "The run's id (default: the newest run)")
      ->check(CLI::PositiveNumber);
  job_output->add_flag("--follow", follow, "Go on printing until the run ends");
  CLI::App* runs_cmd = app.add_subcommand("runs", "Runs of all jobs: the due times missed");
  bool missed_runs = false;
  std::string since_text;
  runs_cmd->add_flag("--missed", missed_runs, "The due times that passed without a start")
      ->required();
  CLI::Option* since =
      runs_cmd->add_option("--since", since_text, "'YYYY-MM-DD hh:mm:ss' (default: all kept)");
  runs_cmd->add_flag("--json", json, "A JSON array, for scripts");

  CLI::App* service = app.add_subcommand("service", "The running service: its state and commands");
  service->require_subcommand(1);
  CLI::App* status = service->add_subcommand("status", "Show the service and its jobs");
  status->add_flag("--json", json, "One JSON object, for scripts");
  std::string own_host;
  status->add_option("--host-name", own_host,
                     "The name this machine's service announces itself by, when not the "
                     "machine's name (vxsvc --host-name)");
  mailbox_command(service, "suspend", "Start no jobs until resume", 2);
  mailbox_command(service, "resume", "Start jobs again", 3);
  mailbox_command(service, "group", "Switch the job group (at the next rebuild)", 12)
      ->add_option("NAME", job)
      ->required();
  CLI::App* reload =
      mailbox_command(service, "reload",
                      "Change a global setting and have the service read its settings again", 10);
  reload->add_option("NAME", value_name)->required();
  reload->add_option("VALUE", data)->required();
  CLI::App* log = mailbox_command(service, "log", "Write a line to the job log", 11);
  log->add_option("--job", job, "Job name for the line's job column");
  log->add_option("TEXT", data)->required();

  CLI::App* store = app.add_subcommand("store", "Read and write the configuration store");
  store->require_subcommand(1);
  std::string key, name, value, file, type = "REG_SZ";
  bool regedit4 = false;

  CLI::App* get = store->add_subcommand("get", "Print one value");
  get->add_option("KEY", key)->required();
  get->add_option("NAME", name)->required();

  CLI::App* set = store->add_subcommand("set", "Write one value");
  set->add_option("KEY", key)->required();
  set->add_option("NAME", name)->required();
  set->add_option("VALUE", value)->required();
  set->add_option("--type", type, "REG_SZ (default), REG_EXPAND_SZ or REG_DWORD")
      ->check(CLI::IsMember({"REG_SZ", "REG_EXPAND_SZ", "REG_DWORD"}));

  CLI::App* remove =
      store->add_subcommand("delete", "Delete a value, or a key with its whole tree");
  remove->add_option("KEY", key)->required();
  CLI::Option* remove_name = remove->add_option("NAME", name);

  CLI::App* list = store->add_subcommand("list", "List a key's subkeys and values");
  list->add_option("KEY", key)->required();

  CLI::App* export_cmd = store->add_subcommand("export", "Write a key's tree as a .reg file");
  export_cmd->add_option("KEY", key)->required();
  export_cmd->add_option("FILE", file, "File to write, - for standard output")->required();
  export_cmd->add_flag("--regedit4", regedit4, "Write the 8-bit REGEDIT4 format");

  CLI::App* import_cmd = store->add_subcommand("import", "Apply a .reg file, all of it or nothing");
  import_cmd->add_option("FILE", file, "File to read, - for standard input")->required();

  CLI::App* scramble = store->add_subcommand(
      "scramble",
      "Print the stored form of the password read from standard input, as the service reads it "
      "back");
  // Taken only to refuse it: a password among the arguments is in /proc/PID/cmdline for
  // everybody to read.
  std::vector<std::string> password_argument;
  std::vector<std::string> set_target;
  scramble->add_option("TEXT", password_argument)->group("");
  scramble->add_option("--set", set_target, "KEY NAME: write it into the store instead")
      ->expected(2);

  CLI::App* store_copy = store->add_subcommand(
      "copy", "Copy every hive to PostgreSQL or back to SQLite files, then use the copy");
  std::string copy_to, password_file;
  bool copy_replace = false;
  store_copy
      ->add_option("--to", copy_to,
                   "postgresql://USER@HOST:PORT/DATABASE (no password in it), or sqlite")
      ->required();
  store_copy->add_option("--password-file", password_file,
                         "libpq password file (mode 0600) for the connection; else PGPASSFILE");
  store_copy->add_flag("--replace", copy_replace, "Empty a target hive that holds keys first");

  CLI::App* console = app.add_subcommand("console", "The web console and /metrics");
  console->require_subcommand(1);
  CLI::App* serve = console->add_subcommand("serve", "Serve the web console and /metrics");
  vx::ServeOptions serve_options;
  serve->add_option("--listen", serve_options.listen,
                    std::string("ADDR:PORT to listen on (default ") + vx::kDefaultListen + ")");
  CLI::Option* tls_cert =
      serve->add_option("--tls-cert", serve_options.tls_cert, "PEM certificate for HTTPS");
  CLI::Option* tls_key = serve->add_option("--tls-key", serve_options.tls_key, "Its PEM key");
  tls_cert->needs(tls_key);
  tls_key->needs(tls_cert);
  serve->add_option("--host-name", serve_options.host_names,
                    "A name the console is reached by besides the listen address (repeatable)");
  serve->add_flag("--insecure-http", serve_options.insecure_http,
                  "Allow plain HTTP on an address beyond this machine");
  CLI::App* set_password = console->add_subcommand(
      "set-password", "Read the console password from standard input and keep its hash");

  CLI::App* plan = app.add_subcommand("plan", "Show the starts the scheduler would make");
  std::string from_text;
  int days = 1, hours = 0;
  CLI::Option* from = plan->add_option("--from", from_text, "'YYYY-MM-DD hh:mm:ss' (default: now)");
  CLI::Option* days_option =
      plan->add_option("--days", days, "Days to plan (default 1)")->check(CLI::PositiveNumber);
  plan->add_option("--hours", hours, "Hours to plan instead of days")
      ->check(CLI::PositiveNumber)
      ->excludes(days_option);
  plan->add_option("--job", job, "Only this job's starts");
  plan->add_flag("--json", json, "One JSON object, for scripts");

  CLI::App* check =
      app.add_subcommand("check", "Find faults in the jobs of the group (exit 1 with findings)");
  check->add_option("--job", job, "Only this job");
  check->add_flag("--json", json, "A JSON array, for scripts");

  CLI::App* values = app.add_subcommand("values", "The catalogue of store values");
  bool markdown = false;
  values->add_flag("--markdown", markdown, "As the page docs/values.md");
  bool man = false;
  values->add_flag("--man", man, "As the man page vantorix-values(5), in roff")
      ->excludes("--markdown");

  try {
    std::vector<std::string> args =
        vx::WithNewCommandNames(std::vector<std::string>(argv, argv + argc));
    // CLI11 takes the arguments in reverse order, without the program name.
    std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    int code = app.exit(error);
    return code == 0 ? vx::kExitOk : vx::kExitUsage;
  }

  if (values->parsed()) {
    if (markdown || man) {
      std::cout << (man ? vx::ValueCatalogueManPage(vx::kVersion) : vx::ValueCatalogueMarkdown());
      return vx::kExitOk;
    }
    for (const vx::ValueInfo& value : vx::ValueCatalogue()) {
      std::cout << value.name << (value.is_list() ? "N" : "") << "\t" << vx::ValueKeyName(value.key)
                << "\t" << vx::ValueKindName(value.kind) << "\t" << value.meaning << "\n";
    }
    return vx::kExitOk;
  }

  std::string home = vx::ResolveHome(home_option);
  std::string error;
  if (!vx::EnsureDirectory(home, &error)) {
    std::cerr << "vxctl: cannot use home " << error << "\n";
    return vx::kExitUsage;
  }
  if (serve->parsed() || set_password->parsed()) {
    // The console holds the sessions and reads the password; nobody else may read its memory.
    if (!vx::KeepOutOfCoreDumps()) std::cerr << "vxctl: cannot keep out of core dumps\n";
    return set_password->parsed() ? vx::SetPasswordCommand(home, std::cout, std::cerr)
                                  : vx::ServeCommand(home, serve_options, std::cout, std::cerr);
  }
  if (store_copy->parsed()) {
    return vx::StoreCopyCommand(home, copy_to, password_file, copy_replace, std::cout, std::cerr);
  }
  vx::HiveSet hives(home);
  if (mailbox.action != 0) {
    mailbox.job_name = job;
    mailbox.param = value_name;
    mailbox.needs_running_service = job_cmd->parsed();
    if (mailbox.action == 10) {
      if (value_name.empty()) {
        std::cerr << "vxctl: a value name is needed\n";
        return vx::kExitUsage;
      }
      char kind = value_name[0];
      if (kind == 'i') {
        std::optional<int32_t> number = vx::ParseInt32(data);
        if (!number) {
          std::cerr << "vxctl: " << value_name << " takes a whole number, not '" << data << "'\n";
          return vx::kExitUsage;
        }
        mailbox.number = *number;
      } else if (kind == 'b') {
        if (data != "0" && data != "1") {
          std::cerr << "vxctl: " << value_name << " takes 0 or 1, not '" << data << "'\n";
          return vx::kExitUsage;
        }
        mailbox.flag = data == "1";
      } else {
        mailbox.text = data;
      }
    } else if (mailbox.action == 11) {
      mailbox.text = data;
    }
    return vx::SendMailboxCommand(vx::ChooseStoreSource(home, &hives), mailbox, timeout_s * 1000,
                                  std::cout, std::cerr);
  }
  if (import_jobs->parsed() || export_jobs->parsed() || status->parsed()) {
    vx::SystemClock clock;
    vx::JobCommands jobs(home, &hives, &clock, std::cout, std::cerr);
    if (import_jobs->parsed()) return jobs.Import(jobs_file, replace);
    if (export_jobs->parsed()) return jobs.Export(jobs_file);
    if (!own_host.empty()) jobs.set_own_host(own_host);
    return jobs.Status(json);
  }
  if (job_runs->parsed() || job_output->parsed() || runs_cmd->parsed()) {
    vx::RunCommands runs(home, std::cout, std::cerr);
    if (job_runs->parsed()) return runs.JobRuns(job, last_runs, json);
    if (job_output->parsed()) return runs.Output(job, run_id, follow);
    std::optional<vx::LocalDateTime> since_time;
    if (since->count() > 0) {
      since_time.emplace();
      if (!vx::ParsePlanFrom(since_text, &*since_time)) {
        std::cerr << "vxctl: --since takes 'YYYY-MM-DD hh:mm:ss', not '" << since_text << "'\n";
        return vx::kExitUsage;
      }
    }
    return runs.Missed(since_time, json);
  }
  if (job_cmd->parsed()) {
    vx::JobEditCommands jobs(home, &hives, std::cout, std::cerr);
    if (job_list->parsed()) return jobs.List(json);
    if (job_show->parsed()) return jobs.Show(job, json);
    if (job_add->parsed()) return jobs.Add(job, add_options);
    if (job_set->parsed()) return jobs.Set(job, value_name, data, force);
    if (job_unset->parsed()) return jobs.Unset(job, value_name);
    if (job_copy->parsed()) return jobs.Copy(job, new_name);
    if (job_rename->parsed()) return jobs.Rename(job, new_name);
    return jobs.Remove(job);
  }
  if (check->parsed()) return vx::CheckCommand(home, &hives, job, json, std::cout, std::cerr);
  if (plan->parsed()) {
    vx::SystemClock clock;
    vx::LocalDateTime start = clock.Now();
    start.millisecond = 0;
    if (from->count() > 0 && !vx::ParsePlanFrom(from_text, &start)) {
      std::cerr << "vxctl: --from takes 'YYYY-MM-DD hh:mm:ss', not '" << from_text << "'\n";
      return vx::kExitUsage;
    }
    int64_t seconds = hours > 0 ? int64_t{hours} * 3600 : int64_t{days} * 86400;
    return vx::PlanCommand(home, &hives, start, seconds, job, json, std::cout, std::cerr);
  }
  vx::RegCommands commands(&hives, std::cout, std::cerr);
  // Every write that touches the job group tells the running service.
  auto signal = [&](int code) {
    if (code == vx::kExitOk) vx::RaiseChangeSignalFor(home, &hives, commands.written_keys());
    return code;
  };
  if (scramble->parsed()) {
    if (!password_argument.empty()) {
      std::cerr << "vxctl: scramble reads the password from standard input, not from its "
                   "arguments\n";
      return vx::kExitUsage;
    }
    std::cerr << "Password: " << std::flush;
    std::optional<std::string> password = vx::ReadSecretLine();
    if (!password) {
      std::cerr << "vxctl: no password was read\n";
      return vx::kExitUsage;
    }
    bool set = set_target.size() == 2;
    return vx::ScrambleCommand(home, &hives, *password, set ? &set_target[0] : nullptr,
                               set ? &set_target[1] : nullptr, std::cout, std::cerr);
  }
  if (get->parsed()) return commands.Get(key, name);
  if (set->parsed()) return signal(commands.Set(key, name, value, type));
  if (remove->parsed()) {
    return signal(commands.Delete(key, remove_name->count() > 0 ? &name : nullptr));
  }
  if (list->parsed()) return commands.List(key);
  if (export_cmd->parsed()) {
    return commands.Export(key, file,
                           regedit4 ? vx::RegFileFormat::kRegedit4 : vx::RegFileFormat::kVersion5);
  }
  return signal(commands.Import(file));
}
