#ifndef VANTORIX_JOBS_SYSTEM_MAIL_ADDRESS_H_
#define VANTORIX_JOBS_SYSTEM_MAIL_ADDRESS_H_

#include <string>

namespace vx {

// An address as jobs write it: "address" or "address|display name".
struct MailAddress {
  std::string address;
  std::string display_name;
};

MailAddress ParseMailAddress(const std::string& text);

// The form a message header shows: "\"display name\" <address>", or
// "<address>" without a display name.
std::string HeaderAddress(const MailAddress& address);

// A header value on one line: CR and LF become blanks, so that no value
// taken from the store can add header lines of its own.
std::string OneLine(std::string text);

}  // namespace vx

#endif  // VANTORIX_JOBS_SYSTEM_MAIL_ADDRESS_H_
