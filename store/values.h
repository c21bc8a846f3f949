/*
 * Names, at compile time, the catalogue rows that the service reads. A constant holds a pointer to
 * its row, found by key, exact name and list or single form, and its type carries the kind.
 * ReadValue, SafeReadValue and WriteValue choose the store call from that type and take the stored
 * name, and where needed the default, from the row. The section does not come from the row, so a
 * caller passes the one that fits the group a handle stands in. Being constexpr, the handles need
 * no start-up order among themselves.
 */
#ifndef VANTORIX_STORE_VALUES_H_
#define VANTORIX_STORE_VALUES_H_

#include "store/value_handle.h"

// The handles the service reads values through, one per catalogue row it
// reads, grouped by key. Each is checked against the catalogue when it
// compiles; its name and default are the row's.
namespace vx::values {

// Config
inline constexpr NumberHandle kStartupGroup =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iStartupGroup");
// The row is matched by exact spelling, letter case included, although FindValue ignores case:
// "slastgroup" here would not match this row.
inline constexpr TextHandle kLastGroup =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sLastGroup");
// The default is 1000, so a Config section without the value reads as 1000, and a stored "250"
// reads as 250. The key matters to the lookup: iTimerInterval is not a job value, and asking for
// it under kJob would not compile.
inline constexpr NumberHandle kTimerInterval =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iTimerInterval");
// A text handle reads as std::string and falls back to the row's default_text unchanged. The
// result does not tell whether the text was stored or was the default.
inline constexpr TextHandle kLogFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sLogFile");
// Defaults to true, so a Config section without this value counts as switched on. A flag's default
// is true just when the row's default text is exactly "1".
inline constexpr FlagHandle kLogJobStarts =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bLogJobStarts");
inline constexpr FlagHandle kLogJobEnds =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bLogJobEnds");
inline constexpr FlagHandle kLogJobPrestarts =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bLogJobPrestarts");
inline constexpr FlagHandle kLogEmails =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bLogEmails");
inline constexpr FlagHandle kUseRecycleBin =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bUseRecycleBin");
// bLogDebugInfo and bSaveDebug are separate rows of the same kind, so using one handle for the
// other compiles. The compile-time check catches a wrong kind or an unknown name, not a wrong
// choice.
inline constexpr FlagHandle kLogDebugInfo =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bLogDebugInfo");
// Read apart from iAutoRefreshMins below: a stored number of minutes does not turn this flag on,
// and a flag set to 1 does not supply the minutes.
inline constexpr FlagHandle kAutoRefresh =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bAutoRefresh");
inline constexpr FlagHandle kAutoFileRefresh =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bAutoFileRefresh");
// With bStartupDelay stored as 1 and iStartupDelayMin not stored, the flag is true and the number
// is its own row's default.
inline constexpr FlagHandle kStartupDelay =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bStartupDelay");
inline constexpr NumberHandle kStartupDelayMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iStartupDelayMin");
inline constexpr NumberHandle kMaxConcurrent =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iMaxConcurrent");
inline constexpr TextHandle kDebugFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sDebugFile");
inline constexpr FlagHandle kSaveDebug =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bSaveDebug");
// This flag and sSystemId are independent reads. The text comes back whether the flag is set or
// not, so a caller that ties them together has to test both.
inline constexpr FlagHandle kUseSystemId =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bUseSystemId");
inline constexpr TextHandle kSystemId =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sSystemId");
inline constexpr FlagHandle kFTPLogDoFile =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFTPLogDoFile");
inline constexpr FlagHandle kFTPLogDoFTP =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFTPLogDoFTP");
inline constexpr TextHandle kFTPLogFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sFTPLogFile");
// The default is 0. If the registry holds a DWORD here instead of text, ReadValue raises
// ERegistryException, while SafeReadValue gives 0 even when the DWORD is 2.
inline constexpr NumberHandle kFTPLogDelim =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iFTPLogDelim");
inline constexpr FlagHandle kFTPLogDate =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFTPLogDate");
// Spelled "Ftp" where its neighbours have "FTP". The lookup is case-sensitive, so the literal has
// to keep the catalogue's spelling.
inline constexpr FlagHandle kFtpLogSysId =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFtpLogSysId");
inline constexpr FlagHandle kFTPLogJobName =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFTPLogJobName");
inline constexpr FlagHandle kFTPLogOpType =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFTPLogOpType");
inline constexpr FlagHandle kFTPLogSource =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFTPLogSource");
inline constexpr FlagHandle kFTPLogTarget =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFTPLogTarget");
// Has no "Log" in its name although it stands among the bFTPLog rows, so code that built these
// names from that prefix would miss it.
inline constexpr FlagHandle kFTPFilesize =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFTPFilesize");
inline constexpr FlagHandle kFTPLogResult =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFTPLogResult");
inline constexpr TextHandle kRunJobNow =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sRunJobNow");
inline constexpr FlagHandle kSuspActive =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bSuspActive");
// A text, by default "1111111". Read as a number it would lose leading zeros, and "0111111" could
// not be told from "111111".
inline constexpr TextHandle kSuspDays =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sSuspDays");
// iSuspHour, iSuspMin and iSuspDur are read one by one, so a section that holds just the hour
// gives a stored hour together with the defaults of the other two rows.
inline constexpr NumberHandle kSuspHour =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iSuspHour");
inline constexpr NumberHandle kSuspMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iSuspMin");
inline constexpr NumberHandle kSuspDur =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iSuspDur");
inline constexpr NumberHandle kAutoRefreshMins =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iAutoRefreshMins");
inline constexpr FlagHandle kStart1stJobAfterRefresh =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bStart1stJobAfterRefresh");
inline constexpr NumberHandle kAutoFileRefreshMins =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iAutoFileRefreshMins");
// Differs from kStart1stJobAfterRefresh by one word and has the same type, so the compiler cannot
// notice a mix-up.
inline constexpr FlagHandle kStart1stJobAfterFileRefresh =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bStart1stJobAfterFileRefresh");
inline constexpr FlagHandle kOnlyDelSuccess =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bOnlyDelSuccess");
inline constexpr FlagHandle kCleanLogAtSOD =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bCleanLogAtSOD");
inline constexpr NumberHandle kDaysToKeepInLog =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iDaysToKeepInLog");
inline constexpr FlagHandle kWriteJobStatusFile =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bWriteJobStatusFile");
// A number in spite of its name: it reads as int32_t, and values other than 0 and 1 come through.
// Declared as a FlagHandle it would not compile.
inline constexpr NumberHandle kJobStatusFlag =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iJobStatusFlag");
inline constexpr TextHandle kJobStatusFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sJobStatusFile");
inline constexpr FlagHandle kWriteJSFileOnStartup =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bWriteJSFileOnStartup");
inline constexpr FlagHandle kAllowSvcAPIInterface =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bAllowSvcAPIInterface");
// The stored name has no kind letter and is one of the exceptions that the catalogue test lists.
// The kind comes from the row, not from the first letter, so the read is not affected.
inline constexpr TextHandle kSvcAPIInterface =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "SvcAPIInterface");
inline constexpr TextHandle kFileRefreshFileName =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sFileRefreshFileName");
// bFileRefreshEraseReg, bFileRefreshReplace and bFileRefreshDelete are three flags, not one
// choice. Two or three of them can be stored as 1 at once, and the reading code decides which one
// counts.
inline constexpr FlagHandle kFileRefreshEraseReg =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFileRefreshEraseReg");
inline constexpr FlagHandle kFileRefreshReplace =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFileRefreshReplace");
inline constexpr FlagHandle kFileRefreshDelete =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bFileRefreshDelete");
inline constexpr FlagHandle kUseUserId =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bUseUserId");
inline constexpr TextHandle kUserId =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sUserId");
inline constexpr NumberHandle kRegistryTarget =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iRegistryTarget");
// A number, while bSuspActive and bServiceActive are flags. A plain truth test on it accepts
// whatever is not zero, -1 included.
inline constexpr NumberHandle kNTEventLogActive =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iNTEventLogActive");
inline constexpr NumberHandle kNTEventLogType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iNTEventLogType");
inline constexpr FlagHandle kNTEventLogUser =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bNTEventLogUser");
inline constexpr TextHandle kStartupFileName =
    CatalogueValue<ValueKind::kText>(ValueKey::kConfig, "sStartupFileName");
