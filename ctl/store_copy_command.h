#ifndef VANTORIX_CTL_STORE_COPY_COMMAND_H_
#define VANTORIX_CTL_STORE_COPY_COMMAND_H_

#include <iosfwd>
#include <string>

namespace vx {

// "vxctl store copy --to postgresql://…|sqlite [--password-file FILE] [--replace]":
// copies every hive of the home from where store.conf keeps it now to the other
// backend (each hive read as one snapshot and written in one transaction, then
// counted again), and only when all of them arrived points store.conf at the
// copy. A target hive that is not empty is refused unless `replace`. The
// service should be stopped meanwhile: what it writes after its hive was
// copied stays behind. Returns a CtlExit code.
int StoreCopyCommand(const std::string& home, const std::string& to,
                     const std::string& password_file, bool replace, std::ostream& out,
                     std::ostream& err);

}  // namespace vx

#endif  // VANTORIX_CTL_STORE_COPY_COMMAND_H_
