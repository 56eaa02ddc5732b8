#include "files/file_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "files/io_error.h"

namespace orvan {

mode_t CurrentUmask() {
  // Linux tells it in /proc; elsewhere it is set and put back at once.
  if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f))
      found = std::strncmp(line, "Umask:", 6) == 0 && std::sscanf(line + 6, "%o", &value) == 1;
    std::fclose(f);
    if (found) return static_cast<mode_t>(value & 0777);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

void SetOwnerAndMode(int fd, int dir_fd, const std::string& name, const std::string& model) {
  struct stat self {}, old {}, folder {};
  if (::fstat(fd, &self) != 0) ThrowErrno("stat", name);
  const std::string& like = model.empty() ? name : model;
  const bool replaces = ::fstatat(dir_fd, like.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode) &&
                        !(old.st_dev == self.st_dev && old.st_ino == self.st_ino);
  mode_t mode;
  if (replaces) {
    // A user who may not give the file away keeps at least the group where
    // it is one of theirs. The owner goes first: its change clears the
    // set-id bits, which the mode then puts back.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    mode = old.st_mode & 07777;
  } else {
    // Refused (the folder of another user, to anyone but root) it stays
    // this user's.
    if (::fstat(dir_fd, &folder) == 0 && folder.st_uid != ::geteuid())
      (void)!::fchown(fd, folder.st_uid, folder.st_gid);
    mode = 0666 & ~CurrentUmask();
  }
  if (::fchmod(fd, mode) != 0) ThrowErrno("chmod", name);
}

}  // namespace orvan