inline constexpr FlagHandle kLoadStartupFileOnce =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bLoadStartupFileOnce");
// Writing this flag leaves bLoadStartupFileOnce as stored: WriteValue changes the one value its
// handle names.
inline constexpr FlagHandle kStartupFileLoaded =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kConfig, "bStartupFileLoaded");
// This and the next two come back as signed 32-bit numbers. Arithmetic that can pass 2147483647
// needs a wider or unsigned type in the caller, because signed overflow is undefined in C++.
inline constexpr NumberHandle kScrambleInitial =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iScrambleInitial");
inline constexpr NumberHandle kScrambleMultiplier =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iScrambleMultiplier");
inline constexpr NumberHandle kScrambleAddend =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iScrambleAddend");
// The handle yields a bare int32_t with no unit. A caller that scales it by 1048576 passes the
// int32_t limit at 2048, so it has to widen before it multiplies.
inline constexpr NumberHandle kUnzipMaxMB =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iUnzipMaxMB");
inline constexpr NumberHandle kUnzipMaxEntries =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iUnzipMaxEntries");
inline constexpr NumberHandle kRunOutputMaxKB =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iRunOutputMaxKB");
inline constexpr NumberHandle kRunsKeep =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iRunsKeep");
inline constexpr NumberHandle kRunsKeepDays =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kConfig, "iRunsKeepDays");

// NT Service
inline constexpr FlagHandle kServiceActive =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kNtService, "bServiceActive");
// Belongs to the NtService key, apart from bSuspActive in Config. Passing this handle with
// "Config" as the section compiles and looks for bJobsSuspended there, which ends in the default
// if nothing of that name is stored.
inline constexpr FlagHandle kJobsSuspended =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kNtService, "bJobsSuspended");
inline constexpr TextHandle kServiceProcess =
    CatalogueValue<ValueKind::kText>(ValueKey::kNtService, "sServiceProcess");
// One text here, while a job has sLastStartDate and sLastStartTime as two. Names are matched
// whole, so this shorter one is not taken for the beginning of those.
inline constexpr TextHandle kLastStart =
    CatalogueValue<ValueKind::kText>(ValueKey::kNtService, "sLastStart");
inline constexpr TextHandle kLastEnd =
    CatalogueValue<ValueKind::kText>(ValueKey::kNtService, "sLastEnd");
// WriteValue stores one value at a time. Setting this flag and sNewJobGroup therefore takes two
// calls, and a reader that runs between them sees one without the other.
inline constexpr FlagHandle kNewJobsToRead =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kNtService, "bNewJobsToRead");
inline constexpr TextHandle kNewJobGroup =
    CatalogueValue<ValueKind::kText>(ValueKey::kNtService, "sNewJobGroup");

// Email
inline constexpr FlagHandle kNotifyonPrestart =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kEmail, "bNotifyonPrestart");
// The lower-case "on" is part of the stored name. These flags are the Email key's; bNotifyStarts
// and its neighbours under the job key are other rows.
inline constexpr FlagHandle kNotifyonStart =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kEmail, "bNotifyonStart");
inline constexpr FlagHandle kNotifyonEnd =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kEmail, "bNotifyonEnd");
inline constexpr TextHandle kCustomEmailPath =
    CatalogueValue<ValueKind::kText>(ValueKey::kEmail, "sCustomEmailPath");
inline constexpr TextHandle kCustomEmailParam =
    CatalogueValue<ValueKind::kText>(ValueKey::kEmail, "sCustomEmailParam");
