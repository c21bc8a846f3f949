#ifndef VANTORIX_PLATFORM_TRASH_H_
#define VANTORIX_PLATFORM_TRASH_H_

#include <functional>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace vx {

// The freedesktop.org Trash of the account the service runs as: the recycle bin of file jobs
// that are told to keep what they delete. Desktop file managers show and restore what lands
// here.
//
// An item goes to the home trash when it lives on the same file system; otherwise to the trash
// of its file system's top directory ($topdir/.Trash/$uid when an administrator prepared a
// sticky $topdir/.Trash, else $topdir/.Trash-$uid, created on demand). Items are renamed, never
// copied, so trashing is quick for whole trees and never leaves half an item behind. When no
// trash on the item's file system can be used, the item stays where it is: nothing is ever
// destroyed in place of being trashed.
class Trash {
 public:
  using TopDirFinder = std::function<std::string(const std::string& folder)>;

  // `home_trash` is the home trash folder (DefaultHomeTrash() in the programs); it and its
  // files/ and info/ folders are created when first needed. `clock` stamps DeletionDate.
  // `top_dir_of` finds the top directory of a folder's file system; tests replace it so that
  // they never reach a real file system's trash.
  Trash(std::string home_trash, Clock* clock, TopDirFinder top_dir_of = nullptr);

  // Moves the file, symbolic link (not its target) or folder tree at `path` into the trash and
  // records where it came from. False, with the reason in `error`, when it cannot; the item is
  // then untouched.
  bool MoveToTrash(const std::string& path, std::string* error) const;

  // Deletes for good everything in the home trash (files/ and info/). The status code: 0 when
  // the trash is empty afterwards (also when it was empty or missing), -1 when an item stayed.
  int Empty() const;

 private:
  std::string home_trash_;
  Clock* clock_;
  TopDirFinder top_dir_of_;
};

// $XDG_DATA_HOME/Trash, else ~/.local/share/Trash of the effective user.
std::string DefaultHomeTrash();

// The topmost folder above `folder` (itself included) on the same file system: the mount point.
std::string MountTopDir(const std::string& folder);

// The trash folder of the account under the top directory `top_dir`, created when missing:
// $topdir/.Trash/$uid when $topdir/.Trash is a real folder with the sticky bit, else
// $topdir/.Trash-$uid. A candidate that is a link or belongs to someone else is not used.
std::optional<std::string> TopDirTrash(const std::string& top_dir, std::string* error);

}  // namespace vx

#endif  // VANTORIX_PLATFORM_TRASH_H_
