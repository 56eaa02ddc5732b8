/*
 * Looks at what a name is in the folder, without following a link, and throws IoError 75 before a
 * save can rely on it.
 */
#include "files/folder_check.h"

#include "files/io_error.h"

namespace orvan {

void RefuseLink(const Folder& folder, const std::string& name) {
  if (folder.KindOf(name) == Folder::Kind::kLink)
    throw IoError(err::kPathFileAccess, name + ": open: is a symbolic link");
}

void RefuseStrayTemporary(const Folder& folder, const std::string& name) {
  const Folder::Kind kind = folder.KindOf(name);
  // A missing name passes because the save will create it; a link counts as not regular and is
  // refused.
  if (kind != Folder::Kind::kMissing && kind != Folder::Kind::kRegular)
    throw IoError(err::kPathFileAccess, name + ": create: in the way and not a regular file");
}

void CheckReplacedFile(const Folder& folder, const std::string& name) {
  RefuseLink(folder, name);
  RefuseStrayTemporary(folder, name + "~");
}

}  // namespace orvan