inline constexpr TextHandle kSMTPServer =
    CatalogueValue<ValueKind::kText>(ValueKey::kEmail, "sSMTPServer");
// iSMTPPort and iSMTPConnectPort are two rows with their own defaults. ReadValue does not turn to
// one when the other is not stored.
inline constexpr NumberHandle kSMTPPort =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kEmail, "iSMTPPort");
inline constexpr NumberHandle kSMTPConnectPort =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kEmail, "iSMTPConnectPort");
// A number and not a flag, so it has room for more than on and off: a stored "2" reads as 2.
inline constexpr NumberHandle kSMTPSecurity =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kEmail, "iSMTPSecurity");
// A user or password that is not stored reads as its row's default. A caller that must tell this
// from a stored text can pass a fallback of its own to ReadValueOr.
inline constexpr TextHandle kSMTPAuthUser =
    CatalogueValue<ValueKind::kText>(ValueKey::kEmail, "sSMTPAuthUser");
inline constexpr TextHandle kSMTPAuthPassword =
    CatalogueValue<ValueKind::kText>(ValueKey::kEmail, "sSMTPAuthPassword");
// Defaults to true, so an Email section without the value reads as true. bWebhookCheckCertificate
// is a separate row, and storing 0 in one leaves the other alone.
inline constexpr FlagHandle kSMTPCheckCertificate =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kEmail, "bSMTPCheckCertificate");
inline constexpr TextHandle kSMTPUserAddress =
    CatalogueValue<ValueKind::kText>(ValueKey::kEmail, "sSMTPUserAddress");
// The job key has a row of the same stored name, kJobWebhookUrl. The key argument picks between
// the rows at compile time, but a read passes just section and name to the store, so the section
// decides which stored text is found.
inline constexpr TextHandle kWebhookUrl =
    CatalogueValue<ValueKind::kText>(ValueKey::kEmail, "sWebhookUrl");
// No unit in the name, while iWebhookRetryDelayMs carries one. Both handles have the same type and
// the reads convert nothing, so the caller must know the unit.
inline constexpr NumberHandle kWebhookTimeout =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kEmail, "iWebhookTimeout");
inline constexpr NumberHandle kWebhookRetries =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kEmail, "iWebhookRetries");
inline constexpr NumberHandle kWebhookRetryDelayMs =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kEmail, "iWebhookRetryDelayMs");
inline constexpr FlagHandle kWebhookCheckCertificate =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kEmail, "bWebhookCheckCertificate");
inline constexpr NumberHandle kWebhookOutputLines =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kEmail, "iWebhookOutputLines");

// Variables
inline constexpr TextListHandle kVariableName =
    CatalogueList<ValueKind::kText>(ValueKey::kVariables, "VarName");
// The constants of this group say kVariable where the rows say Var. The job rows below define
// kVarName, kVarBool, kVarInt and kVarStr, and a second definition of those names in this
// namespace would not compile.
inline constexpr NumberListHandle kVariableType =
    CatalogueList<ValueKind::kNumber>(ValueKey::kVariables, "VarType");
// Entry 4 is stored as "VarBool4". The name has no kind letter, so the kind shows in the row and
// in this type alone.
inline constexpr FlagListHandle kVariableBool =
    CatalogueList<ValueKind::kFlag>(ValueKey::kVariables, "VarBool");
// Reading VarInt7 does not consult VarType7. A caller that depends on the type reads that entry
// first and then picks the list to read with the same index.
inline constexpr NumberListHandle kVariableInt =
    CatalogueList<ValueKind::kNumber>(ValueKey::kVariables, "VarInt");
inline constexpr TextListHandle kVariableStr =
    CatalogueList<ValueKind::kText>(ValueKey::kVariables, "VarStr");

// the mailbox key
inline constexpr NumberHandle kAPIAction =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kMailbox, "iAPIAction");
inline constexpr TextHandle kAPIJobName =
    CatalogueValue<ValueKind::kText>(ValueKey::kMailbox, "sAPIJobName");
inline constexpr TextHandle kAPIParam =
    CatalogueValue<ValueKind::kText>(ValueKey::kMailbox, "sAPIParam");
// sAPIsData, iAPIiData and bAPIbData are three rows, one for each kind, and read as std::string,
// int32_t and bool. Storing one does not clear the others, so an older value can still stand
// beside a new one.
inline constexpr TextHandle kAPIsData =
    CatalogueValue<ValueKind::kText>(ValueKey::kMailbox, "sAPIsData");
inline constexpr NumberHandle kAPIiData =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kMailbox, "iAPIiData");
inline constexpr FlagHandle kAPIbData =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kMailbox, "bAPIbData");
// WriteValue takes an int32_t here. An unsigned code above 2147483647 changes its sign on the way:
// 0x80070005 is stored as -2147024891, and a reader has to convert it back.
inline constexpr NumberHandle kLastError =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kMailbox, "iLastError");

// GlobalExclude
inline constexpr FlagHandle kGroupCustStartFlag =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kGlobalExclude, "bCustStartFlag");
// The job key repeats this row name as kCustStartHr. The Group prefix keeps the constants apart,
// and operator== compares row pointers, so the two handles are unequal although name() gives the
// same text.
inline constexpr NumberHandle kGroupCustStartHr =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kGlobalExclude, "iCustStartHr");
inline constexpr NumberHandle kGroupCustStartMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kGlobalExclude, "iCustStartMin");
inline constexpr FlagHandle kGroupCustEndFlag =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kGlobalExclude, "bCustEndFlag");
inline constexpr NumberHandle kGroupCustEndHr =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kGlobalExclude, "iCustEndHr");
inline constexpr NumberHandle kGroupCustEndMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kGlobalExclude, "iCustEndMin");
inline constexpr FlagHandle kGroupExclDates =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kGlobalExclude, "bExclDates");
// A list stem: entry 0 is stored as "sExcl0". The bare stem cannot be read by mistake, because
// ReadValue has no overload that takes a list handle without an index.
inline constexpr TextListHandle kGroupExcl =
    CatalogueList<ValueKind::kText>(ValueKey::kGlobalExclude, "sExcl");

