#pragma once
// The mode, owner and group of a file the programs write.
#include <sys/types.h>

#include <string>

namespace orvan {

// Gives the file open at `fd`, written to become `name` in the folder
// `dir_fd`, the mode, owner and group it should have there. A file that
// replaces another (the regular file `model`, or `name` when `model` is
// empty) keeps that one's mode, owner and group, as far as the system lets
// this program give them. A new file gets the mode the umask leaves of
// 0666, and the folder's owner and group when the folder is not this
// program's user's: root writing in a user's folder leaves the user a file
// of their own. Throws IoError when the mode cannot be set.
void SetOwnerAndMode(int fd, int dir_fd, const std::string& name, const std::string& model = "");

// The process's umask, read without changing it.
mode_t CurrentUmask();

}  // namespace orvan
