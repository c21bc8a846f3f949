#ifndef VANTORIX_INSTALLER_STATUS_H_
#define VANTORIX_INSTALLER_STATUS_H_

namespace vx {

// The result of an installer step. A failure carries the errno value whose
// system text the user is shown, so every failure is made at the OS edge (or
// is a damaged-data code such as EBADMSG) and travels up unchanged.
struct Status {
  int code = 0;

  bool ok() const { return code == 0; }
  static Status Ok() { return Status{}; }
  static Status Error(int code) { return Status{code}; }
};

}  // namespace vx

#endif  // VANTORIX_INSTALLER_STATUS_H_