// a job's key
inline constexpr TextHandle kJobName = CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sJobName");
inline constexpr NumberHandle kJobType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iJobType");
// The catalogue allows 0 to 23, so CheckValueText takes "23" and refuses "24". ReadValue does not
// run that check; it gives the store the name and the default, not the range.
inline constexpr NumberHandle kHour = CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iHour");
// For "5x" CheckValueText answers "takes a whole number", so letters after the digits are not
// simply cut off.
inline constexpr NumberHandle kMin = CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iMin");
inline constexpr NumberHandle kSec = CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iSec");
// Has a lower bound and no upper one: "-3" is refused with "must be 0 or more". Zero is an
// accepted value and must not be taken for a value that is not stored.
inline constexpr NumberHandle kPostRetryDelay =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPostRetryDelay");
// A number, so comparing it with true matches 1 alone, whereas a test against 0 also separates out
// the other values.
inline constexpr NumberHandle kHold = CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iHold");
inline constexpr NumberHandle kCustomTimeType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustomTimeType");
// The bounds are 0 to 1440 and CheckValueText refuses "-1", so a negative number is not an
// accepted way to say none.
inline constexpr NumberHandle kRunLate =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iRunLate");
inline constexpr NumberHandle kTerminationType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iTerminationType");
inline constexpr NumberHandle kShutdownType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iShutdownType");
inline constexpr FlagHandle kForceClose =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bForceClose");
// bUseErrLevel, bUseFileExist, bUseIniKey and bUseRegKey are independent flags, and more than one
// can be stored as 1. iWhichCriteria below is a further number that the reads do not derive from
// them.
inline constexpr FlagHandle kUseErrLevel =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bUseErrLevel");
inline constexpr FlagHandle kUseFileExist =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bUseFileExist");
inline constexpr FlagHandle kUseIniKey =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bUseIniKey");
inline constexpr FlagHandle kUseRegKey =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bUseRegKey");
// iTerminationDur and iTerminationDurSec are two rows. Putting them together is left to the
// caller, and one that is not stored comes in with its own default.
inline constexpr NumberHandle kTerminationDur =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iTerminationDur");
inline constexpr NumberHandle kTerminationDurSec =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iTerminationDurSec");
inline constexpr NumberHandle kTerminationHour =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iTerminationHour");
inline constexpr NumberHandle kTerminationMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iTerminationMin");
inline constexpr NumberHandle kTerminationSec =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iTerminationSec");
inline constexpr FlagHandle kPostRetry =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bPostRetry");
inline constexpr NumberHandle kPostDelayMinSec =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPostDelayMinSec");
inline constexpr NumberHandle kJobComplete =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iJobComplete");
// Has no range in the catalogue: "-7" passes CheckValueText, so the code that reads it must be
// ready for negative numbers.
inline constexpr NumberHandle kTerminationLevel =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iTerminationLevel");
// A number, while bCheckStartDir, bCheckDiskFree, bCheckFileExist and bCheckVariable are flags.
inline constexpr NumberHandle kCheckPreStart =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCheckPreStart");
// As a text row it takes "12ab" in CheckValueText; the digits at the start have no special
// meaning.
inline constexpr TextHandle kProgram = CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sProgram");
inline constexpr NumberHandle kPostMaxRetries =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPostMaxRetries");
inline constexpr FlagHandle kDoPostJob =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bDoPostJob");
// Names on the two sides do not follow one pattern: iPostSuccessCode stands beside iPostFailCode,
// but bPostSuccUseVar beside bPostFailUseVar. Replacing Fail by Succ in a literal therefore does
// not give a row in each case.
inline constexpr NumberHandle kPostSuccessCode =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPostSuccessCode");
inline constexpr TextHandle kPostSuccessFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPostSuccessFile");
inline constexpr FlagHandle kPostSuccUseVar =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bPostSuccUseVar");
inline constexpr NumberHandle kPostFailCode =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPostFailCode");
inline constexpr TextHandle kPostFailFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPostFailFile");
inline constexpr FlagHandle kPostFailUseVar =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bPostFailUseVar");
// CheckValueText takes "1" and refuses "yes" with "takes 1 or 0", so flags are written as digits,
// not words.
inline constexpr FlagHandle kDeleteJob =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bDeleteJob");
// The blank is part of the stored name, and "sCommandLine" would not match this row. The constant
// leaves it out because a C++ identifier cannot contain one.
inline constexpr TextHandle kCommandLine =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sCommand Line");
inline constexpr NumberHandle kWinApp =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iWinApp");
inline constexpr NumberHandle kWinType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iWinType");
inline constexpr NumberHandle kWinAppearance =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iWinAppearance");
inline constexpr NumberHandle kWinPriority =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iWinPriority");
inline constexpr FlagHandle kEndScreenSaver =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bEndScreenSaver");
// iFrequency is a number, "sFrequency Data" a single text and sFreq a list of texts. They share a
// beginning but are three rows, found by their whole names.
inline constexpr NumberHandle kFrequency =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iFrequency");
// What to take when nothing is stored can depend on the use. ReadValueOr lets the caller say it:
// with "1900/01/01" as the fallback, that text comes back instead of the row's default.
inline constexpr TextHandle kFrequencyData =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sFrequency Data");
// Index 12 gives "sFreq12", which may hold a text such as "2024/01/31"; ReadValue returns it
// without parsing a date. "sFreq01" is no entry, because an index is written without leading
// zeros.
inline constexpr TextListHandle kFreq = CatalogueList<ValueKind::kText>(ValueKey::kJob, "sFreq");
inline constexpr FlagHandle kGlobalDateExclude =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bGlobalDateExclude");
inline constexpr FlagHandle kExclDates =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bExclDates");
// Same stem as kGroupExcl under another key. Both build "sExcl5" for index 5, so with the wrong
// section the other key's entry is read and no error shows it.
inline constexpr TextListHandle kExcl = CatalogueList<ValueKind::kText>(ValueKey::kJob, "sExcl");
// The last index is 998: FindValue knows "sCustomTime998" and not "sCustomTime999". EntryName
// builds either name, so a loop over the list has to stop by itself.
inline constexpr TextListHandle kCustomTime =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sCustomTime");
// No entry of the sCustomTime list: it has another kind letter, and an entry's name ends in the
// digits of its index.
inline constexpr NumberHandle kCustomTimeHourMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustomTimeHourMin");
// The final 1 belongs to the name. This is a plain flag and not entry 1 of a list, and FindValue
// reports it with index -1.
inline constexpr FlagHandle kCalOption1 =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCalOption1");
inline constexpr TextHandle kLastEndDate =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sLastEndDate");
inline constexpr FlagHandle kCustStartFlag =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCustStartFlag");
inline constexpr NumberHandle kCustStartHr =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustStartHr");
inline constexpr NumberHandle kCustStartMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustStartMin");
inline constexpr FlagHandle kCustEndFlag =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCustEndFlag");
inline constexpr NumberHandle kCustEndHr =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustEndHr");
inline constexpr NumberHandle kCustEndMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustEndMin");
// The start and end rows have counterparts in the GlobalExclude group above; among these handles
// the pause rows have none.
inline constexpr FlagHandle kCustPauseFlag =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCustPauseFlag");
// The reads do not relate start to end. Joined as hour * 60 + minute, 22 and 30 give 1350 while 1
// and 15 give 75, so an end can be the smaller number and the caller must settle what that means.
inline constexpr NumberHandle kCustPauseStartHr =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustPauseStartHr");
inline constexpr NumberHandle kCustPauseStartMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustPauseStartMin");
inline constexpr NumberHandle kCustPauseEndHr =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustPauseEndHr");
inline constexpr NumberHandle kCustPauseEndMin =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCustPauseEndMin");
inline constexpr FlagHandle kCheckStartDir =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCheckStartDir");
inline constexpr TextHandle kStartDir =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sStartDir");
inline constexpr FlagHandle kCheckDiskFree =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCheckDiskFree");
inline constexpr TextHandle kDiskFreeDrive =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sDiskFreeDrive");
inline constexpr NumberHandle kDiskFreeMb =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iDiskFreeMb");
inline constexpr FlagHandle kCheckFileExist =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCheckFileExist");
// iPreFileFlag and iPreDirFlag are numbers in spite of "Flag" in their names. Kept in a bool, what
// is read would shrink to zero or not zero.
inline constexpr NumberHandle kPreFileFlag =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPreFileFlag");
inline constexpr TextHandle kPreStartFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPreStartFile");
inline constexpr FlagHandle kPreCheckDirContent =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bPreCheckDirContent");
inline constexpr TextHandle kPreDir = CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPreDir");
inline constexpr NumberHandle kPreDirFlag =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPreDirFlag");
inline constexpr FlagHandle kCheckVariable =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCheckVariable");
// A single value of the job, with kind letter and no index, whereas kVariableName is the list
// "VarName" of the Variables key.
inline constexpr TextHandle kVarName = CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sVarName");
// iVarEqual and iErrLevEqual are numbers, bIniFileEqual and bRegKeyEqual flags, so a helper that
// takes a FlagHandle cannot serve the four of them.
inline constexpr NumberHandle kVarEqual =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iVarEqual");
inline constexpr FlagHandle kVarBool = CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bVarBool");
inline constexpr NumberHandle kVarInt =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iVarInt");
inline constexpr TextHandle kVarStr = CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sVarStr");
inline constexpr NumberHandle kPreStartDelay =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPreStartDelay");
inline constexpr NumberHandle kErrLevEqual =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iErrLevEqual");
inline constexpr NumberHandle kErrLevValue =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iErrLevValue");
inline constexpr FlagHandle kFileExExist =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFileExExist");
inline constexpr TextHandle kFileExFileName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sFileExFileName");
inline constexpr TextHandle kIniFileName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sIniFileName");
// A text stored in the job. It has nothing to do with the section argument of ReadValue, which
// says where in the store to look.
inline constexpr TextHandle kSectionName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sSectionName");
inline constexpr TextHandle kKeyName = CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sKeyName");
inline constexpr TextHandle kKeyValue =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sKeyValue");
inline constexpr FlagHandle kIniFileEqual =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bIniFileEqual");
// A number, where the similar sSectionName is a text.
inline constexpr NumberHandle kRegKeySection =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iRegKeySection");
inline constexpr TextHandle kRegKeyPath =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRegKeyPath");
inline constexpr TextHandle kRegKeyName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRegKeyName");
// sRegKeyName, sRegKeyValue and sRegKeyString are text rows of one key, so a mix-up among them
// compiles and gives another row's text.
inline constexpr TextHandle kRegKeyValue =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRegKeyValue");
inline constexpr TextHandle kRegKeyString =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRegKeyString");
inline constexpr NumberHandle kRegKeyType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iRegKeyType");
inline constexpr FlagHandle kRegKeyEqual =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bRegKeyEqual");
inline constexpr FlagHandle kErrLevSuccess =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bErrLevSuccess");
inline constexpr NumberHandle kWhichCriteria =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iWhichCriteria");
// A flag, though its name might suggest a number; the number is iNotifyType beside it.
inline constexpr FlagHandle kNotifyCode =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bNotifyCode");
inline constexpr NumberHandle kNotifyType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iNotifyType");
inline constexpr FlagHandle kNotifyStarts =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bNotifyStarts");
inline constexpr FlagHandle kNotifyEnds =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bNotifyEnds");
// The last letter alone parts bNotifyStarts from bNotifyStartf and bNotifyEnds from bNotifyEndf.
// The four are flags under one key, so a slip in that letter still compiles and reads another
// value.
inline constexpr FlagHandle kNotifyStartf =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bNotifyStartf");
inline constexpr FlagHandle kNotifyEndf =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bNotifyEndf");
inline constexpr TextHandle kNotifyMessageSuccStart =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotifyMessageSuccStart");
inline constexpr TextHandle kNotifyMessageSuccEnd =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotifyMessageSuccEnd");
inline constexpr TextHandle kNotifyMessageFailStart =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotifyMessageFailStart");
inline constexpr TextHandle kNotifyMessageFailEnd =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotifyMessageFailEnd");
// Read apart from the text sNotSuccVar: a true flag does not mean that the text is stored.
inline constexpr FlagHandle kNotShowSuccVar =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bNotShowSuccVar");
inline constexpr TextHandle kNotSuccVar =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotSuccVar");
inline constexpr FlagHandle kNotShowFailVar =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bNotShowFailVar");
inline constexpr TextHandle kNotFailVar =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotFailVar");
inline constexpr TextHandle kNotifyFileSucc =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotifyFileSucc");
// Among these handles it has no Succ counterpart, unlike the message, subject and file rows around
// it.
inline constexpr FlagHandle kNotifyFailInfo =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bNotifyFailInfo");
inline constexpr TextHandle kNotifyFileFail =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotifyFileFail");
inline constexpr TextHandle kNotifySubjSucc =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotifySubjSucc");
inline constexpr TextHandle kNotifySubjFail =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNotifySubjFail");
// A read gives no count of entries: an index past the last stored one returns the row's default as
// if it were an entry. A loop needs its own end, such as a fallback passed to ReadValueOr that it
// can recognise.
inline constexpr TextListHandle kNotifyRecipSucc =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sNotifyRecipSucc");
inline constexpr TextListHandle kNotifyRecipFail =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sNotifyRecipFail");
inline constexpr TextListHandle kNotifyAttachSucc =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sNotifyAttachSucc");
inline constexpr TextListHandle kNotifyAttachFail =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sNotifyAttachFail");
inline constexpr FlagHandle kWriteToEventLog =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bWriteToEventLog");
inline constexpr NumberHandle kEventLogId =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iEventLogId");
// The constant has Job added because kWebhookUrl is the Email key's handle. The stored name is the
// same for both.
inline constexpr TextHandle kJobWebhookUrl =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sWebhookUrl");
inline constexpr TextListHandle kSysSourceFileName =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sSysSourceFileName");
inline constexpr FlagHandle kCreateKeepExisting =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCreateKeepExisting");
// The constant ends in List but the stem does not: entry 0 is "sSysTargetFileName0". EntryName
// uses the row's name, so renaming a constant does not touch stored data.
inline constexpr TextListHandle kSysTargetFileNameList =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sSysTargetFileName");
inline constexpr FlagHandle kAlternateCopy =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bAlternateCopy");
inline constexpr FlagHandle kFileDoSubdirs =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFileDoSubdirs");
inline constexpr FlagHandle kFileDelSource =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFileDelSource");
inline constexpr FlagHandle kCreateUniqueName =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bCreateUniqueName");
inline constexpr FlagHandle kFileNewerOnly =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFileNewerOnly");
inline constexpr FlagHandle kFileSetOrigDate =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFileSetOrigDate");
inline constexpr NumberHandle kTargetCase =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iTargetCase");
// ReadValue passes a stored 0 or negative number on. Cast to a 64-bit size_t, -1 becomes
// 18446744073709551615, so the caller checks the lower bound before it uses the number as a size.
inline constexpr NumberHandle kBufferSize =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iBufferSize");
inline constexpr NumberHandle kDaysSelNum =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iDaysSelNum");
inline constexpr NumberHandle kOldDaysSelNum =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iOldDaysSelNum");
inline constexpr FlagHandle kStopAfterFail =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bStopAfterFail");
inline constexpr TextHandle kFTPServer =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sFTPServer");
inline constexpr TextHandle kFTPUserId =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sFTPUserId");
inline constexpr TextHandle kFTPPassword =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sFTPPassword");
inline constexpr TextHandle kFTPProxy =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sFTPProxy");
// Read as int32_t. Narrowed to 16 unsigned bits, 65536 turns into 0, so the bound has to be tested
// before the cast.
inline constexpr NumberHandle kFTPPort =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iFTPPort");
inline constexpr FlagHandle kFTPPassive =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFTPPassive");
inline constexpr NumberHandle kFTPSecurity =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iFTPSecurity");
inline constexpr FlagHandle kFTPInsecureTLS =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFTPInsecureTLS");
inline constexpr NumberHandle kFTPHostType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iFTPHostType");
inline constexpr NumberHandle kFTPResolve =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iFTPResolve");
inline constexpr NumberHandle kFTPXFerMode =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iFTPXFerMode");
// A number although the name offers two choices, so the reading code also has to decide what a
// stored 2 means.
inline constexpr NumberHandle kFTPGetOrSend =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iFTPGetOrSend");
// sFTPFile and sFTPTarget are two lists, and matching them by index is the caller's work. If
// sFTPFile3 is stored and sFTPTarget3 is not, the second read gives its row's default.
inline constexpr TextListHandle kFTPFile =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sFTPFile");
inline constexpr TextListHandle kFTPTarget =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sFTPTarget");
inline constexpr TextHandle kServerDir =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sServerDir");
inline constexpr FlagHandle kFTPUniqueTarget =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFTPUniqueTarget");
inline constexpr FlagHandle kFTPCreateTarget =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFTPCreateTarget");
inline constexpr FlagHandle kFTPDoSubDirs =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFTPDoSubDirs");
inline constexpr FlagHandle kFTPDeleteSource =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bFTPDeleteSource");
// Read apart from sZipDestFile and sZipDestFldr. Both texts can be stored at once, and the reads
// do not choose between them.
inline constexpr NumberHandle kZipDestType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iZipDestType");
inline constexpr TextHandle kZipDestFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sZipDestFile");
inline constexpr TextHandle kZipDestFldr =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sZipDestFldr");
inline constexpr TextListHandle kZipFileSpec =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sZipFileSpec");
inline constexpr FlagHandle kZipDirNames =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bZipDirNames");
// A list of flags and so read with an index, while bZipDirNames and bZipHidden are single values.
// If bZipRecurse2 is not stored it takes the row's default, whatever bZipRecurse1 holds.
inline constexpr FlagListHandle kZipRecurse =
    CatalogueList<ValueKind::kFlag>(ValueKey::kJob, "bZipRecurse");
