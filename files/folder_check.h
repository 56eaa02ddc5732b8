#pragma once
// The checks of the card folder at start-up, before anything is written in
// it: a file the program replaces must be the file itself, and its
// temporary must not stand in the way.
#include <string>

#include "files/files.h"

namespace orvan {

// Refuses (IoError 75 naming the file) a `name` that is a symbolic link.
void RefuseLink(const Folder& folder, const std::string& name);
// Refuses (IoError 75 naming the file) a `name` that a save creates or
// replaces (a temporary, a counter) when it is there but is not a regular
// file: every save through it would fail.
void RefuseStrayTemporary(const Folder& folder, const std::string& name);
// Both, for a file that Folder::WriteText replaces: NAME, and its NAME~.
void CheckReplacedFile(const Folder& folder, const std::string& name);

}  // namespace orvan
