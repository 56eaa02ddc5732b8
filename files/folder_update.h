#pragma once
// A folder of files changed as a whole in one step: after a kill at any
// point it holds either all of its old files or all of its new ones.
#include <map>
#include <optional>
#include <string>

namespace orvan {

// What a change does to one file: new contents, or nullopt to remove it.
using FolderChanges = std::map<std::string, std::optional<std::string>>;

// Applies `changes` to the folder at `path`; every other file in it stays as
// it is. The new folder is built beside the old one, as ".NAME.orvan~": the
// files that stay are hard links of the old ones (the same inode and time
// stamp, so that a program that tells changes by them sees none), the new
// ones are written and synced. The two folders then change places in one
// step (renameat2 with RENAME_EXCHANGE), the parent folder is synced and the
// old files are removed. A ".NAME.orvan~" left by a kill is removed first.
// Where the file system cannot exchange folders, or the folder holds a
// folder, the files are replaced one by one instead, each in one step.
// A descriptor of the folder opened before the call names the old folder
// after it: open it again.
void UpdateFolder(const std::string& path, const FolderChanges& changes);

// The name the folder's new version is built under, beside it.
std::string FolderUpdateName(const std::string& path);

}  // namespace orvan