inline constexpr FlagHandle kZipHidden =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bZipHidden");
inline constexpr FlagListHandle kZipNewFile =
    CatalogueList<ValueKind::kFlag>(ValueKey::kJob, "bZipNewFile");
// Three lists of two kinds share the beginning ZipDate. For index 2 a caller makes three reads, of
// iZipDateType2, iZipDateDays2 and sZipDateString2.
inline constexpr NumberListHandle kZipDateType =
    CatalogueList<ValueKind::kNumber>(ValueKey::kJob, "iZipDateType");
inline constexpr NumberListHandle kZipDateDays =
    CatalogueList<ValueKind::kNumber>(ValueKey::kJob, "iZipDateDays");
inline constexpr TextListHandle kZipDateString =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sZipDateString");
// Three spellings occur in this group: UnZip here, Unzip in sUnzipDest and sUnzipFile, and UZip in
// the rows after them. A literal needs the spelling of its own row.
inline constexpr NumberHandle kUnZipDestType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iUnZipDestType");
inline constexpr TextHandle kUnzipDest =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sUnzipDest");
inline constexpr TextHandle kUnzipFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sUnzipFile");
inline constexpr FlagHandle kUZipAllFiles =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bUZipAllFiles");
// A list whose entry 0 is "sUZipFile0", while kUnzipFile is a single text under another spelling.
// ReadValue asks for an index here and takes none there.
inline constexpr TextListHandle kUZipFile =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sUZipFile");
inline constexpr FlagHandle kUZipOverwrite =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bUZipOverwrite");
inline constexpr FlagHandle kUZipDirNames =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bUZipDirNames");
inline constexpr FlagHandle kUZipFreshen =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bUZipFreshen");
inline constexpr NumberHandle kNetJobType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iNetJobType");
inline constexpr NumberHandle kNetJobResType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iNetJobResType");
inline constexpr TextHandle kNetJobLocal =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNetJobLocal");
inline constexpr TextHandle kNetJobRemote =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNetJobRemote");
inline constexpr TextHandle kNetJobUserName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNetJobUserName");
inline constexpr TextHandle kNetJobPassword =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sNetJobPassword");
inline constexpr FlagHandle kNetJobForce =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bNetJobForce");
inline constexpr NumberHandle kNetJobTimeout =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iNetJobTimeout");
// A stored 0 is a value like others and is not replaced by the default, so the reading code must
// give zero a meaning.
inline constexpr NumberHandle kNetJobAttempts =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iNetJobAttempts");
inline constexpr NumberHandle kRasConnect =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iRasConnect");
inline constexpr TextHandle kRasServer =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRasServer");
inline constexpr TextHandle kRasUserName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRasUserName");
inline constexpr TextHandle kRasPassword =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRasPassword");
// iRasConnect and bRasConnect differ in the kind letter alone. Without that letter both constants
// would be kRasConnect, so this one has Share added; the stored name stays "bRasConnect".
inline constexpr FlagHandle kRasConnectShare =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bRasConnect");
inline constexpr TextHandle kRasConnectLocal =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRasConnectLocal");
inline constexpr TextHandle kRasConnectRemote =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRasConnectRemote");
// The capital C is part of the stored name. Beside it stands a Local text but, among these
// handles, no Remote one as there is for bRasConnect.
inline constexpr FlagHandle kRasDisConnect =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bRasDisConnect");
inline constexpr TextHandle kRasDisConnectLocal =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRasDisConnectLocal");
// Indexes start at 1: FindValue does not know "iWatchDogJobType0". EntryName would still build
// that name from 0, so a loop has to begin at 1.
inline constexpr NumberListHandle kWatchDogJobType =
    CatalogueList<ValueKind::kNumber>(ValueKey::kJob, "iWatchDogJobType");
