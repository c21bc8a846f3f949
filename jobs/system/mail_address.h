#ifndef VANTORIX_JOBS_SYSTEM_MAIL_ADDRESS_H_
#define VANTORIX_JOBS_SYSTEM_MAIL_ADDRESS_H_

#include <string>
#include <string_view>

namespace vx {

// An address as jobs write it: "address" or "address|display name".
struct MailAddress {
  std::string address;
  std::string display_name;
};

MailAddress ParseMailAddress(const std::string& text);

// Whether `address` (the part before any "|") is one address and nothing more: not empty, no
// blank or control character, none of the characters that end an address or begin another one
// or a comment in a header (< > , ; ( ) " \), and no leading "-", which a mail program would
// take for an option. "ok@x>, <evil2@x" is refused: it would add a recipient.
bool IsOneMailAddress(std::string_view address);

// The form a message header shows: "\"display name\" <address>", or
// "<address>" without a display name.
std::string HeaderAddress(const MailAddress& address);

// A header value on one line: CR and LF become blanks, so that no value
// taken from the store can add header lines of its own.
std::string OneLine(std::string text);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_MAIL_ADDRESS_H_
