#include "files/output_file.h"

#include <sys/stat.h>

#include "files/files.h"
#include "files/io_error.h"

namespace orvan {

void WriteOutputFile(const std::string& path, std::string_view bytes, const std::string& keep) {
  struct stat a, b;
  if (::stat(path.c_str(), &a) == 0 && ::stat(keep.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
    throw IoError(err::kPathFileAccess, path + ": is the card file itself");
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") throw IoError(err::kBadFileName, path + ": not a file name");
  const Folder at(folder);
  if (at.KindOf(name) != Folder::Kind::kMissing) {
    at.WriteText(name, bytes);  // with the old file's permissions
    return;
  }
  // A new file has the permissions the umask leaves, as a file any program
  // creates: an export of the cards is as private as the user keeps files.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ReplaceFile(at, name + "~", name, bytes, 0666 & ~static_cast<unsigned>(mask));
}

}  // namespace orvan