inline constexpr TextListHandle kWatchDogDataS =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sWatchDogDataS");
// The stem itself ends in a digit. Index 3 gives "sWatchDogDataS23", the same stored name as index
// 23 of kWatchDogDataS, and FindValue reports that name as sWatchDogDataS with index 23.
inline constexpr TextListHandle kWatchDogDataS2 =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sWatchDogDataS2");
// An entry that is not stored reads as 10. Where the use asks for another number, ReadValueOr
// takes it from the caller: entry 2 with the fallback 100 gives 100.
inline constexpr NumberListHandle kWatchDogDataI =
    CatalogueList<ValueKind::kNumber>(ValueKey::kJob, "iWatchDogDataI");
// bEmailSMTP and bEmailCustom are two flags and not one choice, so both or neither can be set.
inline constexpr FlagHandle kEmailSMTP =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bEmailSMTP");
inline constexpr FlagHandle kEmailCustom =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bEmailCustom");
inline constexpr FlagHandle kEmailDoIndividualEmails =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bEmailDoIndividualEmails");
inline constexpr TextHandle kEmailSubject =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sEmailSubject");
// The catalogue has two rows named sEmailText, a list and a single text. Row() compares is_list()
// as well, so CatalogueList finds the list, whose entry 0 is "sEmailText0".
inline constexpr TextListHandle kEmailTextList =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sEmailText");
// The single row of that name, read without an index. FindValue gives index -1 for the bare
// "sEmailText", its mark for a name that is no list entry.
inline constexpr TextHandle kEmailText =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sEmailText");
inline constexpr TextHandle kEmailShowFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sEmailShowFile");
inline constexpr TextListHandle kEmailRecip =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sEmailRecip");
inline constexpr TextListHandle kEmailFile =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sEmailFile");
inline constexpr NumberHandle kPrintOrientation =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPrintOrientation");
inline constexpr NumberHandle kPrintPaper =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPrintPaper");
inline constexpr NumberHandle kCopies =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iCopies");
// The dot is an ordinary character of the stored name, which goes to the store as one string.
// Name, size and style are three rows with their own defaults.
inline constexpr TextHandle kPrintBodyFontName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPrintBodyFont.Name");
inline constexpr NumberHandle kPrintBodyFontSize =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPrintBodyFont.Size");
inline constexpr NumberHandle kPrintBodyFontStyle =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPrintBodyFont.Style");
inline constexpr TextHandle kPrintTitle =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPrintTitle");
inline constexpr TextHandle kPrintTitleFontName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPrintTitleFont.Name");
inline constexpr NumberHandle kPrintTitleFontSize =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPrintTitleFont.Size");
inline constexpr NumberHandle kPrintTitleFontStyle =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPrintTitleFont.Style");
inline constexpr FlagHandle kPrintDateOnTitle =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bPrintDateOnTitle");
inline constexpr TextListHandle kPrintStringFile =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sPrintStringFile");
// A number for an entry, not a flag, although the name offers two choices.
inline constexpr NumberListHandle kPrintStringOrFile =
    CatalogueList<ValueKind::kNumber>(ValueKey::kJob, "iPrintStringOrFile");
