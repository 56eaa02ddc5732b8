/*
 * Builds a complete new version of a folder beside the old one and swaps the two with a single
 * rename. Files that stay are hard-linked into the new folder, while changed ones are written and
 * synced there. Until the exchange the old folder is untouched, so a failure only has to remove
 * the temporary one. When links or the exchange are not supported, or the folder holds a folder,
 * OneByOne applies the changes in place. The order is fixed: sync the new folder, exchange, sync
 * the parent, and only then delete the old files.
 */
#include "files/folder_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/file_calls.h"
#include "files/file_mode.h"
#include "files/files.h"
#include "files/io_error.h"

namespace orvan {
namespace {

struct Where {
  std::string parent, base;
};

Where Split(const std::string& path) {
  char buf[PATH_MAX];
  // Resolves links, so the exchange acts on the real folder and not on a link to it; the folder
  // must exist.
  if (!::realpath(path.c_str(), buf)) ThrowErrno("open folder", path);
  std::string real = buf;
  size_t slash = real.rfind('/');
  if (real == "/" || slash == std::string::npos) throw IoError(err::kBadFileName, path + ": not a folder to update");
  // "/home/cards" gives "/home" and "cards"; "/cards" gives "/" and "cards", where a plain substr
  // would give an empty parent.
  return {slash == 0 ? "/" : real.substr(0, slash), real.substr(slash + 1)};
}

// Removes the folder `name` of `parent_fd` with what it holds.
void RemoveTree(int parent_fd, const std::string& name) {
  int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return;
    ThrowErrno("open folder", name);
  }
  std::vector<std::string> names;
  {
    // Folder takes a path, so the descriptor is named through /proc; this lists the folder that
    // was opened, whatever its name stands for by now.
    Folder inner("/proc/self/fd/" + std::to_string(fd));
    names = inner.Names();
  }
  for (const std::string& n : names) {
    if (Injected(SysOp::Unlink, n) || ::unlinkat(fd, n.c_str(), 0) != 0) {
      // Unlinking a folder gives one of these two errors, so the entry is then tried as a folder.
      // If it is not one, the open in RemoveTree fails and throws.
      if (errno != EISDIR && errno != EPERM) {
        int e = errno;
        ::close(fd);
        ThrowErrno(e, "delete", n);
      }
      try {
        RemoveTree(fd, n);
      } catch (...) {
        ::close(fd);
        throw;
      }
    }
  }
  ::close(fd);
  if (Injected(SysOp::Unlink, name) || ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) != 0)
    ThrowErrno("delete", name);
}

// Each step is whole in itself but the series is not: a kill between two steps leaves some files
// new and others old. Removing a name that is not there is no error.
void OneByOne(const Folder& folder, const FolderChanges& changes) {
  for (const auto& [name, bytes] : changes) {
    if (bytes) {
      folder.WriteText(name, *bytes);
    } else if (folder.KindOf(name) != Folder::Kind::kMissing) {
      folder.Remove(name);
      folder.SyncFolder();
    }
  }
}

// Writes the new version of `name` of the folder `old_fd` into the folder
// `dir_fd`, with the mode and owner SetOwnerAndMode gives it there.
void WriteNew(int dir_fd, int old_fd, const std::string& name, const std::string& bytes) {
  // O_EXCL makes a name already in the new folder an error, and 0600 keeps the contents private
  // until the final mode is set.
  int fd = OpenAt(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0600);
  if (fd < 0) ThrowErrno("create", name);
  try {
    SetOwnerAndMode(fd, old_fd, name);
    WriteAll(fd, bytes.data(), bytes.size(), -1, name);
    Sync(fd, name);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Kept outside the try block, so that a failed close does not lead to a second close of the same
  // descriptor.
  CloseChecked(fd, name);
}

bool CannotExchange(int e) { return e == EINVAL || e == ENOSYS || e == ENOTSUP || e == EXDEV; }

}  // namespace

std::string FolderUpdateName(const std::string& path) { return "." + Split(path).base + ".orvan~"; }

void UpdateFolder(const std::string& path, const FolderChanges& changes) {
  const Where w = Split(path);
  Folder parent(w.parent);
  const std::string temp = "." + w.base + ".orvan~";
  // Comes before the test for empty changes, so a call without changes still clears what a killed
  // update left.
  RemoveTree(parent.fd(), temp);
  if (changes.empty()) return;

  Folder folder(w.parent + (w.parent == "/" ? "" : "/") + w.base);
  const std::vector<std::string> names = folder.Names();
  for (const std::string& n : names)
    if (folder.KindOf(n) == Folder::Kind::kFolder) return OneByOne(folder, changes);
  struct stat st;
  if (::fstat(folder.fd(), &st) != 0) ThrowErrno("stat", path);

  if (Injected(SysOp::Open, temp) || ::mkdirat(parent.fd(), temp.c_str(), 0700) != 0) ThrowErrno("create", temp);
  int temp_fd = -1;
  // May run twice: when OneByOne throws inside the try block, the catch calls it again. Setting
  // temp_fd to -1 prevents a second close, and RemoveTree accepts a missing folder.
  auto give_up = [&] {
    if (temp_fd >= 0) ::close(temp_fd);
    temp_fd = -1;
    try {
      RemoveTree(parent.fd(), temp);
    } catch (const IoError&) {
      // Left for the next update to remove.
    }
  };
  try {
    temp_fd = ::openat(parent.fd(), temp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (temp_fd < 0) ThrowErrno("open folder", temp);
    // The folder's owner too, where this program may give it (root in a
    // user's folder): the new folder takes the old one's place.
    if (::fchown(temp_fd, st.st_uid, st.st_gid) != 0) (void)!::fchown(temp_fd, static_cast<uid_t>(-1), st.st_gid);
    if (::fchmod(temp_fd, st.st_mode & 07777) != 0) ThrowErrno("chmod", temp);
    for (const std::string& n : names) {
      // A changed name must not be linked, or WriteNew would find it there and fail on O_EXCL; a
      // removed name is dropped simply by not linking it.
      if (changes.count(n)) continue;
      if (Injected(SysOp::Link, n) || ::linkat(folder.fd(), n.c_str(), temp_fd, n.c_str(), 0) != 0) {
        if (errno == EPERM || errno == EXDEV || errno == EMLINK || errno == ENOTSUP) {
          // No hard links here: one file at a time.
          give_up();
          return OneByOne(folder, changes);
        }
        ThrowErrno("link", n);
      }
    }
    for (const auto& [name, bytes] : changes)
      if (bytes) WriteNew(temp_fd, folder.fd(), name, *bytes);
    // The new folder's entries must be on disk before it takes the real name.
    Sync(temp_fd, temp);
    if (Injected(SysOp::Rename, w.base) ||
        ::renameat2(parent.fd(), temp.c_str(), parent.fd(), w.base.c_str(), RENAME_EXCHANGE) != 0) {
      if (CannotExchange(errno)) {
        give_up();
        return OneByOne(folder, changes);
      }
      ThrowErrno("exchange", w.base);
    }
  } catch (...) {
    give_up();
    throw;
  }
  ::close(temp_fd);
  // Must come before the deletion: otherwise a power loss could bring the old folder back under
  // the real name with its files already gone.
  parent.SyncFolder();
  // The old files, now under the temporary name.
  try {
    RemoveTree(parent.fd(), temp);
  } catch (const IoError&) {
    // Removed by the next update.
  }
}

}  // namespace orvan
