#include "runtime/value_catalogue.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/ascii.h"
#include "platform/roff_text.h"
#include "store/number_text.h"

namespace vx {
namespace {

// Kept in the order of the page it generates: the global keys, then the job
// values. Ranges are the values with a meaning; the service reads any other
// number too, mostly as "nothing".
constexpr ValueInfo kValues[] = {
    {"iStartupGroup", ValueKind::kNumber, ValueKey::kConfig, "0", 0, 1, 0, -1,
     "1: start with the job group named by sLastGroup; any other value: start with the group "
     "\"Default\""},
    {"sLastGroup", ValueKind::kText, ValueKey::kConfig, "", 1, 0, 0, -1,
     "job group to start with when iStartupGroup is 1; empty means \"Default\""},
    {"iTimerInterval", ValueKind::kNumber, ValueKey::kConfig, "1000", 1, kMaxNumber, 0, -1,
     "interval of the tick timer in milliseconds"},
    {"sLogFile", ValueKind::kText, ValueKey::kConfig, "c:\\vxrun.log", 1, 0, 0, -1,
     "path of the job log; kept for the whole run"},
    {"bLogJobStarts", ValueKind::kFlag, ValueKey::kConfig, "1", 1, 0, 0, -1,
     "write job-start lines to the job log"},
    {"bLogJobEnds", ValueKind::kFlag, ValueKey::kConfig, "1", 1, 0, 0, -1,
     "write job-end lines to the job log"},
    {"bLogJobPrestarts", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "write prestart and time-exclusion lines"},
    {"bLogEmails", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1, "log mail traffic"},
    {"bUseRecycleBin", ValueKind::kFlag, ValueKey::kConfig, "1", 1, 0, 0, -1,
     "deleted files go to the recycle bin"},
    {"bLogDebugInfo", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "produce debug lines at all"},
    {"bAutoRefresh", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "periodic re-read of the job list from the store"},
    {"bAutoFileRefresh", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "periodic re-read of the job list files"},
    {"bStartupDelay", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "hold all jobs back for some minutes after start"},
    {"iStartupDelayMin", ValueKind::kNumber, ValueKey::kConfig, "1", 0, kMaxNumber, 0, -1,
     "length of the start-up delay; the delay counter starts at this value plus one"},
    {"iMaxConcurrent", ValueKind::kNumber, ValueKey::kConfig, "0", 0, kMaxNumber, 0, -1,
     "most jobs that may run at once; 0 means no limit"},
    {"sDebugFile", ValueKind::kText, ValueKey::kConfig, "c:\\vxdebug.log", 1, 0, 0, -1,
     "debug log path"},
    {"bSaveDebug", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "debug lines are written to the debug log"},
    {"bUseSystemId", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "job-log and debug-log lines carry the system id"},
    {"sSystemId", ValueKind::kText, ValueKey::kConfig, "", 1, 0, 0, -1,
     "system id, a free text that names the machine or installation"},
    {"bFTPLogDoFile", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "log file operations (codes 0–9)"},
    {"bFTPLogDoFTP", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "log FTP operations (codes 10–19)"},
    {"sFTPLogFile", ValueKind::kText, ValueKey::kConfig, "c:\\ftpfile.log", 1, 0, 0, -1,
     "file-operation log path"},
    {"iFTPLogDelim", ValueKind::kNumber, ValueKey::kConfig, "0", 0, 2, 0, -1,
     "field delimiter of the file-operation log: 0 a blank, 1 a comma, 2 a tab; any other value no "
     "delimiter"},
    {"bFTPLogDate", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1, "field: date and time"},
    {"bFtpLogSysId", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "field: system id (sSystemId)"},
    {"bFTPLogJobName", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1, "field: job name"},
    {"bFTPLogOpType", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "field: operation word"},
    {"bFTPLogSource", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1, "field: source"},
    {"bFTPLogTarget", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1, "field: target"},
    {"bFTPFilesize", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "field: size of the target file"},
    {"bFTPLogResult", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "field: \"success\" or \"failure\""},
    {"sRunJobNow", ValueKind::kText, ValueKey::kConfig, "", 1, 0, 0, -1,
     "name of a job to start at once; written by the editor or a command line, cleared by the "
     "service"},
    {"bSuspActive", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "daily auto suspension of all jobs is enabled"},
    {"sSuspDays", ValueKind::kText, ValueKey::kConfig, "1111111", 1, 0, 0, -1,
     "seven characters, Sunday first; \"1\" = the suspension may begin on that weekday"},
    {"iSuspHour", ValueKind::kNumber, ValueKey::kConfig, "0", 0, 23, 0, -1,
     "clock hour and minute at which the suspension begins"},
    {"iSuspMin", ValueKind::kNumber, ValueKey::kConfig, "0", 0, 59, 0, -1,
     "clock hour and minute at which the suspension begins"},
    {"iSuspDur", ValueKind::kNumber, ValueKey::kConfig, "0", 0, 1440, 0, -1,
     "minutes the suspension lasts"},
    {"iAutoRefreshMins", ValueKind::kNumber, ValueKey::kConfig, "15", 1, kMaxNumber, 0, -1,
     "minutes between two registry refreshes"},
    {"bStart1stJobAfterRefresh", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "after a registry refresh, start the first on-demand job that accepts a start request"},
    {"iAutoFileRefreshMins", ValueKind::kNumber, ValueKey::kConfig, "15", 1, kMaxNumber, 0, -1,
     "minutes between two job-file refreshes"},
    {"bStart1stJobAfterFileRefresh", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "the same after a job-file refresh"},
    {"bOnlyDelSuccess", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "remove it only after a successful run"},
    {"bCleanLogAtSOD", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "purge the job log at the start of day"},
    {"iDaysToKeepInLog", ValueKind::kNumber, ValueKey::kConfig, "7", 0, 65535, 0, -1,
     "age in days of the oldest log lines kept; taken as an unsigned 16-bit number"},
    {"bWriteJobStatusFile", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "keep the job status file"},
    {"iJobStatusFlag", ValueKind::kNumber, ValueKey::kConfig, "0", 0, 1, 0, -1,
     "0: each update writes all jobs; 1: each update writes only the job whose status changed; "
     "other values: no file is written"},
    {"sJobStatusFile", ValueKind::kText, ValueKey::kConfig, "", 1, 0, 0, -1,
     "path of the job status file; empty: no file is written"},
    {"bWriteJSFileOnStartup", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "write the full status file at service start and stop"},
    {"bAllowSvcAPIInterface", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "the outside-control interface is in force"},
    {"SvcAPIInterface", ValueKind::kText, ValueKey::kConfig, "Svc API Interface", 1, 0, 0, -1,
     "name of the mailbox key, directly under the root key"},
    {"sFileRefreshFileName", ValueKind::kText, ValueKey::kConfig, "", 1, 0, 0, -1,
     "path of the job list file; the file-name part may begin with \"*\" to take every matching "
     "file"},
    {"bFileRefreshEraseReg", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "before the import, erase all jobs of the current job group"},
    {"bFileRefreshReplace", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "a job that already exists is erased before its values are imported"},
    {"bFileRefreshDelete", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "delete the file after a complete import"},
    {"bUseUserId", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "take the sender address from sUserId"},
    {"sUserId", ValueKind::kText, ValueKey::kConfig, "", 1, 0, 0, -1,
     "sender address when bUseUserId is on"},
    {"iRegistryTarget", ValueKind::kNumber, ValueKey::kConfig, "1", 0, 1, 0, -1,
     "which hive holds the store: 0 HKEY_CURRENT_USER, 1 HKEY_LOCAL_MACHINE; always read from "
     "HKEY_LOCAL_MACHINE"},
    {"iNTEventLogActive", ValueKind::kNumber, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "not 0: event-log entries allowed"},
    {"iNTEventLogType", ValueKind::kNumber, ValueKey::kConfig, "0", 0, 2, 0, -1,
     "event-log entries for 0 successes and failures, 1 successes only, 2 failures only"},
    {"bNTEventLogUser", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "include the user name in event-log entries"},
    {"sStartupFileName", ValueKind::kText, ValueKey::kConfig, "", 1, 0, 0, -1,
     "job list file imported once at service start"},
    {"bLoadStartupFileOnce", ValueKind::kFlag, ValueKey::kConfig, "1", 1, 0, 0, -1,
     "import sStartupFileName only until bStartupFileLoaded is set"},
    {"bStartupFileLoaded", ValueKind::kFlag, ValueKey::kConfig, "0", 1, 0, 0, -1,
     "set by the service after the start-up import"},
    {"iScrambleInitial", ValueKind::kNumber, ValueKey::kConfig, "23100", 0, 65535, 0, -1,
     "password scrambling: the initial key, taken as a 16-bit number"},
    {"iScrambleMultiplier", ValueKind::kNumber, ValueKey::kConfig, "52845", 0, 65535, 0, -1,
     "password scrambling: the multiplier, taken as a 16-bit number"},
    {"iScrambleAddend", ValueKind::kNumber, ValueKey::kConfig, "22719", 0, 65535, 0, -1,
     "password scrambling: the addend, taken as a 16-bit number"},
    {"iUnzipMaxMB", ValueKind::kNumber, ValueKey::kConfig, "512", 1, kMaxNumber, 0, -1,
     "unzip jobs: the most MiB one extraction may write, counted as written; an extraction that "
     "reaches it, or the free space of its folder, stops, fails and removes its partial file"},
    {"iUnzipMaxEntries", ValueKind::kNumber, ValueKey::kConfig, "65535", 1, kMaxNumber, 0, -1,
     "unzip jobs: the most entries an archive may hold; from one with more nothing is extracted"},
    // The history of runs (history.db) and the runs' output files (runs/).
    {"iRunOutputMaxKB", ValueKind::kNumber, ValueKey::kConfig, "1024", 1, 1048576, 0, -1,
     "program jobs: the most KiB a run's output file (runs/<job>/<run id>.log) keeps: its end, "
     "after a line that says how much was cut; cut when the run ends and once a minute while it "
     "runs"},
    {"iRunsKeep", ValueKind::kNumber, ValueKey::kConfig, "1000", 1, kMaxNumber, 0, -1,
     "runs and missed due times kept in the history per job, with their output files"},
    {"iRunsKeepDays", ValueKind::kNumber, ValueKey::kConfig, "30", 1, 36500, 0, -1,
     "days a run or missed due time stays in the history, with its output file"},
    {"bServiceActive", ValueKind::kFlag, ValueKey::kNtService, "", 1, 0, 0, -1,
     "written by the service: 1 running, 0 stopped"},
    {"bJobsSuspended", ValueKind::kFlag, ValueKey::kNtService, "", 1, 0, 0, -1,
     "written by the service: 1 while all jobs are suspended (outside control or auto "
     "suspension), else 0"},
    {"sServiceProcess", ValueKind::kText, ValueKey::kNtService, "", 1, 0, 0, -1,
     "written by the service: its process id and start time (\"PID:START\") while it runs, "
     "else empty; a reader takes the service as running only while that process lives"},
    {"sLastStart", ValueKind::kText, ValueKey::kNtService, "", 1, 0, 0, -1,
     "date and time of the service's last start, written by the service"},
    {"sLastEnd", ValueKind::kText, ValueKey::kNtService, "", 1, 0, 0, -1,
     "date and time of the service's last end, or \"still active\", written by the service"},
    {"bNewJobsToRead", ValueKind::kFlag, ValueKey::kNtService, "1", 1, 0, 0, -1,
     "the change signal: 1 makes the service rebuild its job list within a second (vxctl sets it "
     "after every job write)"},
    {"sNewJobGroup", ValueKind::kText, ValueKey::kNtService, "", 1, 0, 0, -1,
     "job group to switch to with the next change signal"},
    {"bNotifyonPrestart", ValueKind::kFlag, ValueKey::kEmail, "1", 1, 0, 0, -1,
     "notifications of the prestart phase allowed"},
    {"bNotifyonStart", ValueKind::kFlag, ValueKey::kEmail, "1", 1, 0, 0, -1,
     "notifications of the start phase allowed"},
    {"bNotifyonEnd", ValueKind::kFlag, ValueKey::kEmail, "1", 1, 0, 0, -1,
     "notifications of the end phase allowed"},
    {"iMapiProfileUse", ValueKind::kNumber, ValueKey::kEmail, "0", 0, 2, 0, -1,
     "MAPI logon: 0 none given, 1 the default profile, 2 the named profile below"},
    {"sMapiProfileName", ValueKind::kText, ValueKey::kEmail, "", 1, 0, 0, -1,
     "MAPI profile name (with 2)"},
    {"sMapiProfilePassword", ValueKind::kText, ValueKey::kEmail, "", 1, 0, 0, -1,
     "MAPI profile password (with 2)"},
    {"sCustomEmailPath", ValueKind::kText, ValueKey::kEmail, "", 1, 0, 0, -1,
     "external e-mail program"},
    {"sCustomEmailParam", ValueKind::kText, ValueKey::kEmail, "", 1, 0, 0, -1,
     "its fixed parameters"},
    {"bCustomEmailHide", ValueKind::kFlag, ValueKey::kEmail, "1", 1, 0, 0, -1,
     "start the external e-mail program with a hidden window"},
    {"sSMTPServer", ValueKind::kText, ValueKey::kEmail, "", 1, 0, 0, -1,
     "mail server, as a dotted IPv4 address or a host name"},
    {"iSMTPPort", ValueKind::kNumber, ValueKey::kEmail, "80", 1, 65535, 0, -1,
     "port used only when the system's services database has no entry for \"smtp\" over \"tcp\" "
     "(see SMTP send); 80, not 25"},
    {"iSMTPConnectPort", ValueKind::kNumber, ValueKey::kEmail, "0", 0, 65535, 0, -1,
     "port to connect to, winning over the services database and iSMTPPort (587 for a submission "
     "server with STARTTLS); 0 = the services database's \"smtp\" (\"submissions\" with "
     "iSMTPSecurity 2), else iSMTPPort"},
    {"sSMTPUserAddress", ValueKind::kText, ValueKey::kEmail, "", 1, 0, 0, -1,
     "sender address otherwise"},
    {"VarName", ValueKind::kText, ValueKey::kVariables, "", 1, 0, 0, 255,
     "the variable's name; the first empty name ends the list"},
    {"VarType", ValueKind::kNumber, ValueKey::kVariables, "0", 0, 2, 0, 255,
     "0 = boolean, 1 = integer, 2 = string"},
    {"VarBool", ValueKind::kFlag, ValueKey::kVariables, "1", 1, 0, 0, 255,
     "value of a boolean variable"},
    {"VarInt", ValueKind::kNumber, ValueKey::kVariables, "0", 1, 0, 0, 255,
     "value of an integer variable"},
    {"VarStr", ValueKind::kText, ValueKey::kVariables, "", 1, 0, 0, 255,
     "value of a string variable"},
    {"iAPIAction", ValueKind::kNumber, ValueKey::kMailbox, "", 0, 12, 0, -1,
     "the command, 0 = none: 2 suspend, 3 resume, 4 run, 5 hold, 6 release, 7 delete, 8 load a job "
     "list file, 9 set a job value, 10 set a global setting, 11 log a line, 12 switch the group"},
    {"sAPIJobName", ValueKind::kText, ValueKey::kMailbox, "", 1, 0, 0, -1,
     "job name, group name or file name, by command"},
    {"sAPIParam", ValueKind::kText, ValueKey::kMailbox, "", 1, 0, 0, -1,
     "value name for commands 9 and 10; its first letter gives the kind: \"s\" string, \"i\" "
     "integer, \"b\" boolean"},
    {"sAPIsData", ValueKind::kText, ValueKey::kMailbox, "", 1, 0, 0, -1,
     "string data (commands 9, 10, 11)"},
    {"iAPIiData", ValueKind::kNumber, ValueKey::kMailbox, "", 1, 0, 0, -1,
     "integer data (commands 9, 10)"},
    {"bAPIbData", ValueKind::kFlag, ValueKey::kMailbox, "", 1, 0, 0, -1,
     "boolean data (commands 9, 10)"},
    {"iLastError", ValueKind::kNumber, ValueKey::kMailbox, "", 1, 0, 0, -1,
     "result of the last command, set by the service"},
    {"a", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive a: for disk-space tests"},
    {"b", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive b: for disk-space tests"},
    {"c", ValueKind::kText, ValueKey::kDrives, "/", 1, 0, 0, -1,
     "mount point of drive c: for disk-space tests"},
    {"d", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive d: for disk-space tests"},
    {"e", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive e: for disk-space tests"},
    {"f", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive f: for disk-space tests"},
    {"g", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive g: for disk-space tests"},
    {"h", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive h: for disk-space tests"},
    {"i", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive i: for disk-space tests"},
    {"j", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive j: for disk-space tests"},
    {"k", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive k: for disk-space tests"},
    {"l", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive l: for disk-space tests"},
    {"m", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive m: for disk-space tests"},
    {"n", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive n: for disk-space tests"},
    {"o", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive o: for disk-space tests"},
    {"p", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive p: for disk-space tests"},
    {"q", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive q: for disk-space tests"},
    {"r", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive r: for disk-space tests"},
    {"s", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive s: for disk-space tests"},
    {"t", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive t: for disk-space tests"},
    {"u", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive u: for disk-space tests"},
    {"v", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive v: for disk-space tests"},
    {"w", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive w: for disk-space tests"},
    {"x", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive x: for disk-space tests"},
    {"y", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive y: for disk-space tests"},
    {"z", ValueKind::kText, ValueKey::kDrives, "", 1, 0, 0, -1,
     "mount point of drive z: for disk-space tests"},
    {"bCustStartFlag", ValueKind::kFlag, ValueKey::kGlobalExclude, "0", 1, 0, 0, -1,
     "group-wide earliest start time in force"},
    {"iCustStartHr", ValueKind::kNumber, ValueKey::kGlobalExclude, "12", 0, 23, 0, -1,
     "group-wide earliest start hour"},
    {"iCustStartMin", ValueKind::kNumber, ValueKey::kGlobalExclude, "0", 0, 59, 0, -1,
     "group-wide earliest start minute"},
    {"bCustEndFlag", ValueKind::kFlag, ValueKey::kGlobalExclude, "0", 1, 0, 0, -1,
     "group-wide latest start time in force"},
    {"iCustEndHr", ValueKind::kNumber, ValueKey::kGlobalExclude, "12", 0, 23, 0, -1,
     "group-wide latest start hour"},
    {"iCustEndMin", ValueKind::kNumber, ValueKey::kGlobalExclude, "0", 0, 59, 0, -1,
     "group-wide latest start minute"},
    {"sJobName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "job name (key name)"},
    {"iJobType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 19, 0, -1,
     "job type: 0 program, 1 system action, 2 delete, 3 create, 4 copy, 5 rename, 6 e-mail, 7 "
     "network, 8 FTP, 9 keystrokes, 10 notes, 11 move, 12 dial-up, 13 watchdog, 14 Windows NT, 15 "
     "zip, 16 script, 17 print, 18 web browser, 19 run another job"},
    {"iHour", ValueKind::kNumber, ValueKey::kJob, "0", 0, 23, 0, -1,
     "start time of day; iSec 0 means any second of that minute"},
    {"iMin", ValueKind::kNumber, ValueKey::kJob, "0", 0, 59, 0, -1,
     "start time of day; iSec 0 means any second of that minute"},
    {"iSec", ValueKind::kNumber, ValueKey::kJob, "0", 0, 59, 0, -1,
     "start time of day; iSec 0 means any second of that minute"},
    {"iPostRetryDelay", ValueKind::kNumber, ValueKey::kJob, "3", 0, kMaxNumber, 0, -1,
     "wait between a failed run and its retry, in minutes or seconds"},
    {"iHold", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, -1,
     "1: the job is held (not run); 0: not held"},
    {"iCustomTimeType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 6, 0, -1,
     "0 fixed start time (iHour:iMin:iSec); 1 listed minutes, 2 listed times, 3 every N minutes, 4 "
     "N minutes after service start, 5 on demand, 6 every N seconds"},
    {"iRunLate", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1440, 0, -1,
     "minutes by which a missed start may be caught up; 0 never; at most once per list load"},
    {"iTerminationType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 7, 0, -1,
     "program jobs only: 1/3 after iTerminationDur minutes, 2/4 at iTerminationHour:Min:Sec (3, 4 "
     "leave the process running), 5 at the first check, 6/7 after iTerminationDurSec seconds"},
    {"iShutdownType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 7, 0, -1,
     "system jobs (type 1): 0-5 a shutdown action, 6 end a process, 7 empty the recycle bin"},
    {"bForceClose", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "system jobs (type 1) only: force applications closed"},
    {"bUseErrLevel", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "termination tests; the record keeps only whether any of them is on"},
    {"bUseFileExist", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "termination tests; the record keeps only whether any of them is on"},
    {"bUseIniKey", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "termination tests; the record keeps only whether any of them is on"},
    {"bUseRegKey", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "termination tests; the record keeps only whether any of them is on"},
    {"iTerminationDur", ValueKind::kNumber, ValueKey::kJob, "0", 0, kMaxNumber, 0, -1,
     "termination after this many minutes of running"},
    {"iTerminationDurSec", ValueKind::kNumber, ValueKey::kJob, "0", 0, kMaxNumber, 0, -1,
     "termination after this many seconds of running"},
    {"iTerminationHour", ValueKind::kNumber, ValueKey::kJob, "0", 0, 23, 0, -1,
     "termination at this time of day"},
    {"iTerminationMin", ValueKind::kNumber, ValueKey::kJob, "0", 0, 59, 0, -1,
     "termination at this time of day"},
    {"iTerminationSec", ValueKind::kNumber, ValueKey::kJob, "0", 0, 59, 0, -1,
     "termination at this time of day"},
    {"bPostRetry", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "retry the job after a failure"},
    {"iPostDelayMinSec", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "unit of iPostRetryDelay: 1 seconds, any other value minutes"},
    {"iJobComplete", ValueKind::kNumber, ValueKey::kJob, "1", 0, 2, 0, -1,
     "when a program job counts as complete: 0 as soon as its program has started; 1 when its "
     "process ends; 2 only when its termination rule fires, whatever its process does"},
    {"iTerminationLevel", ValueKind::kNumber, ValueKey::kJob, "0", 1, 0, 0, -1,
     "exit code given to a process that is terminated; also the job's exit code when a termination "
     "rule ends it"},
    {"iCheckPreStart", ValueKind::kNumber, ValueKey::kJob, "0", 0, kMaxNumber, 0, -1,
     "1 or more: run the prestart step"},
    {"sProgram", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "program path; its directory is the default start directory"},
    {"iPostMaxRetries", ValueKind::kNumber, ValueKey::kJob, "10", 0, kMaxNumber, 0, -1,
     "retries per failure; 0 = no limit"},
    {"bDoPostJob", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "run the failure post-job actions when the prestart step fails"},
    {"iPostSuccessCode", ValueKind::kNumber, ValueKey::kJob, "0", 0, 4, 0, -1,
     "after success: 1 start the job sPostSuccessFile, 2 start the program sPostSuccessFile, 3 "
     "start the next on-demand job, 4 work through sPostSuccList"},
    {"sPostSuccessFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "post-job actions after success"},
    {"bPostSuccUseVar", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "post-job actions after success"},
    {"iPostFailCode", ValueKind::kNumber, ValueKey::kJob, "0", 0, 4, 0, -1,
     "after failure: 1 start the job sPostFailFile, 2 start the program sPostFailFile, 3 start the "
     "next on-demand job, 4 work through sPostFailList"},
    {"sPostFailFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "post-job actions after failure"},
    {"bPostFailUseVar", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "post-job actions after failure"},
    {"bDeleteJob", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "remove the job from the store after its run"},
    {"sSysTargetFileName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "copy, move and rename jobs: target, passed to the handler"},
    {"sCommand Line", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "arguments"},
    {"iWinApp", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, -1,
     "launch method: 0 process with command line, 1 process with application name, 2 shell open"},
    {"iWinType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0: the window is shown by iWinAppearance; 1: the process starts as the root of a new process "
     "group (creation flag 0x200) and with its default window"},
    {"iWinAppearance", ValueKind::kNumber, ValueKey::kJob, "0", 0, 3, 0, -1,
     "with iWinType 0: 0 default show state, 1 maximized, 2 minimized, 3 hidden"},
    {"iWinPriority", ValueKind::kNumber, ValueKey::kJob, "0", 0, 3, 0, -1,
     "stored by the editor (0 to 3); the launch uses the normal priority for every value"},
    {"bEndScreenSaver", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "end a running screen saver before the launch"},
    {"iFrequency", ValueKind::kNumber, ValueKey::kJob, "0", -1, 12, 0, -1,
     "days the job runs: 0 never, 1 every day, 2 odd days, 3 even days, 4 weekday mask, 5 listed "
     "dates, 6 listed days of the month, 7 last day of the month, 8 n-th weekday, 9 every N days; "
     "others every day"},
    {"sFrequency Data", ValueKind::kText, ValueKey::kJob, "0000000", 1, 0, 0, -1,
     "data of the frequency rule: weekday mask \"0000000\" Sunday first (rule 4), week and weekday "
     "digits (rule 8), start date (rule 9, \"1900/01/01\" not set)"},
    {"sFreq", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "listed dates (rule 5), days of the month (rule 6), or N of rule 9 (sFreq0)"},
    {"bGlobalDateExclude", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "the global exclusion dates apply to this job"},
    {"bExclDates", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "the job's own exclusion dates apply"},
    {"sExcl", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "the job's own exclusion dates (date texts)"},
    {"sCustomTime", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 998,
     "list entries of custom time types 1 and 2; n = 0 … 998; the list ends at the first empty or "
     "missing entry"},
    {"iCustomTimeHourMin", ValueKind::kNumber, ValueKey::kJob, "0", 0, kMaxNumber, 0, -1,
     "N of custom time types 3, 4 and 6; 0 means never due"},
    {"bCalOption1", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "custom time type 4: at most one start per calendar day"},
    {"sLastEndDate", ValueKind::kText, ValueKey::kJob, "1/1/00", 1, 0, 0, -1,
     "date of the job's last end, written by the service; custom time type 4 with bCalOption1 "
     "reads it"},
    {"bCustStartFlag", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "earliest start time in force"},
    {"iCustStartHr", ValueKind::kNumber, ValueKey::kJob, "12", 0, 23, 0, -1, "earliest start time"},
    {"iCustStartMin", ValueKind::kNumber, ValueKey::kJob, "0", 0, 59, 0, -1, "earliest start time"},
    {"bCustEndFlag", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "latest start time in force"},
    {"iCustEndHr", ValueKind::kNumber, ValueKey::kJob, "12", 0, 23, 0, -1, "latest start time"},
    {"iCustEndMin", ValueKind::kNumber, ValueKey::kJob, "0", 0, 59, 0, -1, "latest start time"},
    {"bCustPauseFlag", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1, "pause window in force"},
    {"iCustPauseStartHr", ValueKind::kNumber, ValueKey::kJob, "12", 0, 23, 0, -1,
     "pause window start"},
    {"iCustPauseStartMin", ValueKind::kNumber, ValueKey::kJob, "0", 0, 59, 0, -1,
     "pause window start"},
    {"iCustPauseEndHr", ValueKind::kNumber, ValueKey::kJob, "12", 0, 23, 0, -1, "pause window end"},
    {"iCustPauseEndMin", ValueKind::kNumber, ValueKey::kJob, "0", 0, 59, 0, -1, "pause window end"},
    {"bCheckStartDir", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1, "set a start directory"},
    {"sStartDir", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "the start directory"},
    {"bCheckDiskFree", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "disk space test in force"},
    {"sDiskFreeDrive", ValueKind::kText, ValueKey::kJob, "c", 1, 0, 0, -1,
     "its first character names the drive, lower-case \"a\" … \"z\" = drives 1 … 26"},
    {"iDiskFreeMb", ValueKind::kNumber, ValueKey::kJob, "10", 0, kMaxNumber, 0, -1,
     "required free space in megabytes (1 MB = 1,048,576 bytes)"},
    {"bCheckFileExist", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1, "file test in force"},
    {"iPreFileFlag", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0 = the file must exist; 1 = the file must not exist; other values: no test"},
    {"sPreStartFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "the file tested"},
    {"bPreCheckDirContent", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "directory test in force"},
    {"sPreDir", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "the directory tested"},
    {"iPreDirFlag", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0 = the directory must hold no files; 1 = it must hold at least one file; other values: no "
     "test"},
    {"bCheckVariable", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "variable test in force"},
    {"sVarName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "name of the shared variable; empty: no test"},
    {"iVarEqual", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0 = the variable must equal the value below; 1 = it must differ; other values: no test"},
    {"bVarBool", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "value compared with a boolean variable"},
    {"iVarInt", ValueKind::kNumber, ValueKey::kJob, "0", 1, 0, 0, -1,
     "value compared with an integer variable"},
    {"sVarStr", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "value compared with a string variable"},
    {"iPreStartDelay", ValueKind::kNumber, ValueKey::kJob, "0", 0, kMaxNumber, 0, -1,
     "delay in seconds between a start request and the start"},
    {"iErrLevEqual", ValueKind::kNumber, ValueKey::kJob, "0", 0, 5, 0, -1,
     "how the exit code is compared with iErrLevValue (0-5: equal, not equal, greater, less, "
     "greater or equal, less or equal)"},
    {"iErrLevValue", ValueKind::kNumber, ValueKey::kJob, "0", 1, 0, 0, -1, "value compared with"},
    {"bFileExExist", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "true: the test is met when the file exists; false: when it does not exist"},
    {"sFileExFileName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "file tested"},
    {"sIniFileName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "INI file read"},
    {"sSectionName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "section read"},
    {"sKeyName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "key read"},
    {"sKeyValue", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "value compared with"},
    {"bIniFileEqual", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "true: met when equal; false: met when different"},
    {"iRegKeySection", ValueKind::kNumber, ValueKey::kJob, "1", 0, 5, 0, -1,
     "registry root: 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS, "
     "4 HKEY_CURRENT_CONFIG, 5 HKEY_DYN_DATA; any other value keeps the configuration store's own "
     "root"},
    {"sRegKeyPath", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "key opened under that root"},
    {"sRegKeyName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "subkey of that key holding the value (empty: the key itself)"},
    {"sRegKeyValue", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "name of the registry value read"},
    {"sRegKeyString", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "text compared with"},
    {"iRegKeyType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, -1,
     "0, 1 and 2 read and compare the value as text; any other value makes the registry test fail"},
    {"bRegKeyEqual", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "true: met when equal; false: met when different"},
    {"bErrLevSuccess", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "true: the job succeeded when the combination is met; false: it failed when the combination "
     "is met"},
    {"iWhichCriteria", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0: any test in force that is met; 1: every test in force is met"},
    {"bNotifyCode", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "e-mail notification for this job"},
    {"iNotifyType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, -1,
     "transport: 0 MAPI, 1 SMTP, 2 external e-mail program; other values send nothing"},
    {"bNotifyStarts", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "report a successful start"},
    {"bNotifyEnds", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1, "report a successful end"},
    {"bNotifyStartf", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1, "report a failed start"},
    {"bNotifyEndf", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1, "report a failed end"},
    {"sNotifyMessageSuccStart", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "message text added for the outcome and phase"},
    {"sNotifyMessageSuccEnd", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "message text added for the outcome and phase"},
    {"sNotifyMessageFailStart", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "message text added for the outcome and phase"},
    {"sNotifyMessageFailEnd", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "message text added for the outcome and phase"},
    {"bNotShowSuccVar", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "after success, show the value of this shared variable"},
    {"sNotSuccVar", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "after success, show the value of this shared variable"},
    {"bNotShowFailVar", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "after failure, the same"},
    {"sNotFailVar", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "after failure, the same"},
    {"sNotifyFileSucc", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "text file whose lines are added after success"},
    {"bNotifyFailInfo", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "add the failure description after failure"},
    {"sNotifyFileFail", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "text file whose lines are added after failure"},
    {"sNotifySubjSucc", ValueKind::kText, ValueKey::kJob, "Automatic Email Notification", 1, 0, 0,
     -1, "subject"},
    {"sNotifySubjFail", ValueKind::kText, ValueKey::kJob, "Automatic Email Notification", 1, 0, 0,
     -1, "subject"},
    {"sNotifyRecipSucc", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "recipients, n = 0 … 255, the list ends at the first empty entry"},
    {"sNotifyRecipFail", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "recipients, n = 0 … 255, the list ends at the first empty entry"},
    {"sNotifyAttachSucc", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "attachment files, n = 0 … 255, the list ends at the first empty entry"},
    {"sNotifyAttachFail", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "attachment files, n = 0 … 255, the list ends at the first empty entry"},
    {"bWriteToEventLog", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "write an NT event-log entry for this job"},
    {"iEventLogId", ValueKind::kNumber, ValueKey::kJob, "1", 0, 65535, 0, -1,
     "event ID of the entry"},
    {"sSysSourceFileName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "source list: sSysSourceFileName0, sSysSourceFileName1, … n = 0 … 255; the list ends at the "
     "first empty entry. An entry is a file path or, where noted, a pattern whose last component "
     "holds \"*\""},
    {"sSysTargetFileName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "types 4, 5, 11: target list, n = 0 … 255, ends at the first empty entry. A folder (ending in "
     "\"\\\"), a file path, or a text containing \"<date>\""},
    {"bAlternateCopy", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "types 4: copy with the alternate engine"},
    {"bFileDoSubdirs", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "types 4: also copy every subfolder of the source folder, level by level; the source deletion "
     "reads the same value as bFileDoSubDirs (value names compare without regard to case)"},
    {"bFileDelSource", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "types 4: after all copies succeeded, delete the sources; also: a source pattern that matches "
     "nothing is no failure"},
    {"bCreateUniqueName", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "types 4: each copy gets a dated unique name"},
    {"bFileNewerOnly", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "types 4: copy a file only when the target is missing or older"},
    {"bFileSetOrigDate", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "types 4, 11: the copy gets the source's modification date"},
    {"iTargetCase", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, -1,
     "types 4, 11: 0 keep names, 1 lower case, 2 upper case"},
    {"iBufferSize", ValueKind::kNumber, ValueKey::kJob, "4096", 1, kMaxNumber, 0, -1,
     "types 4, 11: bytes per block of the copy engine"},
    {"iDaysSelNum", ValueKind::kNumber, ValueKey::kJob, "0", 0, kMaxNumber, 0, -1,
     "types 2, 4, 11: new-days limit of the age filter; 0 = off"},
    {"iOldDaysSelNum", ValueKind::kNumber, ValueKey::kJob, "0", 0, kMaxNumber, 0, -1,
     "types 2, 4, 11: old-days limit; 0 = off; the delete job reads it as ioldDaysSelNum, the same "
     "value"},
    {"bStopAfterFail", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "types 4, 5, 11: stop at the first failed source–target pair"},
    {"sFTPServer", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "server host name or address"},
    {"sFTPUserId", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "user name"},
    {"sFTPPassword", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "password; in registry mode stored scrambled and turned into plain text with "
     "UnscrambleStoredPassword; in INI mode stored in plain text"},
    {"sFTPProxy", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "proxy name, used with iFTPResolve 2"},
    {"iFTPPort", ValueKind::kNumber, ValueKey::kJob, "21", 1, 65535, 0, -1, "server port"},
    {"bFTPPassive", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "passive mode for data connections (the connection's Passive setting)"},
    {"iFTPSecurity", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, -1,
     "0 plain FTP; 1 explicit TLS (AUTH TLS) required on the control and data connections; 2 "
     "implicit TLS (FTPS, TLS from the first byte; set iFTPPort, usually 990); other values: "
     "plain"},
    {"bFTPInsecureTLS", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "with iFTPSecurity 1 or 2: accept a certificate that the system's store does not trust or "
     "that names another host (self-signed); 0 checks it"},
    {"iFTPHostType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0: server with Unix-style paths (ftUnix); 1: other server (ftUnknown); other values: ftUnix. "
     "It only decides whether Delete files joins the current folder and a name with a \"/\""},
    {"iFTPResolve", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, -1,
     "how the connection reaches the server: 0 rnLocal, 1 rnPreConfig, 2 rnProxy (through "
     "sFTPProxy); 0 and 1 both use the system's pre-configured access"},
    {"iFTPXFerMode", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "transfer type: 0 binary (ttBinary), 1 ASCII (ttAscii); other values keep binary"},
    {"iFTPGetOrSend", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, -1,
     "0 download, 1 upload, 2 delete on the server; other values transfer nothing"},
    {"sFTPFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "file list, n = 0 … 255, ends at the first empty entry. Download and delete: a remote file "
     "name or pattern, relative to the current remote folder; upload: a local path or pattern"},
    {"sFTPTarget", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "target list, n = 0 … 255; it ends at the entry whose value is exactly \"<nil>\" or at the "
     "first empty entry after the first. Download: a local folder; upload: a remote folder; "
     "delete: only the first entry counts, its value is not used"},
    {"sServerDir", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "download and delete: the remote folder to work in"},
    {"bFTPUniqueTarget", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "the target list is not read; the files go into a new dated folder under sFTPTarget0"},
    {"bFTPCreateTarget", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "create a missing target folder: the local folder of a download, the remote folder of an "
     "upload"},
    {"bFTPDoSubDirs", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "upload: also upload every subfolder of the source folder, level by level"},
    {"bFTPDeleteSource", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "delete the source after the transfer to the last target"},
    {"iZipDestType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0: the archive is sZipDestFile; any other value: a new dated archive in the folder "
     "sZipDestFldr"},
    {"sZipDestFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "archive path (type 0)"},
    {"sZipDestFldr", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "folder of the dated archives; must end in \"\\\""},
    {"sZipFileSpec", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "file patterns, i = 0 … 255, each a folder and a file name pattern; the list ends at "
     "the first empty entry"},
    {"bZipDirNames", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "for every file pattern: store folder names in the archive"},
    {"bZipRecurse", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, 255,
     "file pattern i also takes the matching files of all subfolders, and stores folder names"},
    {"bZipHidden", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "for every file pattern: the component's hidden-files option"},
    {"bZipNewFile", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, 255,
     "file pattern i takes only files created or modified on or after a threshold day"},
    {"iZipDateType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, 255,
     "threshold of file pattern i: 0 today; 1 iZipDateDays + i days before today; 2 the date "
     "sZipDateString + i; other values: no file is taken"},
    {"iZipDateDays", ValueKind::kNumber, ValueKey::kJob, "7", 0, kMaxNumber, 0, 255,
     "days before today (date type 1)"},
    {"sZipDateString", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "the threshold date (date type 2), in the service's date format"},
    {"iUnZipDestType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0: extract into sUnzipDest; any other value: into a new dated folder below sUnzipDest"},
    {"sUnzipDest", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "extraction folder (type 0) or parent of the dated folders (must end in \"\\\")"},
    {"sUnzipFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "the archive to extract"},
    {"bUZipAllFiles", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "extract every entry; when false, only the entries named by sUZipFile + n"},
    {"sUZipFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "entry names to extract, n = 0 … 255, ending at the first empty entry; each used up to its "
     "first 255 characters"},
    {"bUZipOverwrite", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "the component's overwrite option: existing files are overwritten"},
    {"bUZipDirNames", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "the component's folder-names option: the folder names stored in the archive are recreated "
     "below the extraction folder"},
    {"bUZipFreshen", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "the component's freshen option"},
    {"iNetJobType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, -1,
     "0 connect a network resource, 1 disconnect one, 2 ping a host; any other value: nothing is "
     "done and the job succeeds"},
    {"iNetJobResType", ValueKind::kNumber, ValueKey::kJob, "1", 0, 2, 0, -1,
     "connect only: resource type 0 printer, 1 disk, 2 any; any other value leaves the "
     "connection's own default, disk"},
    {"sNetJobLocal", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "local device to redirect (a drive such as X: or a printer port); empty means a connection "
     "without a local device"},
    {"sNetJobRemote", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "connect and disconnect: the network resource (\\\\server\\share); ping: the host, as a name "
     "or a dotted IPv4 address"},
    {"sNetJobUserName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "connect only: user name handed to the connect operation"},
    {"sNetJobPassword", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "connect only: password; stored scrambled in registry mode and turned into plain text by "
     "UnscrambleStoredPassword"},
    {"bNetJobForce", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "disconnect only: break the connection even when files are open on it"},
    {"iNetJobTimeout", ValueKind::kNumber, ValueKey::kJob, "2000", 1, kMaxNumber, 0, -1,
     "ping only: time to wait for each echo reply, in milliseconds"},
    {"iNetJobAttempts", ValueKind::kNumber, ValueKey::kJob, "1", 1, kMaxNumber, 0, -1,
     "ping only: largest number of echo requests"},
    {"iRasConnect", ValueKind::kNumber, ValueKey::kJob, "1", 0, 1, 0, -1,
     "1 connect (dial); every other value disconnect (hang up)"},
    {"sRasServer", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "name of the dial-up phone-book entry to dial or hang up"},
    {"sRasUserName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "connect: user name for the dial-up logon"},
    {"sRasPassword", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "connect: password; scrambled in registry mode, turned into plain text by "
     "UnscrambleStoredPassword"},
    {"bRasConnect", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "connect: after the link is up, connect a network resource over it"},
    {"sRasConnectLocal", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "that resource's local device"},
    {"sRasConnectRemote", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "that resource's network name"},
    {"bRasDisConnect", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "disconnect: first disconnect a network resource"},
    {"sRasDisConnectLocal", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "that resource's local device"},
    {"iWatchDogJobType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 7, 1, 255,
     "kind of condition n: 1 process, 2 disk space, 3 maximum files, 4 file found, 5 service, 6 "
     "idle minutes, 7 window; 0 or missing ends the list"},
    {"sWatchDogDataS", ValueKind::kText, ValueKey::kJob, "", 1, 0, 1, 255,
     "the condition's subject: process name, drive, directory, file, computer name or window "
     "title"},
    {"sWatchDogDataS2", ValueKind::kText, ValueKey::kJob, "", 1, 0, 1, 255,
     "kind 5: the service's display name"},
    {"iWatchDogDataI", ValueKind::kNumber, ValueKey::kJob, "10", 0, kMaxNumber, 1, 255,
     "the condition's number: free megabytes (kind 2, default 10), largest file count (kind 3, "
     "default 100), date rule (kind 4, default 0), idle minutes (kind 6, default 10)"},
    {"bEmailSMTP", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1, "send through SMTP"},
    {"bEmailCustom", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "when not SMTP: true custom mailer, false MAPI"},
    {"bEmailDoIndividualEmails", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "SMTP only: one message per recipient instead of one for all"},
    {"sEmailSubject", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "subject"},
    {"sEmailText", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 1000,
     "text lines; the list ends at the first missing value"},
    {"sEmailText", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "single text, used when sEmailText + 0 is missing"},
    {"sEmailShowFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "a text file whose lines are appended to the text"},
    {"sEmailRecip", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "recipient addresses; the list ends at the first empty value"},
    {"sEmailFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "attachment paths; the list ends at the first empty value"},
    {"iPrintOrientation", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0 portrait, 1 landscape; other values: portrait"},
    {"iPrintPaper", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "0 Letter (8.5 × 11 inches), 1 Legal (8.5 × 14 inches); other values: Letter"},
    {"iCopies", ValueKind::kNumber, ValueKey::kJob, "1", 1, kMaxNumber, 0, -1, "number of copies"},
    {"sPrintBodyFont.Name", ValueKind::kText, ValueKey::kJob, "MS Sans Serif", 1, 0, 0, -1,
     "font of the entries and of the page numbers"},
    {"iPrintBodyFont.Size", ValueKind::kNumber, ValueKey::kJob, "10", 1, kMaxNumber, 0, -1,
     "its size in points"},
    {"iPrintBodyFont.Style", ValueKind::kNumber, ValueKey::kJob, "0", 0, 15, 0, -1,
     "its style bits: 1 bold, 2 italic, 4 underline, 8 strike-out"},
    {"sPrintTitle", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "title; empty means no title line"},
    {"sPrintTitleFont.Name", ValueKind::kText, ValueKey::kJob, "MS Sans Serif", 1, 0, 0, -1,
     "font of the title"},
    {"iPrintTitleFont.Size", ValueKind::kNumber, ValueKey::kJob, "10", 1, kMaxNumber, 0, -1,
     "its size in points"},
    {"iPrintTitleFont.Style", ValueKind::kNumber, ValueKey::kJob, "0", 0, 15, 0, -1,
     "its style bits"},
    {"bPrintDateOnTitle", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "append \" \" and today's date to the title"},
    {"sPrintStringFile", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "entry n: a line of text or the path of a text file; the list ends at the first empty entry"},
    {"iPrintStringOrFile", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, 255,
     "0 the entry is a text line, 1 it is a text file whose lines are printed; other values: "
     "nothing is printed for the entry"},
    {"iPrintJustify", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, 255,
     "0 left, 1 centred, 2 right; other values: the line is not printed"},
    {"iPrintFollow", ValueKind::kNumber, ValueKey::kJob, "0", 0, 2, 0, 255,
     "after the entry: 1 an empty line, 2 a page break; other values: nothing"},
    {"sProcessName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "end a process: the process name"},
    {"sProcessKillType", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "end a process: chooses only the wording of the log line (\"(Forced exit)\" when true, "
     "\"(Normal exit)\" when false); it is stored as a boolean although its name begins with s"},
    {"iNTCommandType", ValueKind::kNumber, ValueKey::kJob, "-1", -1, 2, 0, -1,
     "0 REXEC, 1 SU, 2 service action; any other value (the default too): nothing is done and the "
     "job succeeds"},
    {"sRexecServer", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "REXEC: server that runs the command"},
    {"sRexecFile", ValueKind::kText, ValueKey::kJob, "c:\\REXEC.LOG", 1, 0, 0, -1,
     "REXEC: log file for the command"},
    {"sCommand", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "REXEC and SU: the command"},
    {"sUserName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "REXEC and SU: account name. Service action: the computer name (empty: this computer)"},
    {"sPassword", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "REXEC and SU: the account's password, scrambled in registry mode and turned into plain text "
     "by UnscrambleStoredPassword. Service action: the service's display name, used as stored"},
    {"sSUDomain", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "SU: the account's domain"},
    {"bSUTermShell", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "SU: handed to the companion library as its last argument"},
    {"iServiceAction", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1,
     "service action: 0 start, 1 stop; any other value: nothing is done and the job succeeds"},
    {"sPostSuccList", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "entries of action 4, n = 0 … 255; the list ends at the first empty entry (after success)"},
    {"sPostFailList", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "entries of action 4, n = 0 … 255; the list ends at the first empty entry (after failure)"},
    {"sPostSuccVarName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "name of the variable (after success)"},
    {"sPostFailVarName", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "name of the variable (after failure)"},
    {"bPostSuccVarBool", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "new value of a boolean variable (after success)"},
    {"bPostFailVarBool", ValueKind::kFlag, ValueKey::kJob, "1", 1, 0, 0, -1,
     "new value of a boolean variable (after failure)"},
    {"iPostSuccVarInt", ValueKind::kNumber, ValueKey::kJob, "0", 1, 0, 0, -1,
     "new value of an integer variable (after success)"},
    {"iPostFailVarInt", ValueKind::kNumber, ValueKey::kJob, "0", 1, 0, 0, -1,
     "new value of an integer variable (after failure)"},
    {"sPostSuccVarStr", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "new value of a string variable (after success)"},
    {"sPostFailVarStr", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "new value of a string variable (after failure)"},
    {"iPostSuccIncDec", ValueKind::kNumber, ValueKey::kJob, "0", 1, 0, 0, -1,
     "not 0: add this amount to an integer variable instead of setting it (after success)"},
    {"iPostFailIncDec", ValueKind::kNumber, ValueKey::kJob, "0", 1, 0, 0, -1,
     "not 0: add this amount to an integer variable instead of setting it (after failure)"},
    {"sLastStartDate", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "date of the last start (yyyy-mm-dd), written by the service just before it runs the job"},
    {"sLastStartTime", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "time of the last start (hh:mm:ss am/pm), written by the service just before it runs the job"},
    {"sLastEndTime", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1,
     "time of the last end, written by the service"},
    {"bLastStartStatus", ValueKind::kFlag, ValueKey::kJob, "", 1, 0, 0, -1,
     "1 when the last run succeeded, written by the service"},
    {"bPauseOnFail", ValueKind::kFlag, ValueKey::kJob, "0", 1, 0, 0, -1,
     "hold the job (iHold 2) after a failed run"},
    {"sJobToRun", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, -1, "type 19: the job to start"},
    {"iZipType", ValueKind::kNumber, ValueKey::kJob, "0", 0, 1, 0, -1, "type 15: 0 zip, 1 unzip"},
    {"sEmailCC", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "copy addresses (kept, not sent)"},
    {"sEmailbcc", ValueKind::kText, ValueKey::kJob, "", 1, 0, 0, 255,
     "blind-copy addresses (kept, not sent)"},
};

// Letter case is ignored, as the store ignores it.
size_t EditDistance(std::string_view a_text, std::string_view b_text) {
  std::string a = ToLowerAscii(a_text);
  std::string b = ToLowerAscii(b_text);
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string ShownName(const ValueInfo& value) {
  std::string name(value.name);
  return value.is_list() ? name + std::to_string(value.first_index) : name;
}

std::string RangeText(const ValueInfo& value) {
  if (!value.has_range()) return "";
  if (value.max == kMaxNumber) return std::to_string(value.min) + " or more";
  return std::to_string(value.min) + " to " + std::to_string(value.max);
}

// What both pages of the catalogue show of a value, as plain text.
struct ValueColumns {
  std::string list;  // " + n (0-9)" for a list, else ""
  std::string kind;
  std::string allowed;
};

ValueColumns ColumnsOf(const ValueInfo& value) {
  ValueColumns columns;
  columns.kind = ValueKindName(value.kind);
  if (value.is_list()) {
    columns.list =
        " + n (" + std::to_string(value.first_index) + "-" + std::to_string(value.last_index) + ")";
    columns.kind += " list";
  }
  columns.allowed = value.kind == ValueKind::kFlag ? "0, 1" : RangeText(value);
  return columns;
}

// A section of the pages for each key, the job values last.
std::string SectionTitle(ValueKey key, std::string_view quote) {
  return key == ValueKey::kJob
             ? "Job values"
             : std::string(quote) + std::string(ValueKeyName(key)) + std::string(quote);
}

}  // namespace

std::span<const ValueInfo> ValueCatalogue() { return kValues; }

const ValueInfo* FindValue(ValueKey key, std::string_view name, int* index) {
  if (index != nullptr) *index = -1;
  for (const ValueInfo& value : kValues) {
    if (value.key == key && !value.is_list() && EqualsIgnoreAsciiCase(value.name, name)) {
      return &value;
    }
  }
  // A list entry: the stem, then decimal digits without leading zeros.
  for (const ValueInfo& value : kValues) {
    if (value.key != key || !value.is_list() || name.size() <= value.name.size() ||
        !EqualsIgnoreAsciiCase(name.substr(0, value.name.size()), value.name)) {
      continue;
    }
    std::string_view digits = name.substr(value.name.size());
    if (digits.size() > 4 || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    int n = std::stoi(std::string(digits));
    if (n < value.first_index || n > value.last_index) continue;
    if (index != nullptr) *index = n;
    return &value;
  }
  return nullptr;
}

std::string NearestValueName(ValueKey key, std::string_view name) {
  std::string best;
  size_t best_distance = 0;
  for (const ValueInfo& value : kValues) {
    if (value.key != key) continue;
    std::string candidate = ShownName(value);
    size_t distance = EditDistance(name, candidate);
    if (best.empty() || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

std::string CheckValueText(const ValueInfo& value, std::string_view text) {
  if (value.kind == ValueKind::kText) return "";
  std::optional<int32_t> number = ParseInt32(text);
  if (value.kind == ValueKind::kFlag) {
    return number && (*number == 0 || *number == 1) ? "" : "takes 1 or 0";
  }
  if (!number) return "takes a whole number";
  if (value.has_range() && (*number < value.min || *number > value.max)) {
    return "must be " + RangeText(value);
  }
  return "";
}

std::string_view ValueKeyName(ValueKey key) {
  switch (key) {
    case ValueKey::kConfig:
      return "Config";
    case ValueKey::kNtService:
      return "NT Service";
    case ValueKey::kEmail:
      return "Email";
    case ValueKey::kVariables:
      return "Variables";
    case ValueKey::kMailbox:
      return "Svc API Interface";
    case ValueKey::kGlobalExclude:
      return "GlobalExclude";
    case ValueKey::kDrives:
      return "Drives";
    case ValueKey::kJob:
      return "job";
  }
  return "";
}

std::string_view ValueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::kText:
      return "text";
    case ValueKind::kNumber:
      return "number";
    case ValueKind::kFlag:
      return "flag";
  }
  return "";
}

std::string ValueCatalogueMarkdown() {
  std::string page =
      "# Store values\n\n"
      "Generated from runtime/value_catalogue.cc by `vxctl values --markdown`; do not edit.\n\n"
      "Every value is text in the store: a number is decimal text, a flag \"1\" or \"0\". A list\n"
      "is the name followed by an index (`sFreq0`, `sFreq1`, ...) and ends at its first missing\n"
      "or empty entry. Global keys are below `HKLM\\Software\\Brell Software\\Vantorix` (the\n"
      "mailbox key is named by `SvcAPIInterface`); job values are in the job's key under the\n"
      "job group key (`...\\TimedJobs` for the group Default), `GlobalExclude` is a subkey of "
      "it.\n";
  auto cell = [](std::string_view text) {
    std::string out;
    for (char c : text) {
      if (c == '|') out += '\\';
      out += c;
    }
    return out;
  };
  bool first = true;
  ValueKey key = ValueKey::kConfig;
  for (const ValueInfo& value : kValues) {
    if (first || value.key != key) {
      key = value.key;
      page += "\n## " + SectionTitle(key, "`") + "\n\n" +
              "| Name | Kind | Default | Allowed | Meaning |\n|---|---|---|---|---|\n";
      first = false;
    }
    ValueColumns columns = ColumnsOf(value);
    std::string default_text =
        value.default_text.empty() ? "" : "\"" + cell(value.default_text) + "\"";
    page += "| `" + std::string(value.name) + "`" + columns.list + " | " + columns.kind + " | " +
            default_text + " | " + columns.allowed + " | " + cell(value.meaning) + " |\n";
  }
  return page;
}

std::string ValueCatalogueManPage(std::string_view version) {
  std::string page = ManPageHead("vantorix-values", "5", version,
                                 "the values of the Vantorix configuration store");
  page +=
      ".SH DESCRIPTION\n" +
      RoffEscape(
          "Every value is text in the store: a number is decimal text, a flag \"1\" or \"0\". A "
          "list is the name followed by an index (sFreq0, sFreq1, ...) and ends at its first "
          "missing "
          "or empty entry. Global keys are below HKLM\\Software\\Brell Software\\Vantorix (the "
          "mailbox key is named by SvcAPIInterface); job values are in the job's key under the job "
          "group key (...\\TimedJobs for the group Default), GlobalExclude is a subkey of it. "
          "vxctl job set checks a value against this list before it writes it.\n");
  bool first = true;
  ValueKey key = ValueKey::kConfig;
  for (const ValueInfo& value : kValues) {
    if (first || value.key != key) {
      key = value.key;
      page += ".SH \"" + RoffEscape(SectionTitle(key, "")) + "\"\n";
      first = false;
    }
    ValueColumns columns = ColumnsOf(value);
    std::string facts = columns.kind;
    if (!value.default_text.empty())
      facts += ", default \"" + std::string(value.default_text) + "\"";
    if (!columns.allowed.empty()) facts += ", allowed " + columns.allowed;
    page += ".TP\n.B " + RoffEscape(std::string(value.name) + columns.list) + "\n(" +
            RoffEscape(facts) + ") " + RoffEscape(value.meaning) + "\n";
  }
  page += ".SH SEE ALSO\n.BR vxctl (1),\n.BR vxsvc (8)\n";
  return page;
}

}  // namespace vx