inline constexpr NumberListHandle kPrintJustify =
    CatalogueList<ValueKind::kNumber>(ValueKey::kJob, "iPrintJustify");
inline constexpr NumberListHandle kPrintFollow =
    CatalogueList<ValueKind::kNumber>(ValueKey::kJob, "iPrintFollow");
inline constexpr TextHandle kProcessName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sProcessName");
// A flag although its name starts with "s"; the catalogue test lists it as an exception to the
// letter rule. Declared as a TextHandle it would not compile.
inline constexpr FlagHandle kProcessKillType =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "sProcessKillType");
// The default is -1, so a value that is not stored can be told from a stored 0.
inline constexpr NumberHandle kNTCommandType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iNTCommandType");
inline constexpr TextHandle kRexecServer =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRexecServer");
inline constexpr TextHandle kRexecFile =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sRexecFile");
// Matched as a whole name, so it is not confused with "sCommand Line", which begins with the same
// letters.
inline constexpr TextHandle kCommand = CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sCommand");
inline constexpr TextHandle kUserName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sUserName");
inline constexpr TextHandle kPassword =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPassword");
inline constexpr TextHandle kSUDomain =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sSUDomain");
inline constexpr FlagHandle kSUTermShell =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bSUTermShell");
inline constexpr NumberHandle kServiceAction =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iServiceAction");
// WriteValue has no overload for list handles. An entry is written through the store's own
// WriteText, with EntryName(kPostSuccList, 0) giving "sPostSuccList0".
inline constexpr TextListHandle kPostSuccList =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sPostSuccList");
inline constexpr TextListHandle kPostFailList =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sPostFailList");
inline constexpr TextHandle kPostSuccVarName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPostSuccVarName");
inline constexpr TextHandle kPostFailVarName =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPostFailVarName");
inline constexpr FlagHandle kPostSuccVarBool =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bPostSuccVarBool");
inline constexpr FlagHandle kPostFailVarBool =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bPostFailVarBool");
// The Bool, Int and Str rows of one side can be stored together, and the reads do not say which
// one applies. iPostSuccIncDec is a further number, not a part of this one.
inline constexpr NumberHandle kPostSuccVarInt =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPostSuccVarInt");
inline constexpr NumberHandle kPostFailVarInt =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPostFailVarInt");
inline constexpr TextHandle kPostSuccVarStr =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPostSuccVarStr");
inline constexpr TextHandle kPostFailVarStr =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sPostFailVarStr");
inline constexpr NumberHandle kPostSuccIncDec =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPostSuccIncDec");
inline constexpr NumberHandle kPostFailIncDec =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iPostFailIncDec");
// Date and time are two texts, so storing them takes two calls, and a reader in between can meet
// the new date with the old time. sLastEndDate and sLastEndTime are split in the same way.
inline constexpr TextHandle kLastStartDate =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sLastStartDate");
inline constexpr TextHandle kLastStartTime =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sLastStartTime");
inline constexpr TextHandle kLastEndTime =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sLastEndTime");
inline constexpr FlagHandle kLastStartStatus =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bLastStartStatus");
inline constexpr FlagHandle kPauseOnFail =
    CatalogueValue<ValueKind::kFlag>(ValueKey::kJob, "bPauseOnFail");
inline constexpr TextHandle kJobToRun =
    CatalogueValue<ValueKind::kText>(ValueKey::kJob, "sJobToRun");
// Stands apart from the other zip rows without effect: a handle depends on its key, name and kind,
// not on its place here.
inline constexpr NumberHandle kZipType =
    CatalogueValue<ValueKind::kNumber>(ValueKey::kJob, "iZipType");
inline constexpr TextListHandle kEmailCC =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sEmailCC");
// "bcc" in lower case and "CC" in upper case are the stored spellings. FindValue would accept
// another letter case, but the literal here has to match exactly.
inline constexpr TextListHandle kEmailbcc =
    CatalogueList<ValueKind::kText>(ValueKey::kJob, "sEmailbcc");

}  // namespace vx::values

#endif  // VANTORIX_STORE_VALUES_H_
