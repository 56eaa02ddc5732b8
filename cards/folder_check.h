#pragma once
// The check of the folder at start-up, before anything is written in it.
#include <initializer_list>

#include "files/files.h"

namespace orvan {

// Refuses (IoError 75 naming the file) a folder where DBASE-01.REC,
// FILE-NUM.DAT or one of the `settings` files is a symbolic link, or where a
// temporary file of the program (R-Z-FILE.TMP, or the NAME~ of FILE-NUM.DAT
// and of each settings file) is there but is not a regular file: every save
// through it would fail, the exit rewrite among them.
void CheckProgramFiles(const Folder& folder, std::initializer_list<const char*> settings);

}  // namespace orvan
