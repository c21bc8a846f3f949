/*
 * Implements an Env whose answers come from the test. Each override here first passes its
 * std::function and a text form of the call to Expected, which records the text and reports
 * whether the function is set. If it is, the override forwards its arguments and returns the
 * answer; if not, the test fails but keeps running, so a harmless value must still be returned. An
 * override added here has to keep that order, since calling an empty std::function throws
 * std::bad_function_call.
 */
#include "testing/fake_env.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Gives the words that tests compare in calls(); std::to_string would print a bool as 1 or 0.
std::string Flag(bool value) { return value ? "true" : "false"; }

Status Unexpected() { return Status::Failure("unexpected call"); }

}  // namespace

// Relies on Expected having already pushed the call, so that calls_.back() is the one being
// reported. Being outside that template, it keeps gtest out of the header.
bool FakeEnv::Answerable(bool answer_set) {
  if (!answer_set) ADD_FAILURE() << "unexpected call of the environment: " << calls_.back();
  return answer_set;
}

std::vector<ProcessEntry> FakeEnv::ListProcesses() {
  if (!Expected(list_processes, "ListProcesses()")) return {};
  return list_processes();
}

OwnProcess FakeEnv::CurrentProcess() {
  if (!Expected(current_process, "CurrentProcess()")) return {};
  return current_process();
}

Status FakeEnv::EndProcess(int pid, bool forced) {
  if (!Expected(end_process, "EndProcess(" + std::to_string(pid) + ", " + Flag(forced) + ")")) {
    return Unexpected();
  }
  return end_process(pid, forced);
}

std::unique_ptr<SharedLibrary> FakeEnv::OpenLibrary(const std::string& name) {
  // An unexpected call still yields an object, not a null pointer, so a caller that uses the
  // result at once does not crash the test.
  if (!Expected(open_library, "OpenLibrary(" + name + ")")) {
    return std::make_unique<SharedLibrary>("");
  }
  return open_library(name);
}

void FakeEnv::Pause(int milliseconds) {
  // No time passes here by itself: the call returns at once unless the test's function waits.
  if (Expected(pause, "Pause(" + std::to_string(milliseconds) + ")")) pause(milliseconds);
}

std::string FakeEnv::ServiceUnitName(const std::string& computer, const std::string& display_name) {
  if (!Expected(service_unit_name, "ServiceUnitName(" + computer + ", " + display_name + ")")) {
    return "";
  }
  return service_unit_name(computer, display_name);
}

bool FakeEnv::ServiceIsRunning(const std::string& computer, const std::string& unit) {
  if (!Expected(service_is_running, "ServiceIsRunning(" + computer + ", " + unit + ")")) {
    return false;
  }
  return service_is_running(computer, unit);
}

ServiceState FakeEnv::QueryServiceState(const std::string& computer, const std::string& unit) {
  if (!Expected(query_service_state, "QueryServiceState(" + computer + ", " + unit + ")")) {
    return ServiceState::kUnknown;
  }
  return query_service_state(computer, unit);
}

Status FakeEnv::RequestServiceChange(const std::string& computer, const std::string& unit,
                                     bool start) {
  // The parentheses around the conditional are needed because + binds tighter than ?:. A stop is
  // recorded as "RequestServiceChange(db1, demo.service, stop)".
  if (!Expected(request_service_change, "RequestServiceChange(" + computer + ", " + unit + ", " +
                                            (start ? "start" : "stop") + ")")) {
    return Unexpected();
  }
  return request_service_change(computer, unit, start);
}

Status FakeEnv::ConnectShare(const ShareConnection& share, const std::string& scratch_dir) {
  // The password stays out of the record, as it stays out of every log.
  if (!Expected(connect_share,
                "ConnectShare(" + share.local + ", " + share.remote + ", " + share.user + ")")) {
    return Unexpected();
  }
  // The answer function gets the whole share, password included, so a test can check there what
  // the record leaves out.
  return connect_share(share, scratch_dir);
}

Status FakeEnv::DisconnectShare(const std::string& target, bool force) {
  if (!Expected(disconnect_share, "DisconnectShare(" + target + ", " + Flag(force) + ")")) {
    return Unexpected();
  }
  return disconnect_share(target, force);
}

bool FakeEnv::DialupAvailable() {
  if (!Expected(dialup_available, "DialupAvailable()")) return false;
  return dialup_available();
}

std::optional<std::vector<std::string>> FakeEnv::ActiveDialupConnections() {
  // nullopt differs from an empty list, which a test can set as the answer for no active
  // connections.
  if (!Expected(active_dialup_connections, "ActiveDialupConnections()")) return std::nullopt;
  return active_dialup_connections();
}

Status FakeEnv::DialConnection(const std::string& name, const std::string& password,
                               const std::string& scratch_dir) {
  // Only the name is recorded; the password and scratch_dir reach the answer function alone.
  if (!Expected(dial_connection, "DialConnection(" + name + ")")) return Unexpected();
  return dial_connection(name, password, scratch_dir);
}

Status FakeEnv::HangUpConnection(const std::string& name) {
  if (!Expected(hang_up_connection, "HangUpConnection(" + name + ")")) return Unexpected();
  return hang_up_connection(name);
}

Status FakeEnv::RequestShutdown(unsigned flags) {
  if (!Expected(request_shutdown, "RequestShutdown(" + std::to_string(flags) + ")")) {
    return Unexpected();
  }
  return request_shutdown(flags);
}

Status FakeEnv::SendSmtp(const SmtpRequest& request, const std::function<void()>&) {
  // The record names only the server. The callback is neither called nor handed to send_smtp, so
  // code under test must not depend on it running during a send.
  if (!Expected(send_smtp, "SendSmtp(" + request.server + ")")) return Unexpected();
  return send_smtp(request);
}

InputRunResult FakeEnv::SendLocalMail(const std::string& message) {
  // The message is not part of the record; a test that cares about its text has to look at it in
  // send_local_mail.
  if (!Expected(send_local_mail, "SendLocalMail()")) return {};
  return send_local_mail(message);
}

std::vector<std::string> FakeEnv::TopLevelWindowTitles() {
  if (!Expected(top_level_window_titles, "TopLevelWindowTitles()")) return {};
  return top_level_window_titles();
}

Status FakeEnv::OpenEcho(std::unique_ptr<EchoSender>* echo) {
  // *echo is left untouched on an unexpected call, so the caller must check the Status before
  // using it.
  if (!Expected(open_echo, "OpenEcho()")) return Unexpected();
  return open_echo(echo);
}

std::string FakeEnv::DefaultPrinter() {
  if (!Expected(default_printer, "DefaultPrinter()")) return "";
  return default_printer();
}

Status FakeEnv::SubmitPdf(const std::string& printer, const std::string& path,
                          const std::string& title, int copies, const std::string& media) {
  // The path is left out of the record, so expected calls need not contain a file name that
  // changes from run to run; submit_pdf still receives it.
  if (!Expected(submit_pdf, "SubmitPdf(" + printer + ", " + title + ", " + std::to_string(copies) +
                                ", " + media + ")")) {
    return Unexpected();
  }
  return submit_pdf(printer, path, title, copies, media);
}

}  // namespace vx
