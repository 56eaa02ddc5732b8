/*
 * Looks at the kind of each program file and temporary it knows or is given, and throws at the
 * first one unfit.
 */
#include "cards/folder_check.h"

#include <string>
#include <vector>

#include "cards/card_file.h"
#include "files/io_error.h"

namespace orvan {

void CheckProgramFiles(const Folder& folder, std::initializer_list<const char*> settings) {
  std::vector<std::string> files = {kCardFileName, kCounterFileName};
  files.insert(files.end(), settings.begin(), settings.end());
  for (const std::string& name : files)
    if (folder.KindOf(name) == Folder::Kind::kLink)
      throw IoError(err::kPathFileAccess, name + ": open: is a symbolic link");
  std::vector<std::string> temporaries = {kTempFileName};
  // Starts at 1 because the card file's temporary is R-Z-FILE.TMP, not a NAME~.
  for (size_t i = 1; i < files.size(); ++i) temporaries.push_back(files[i] + "~");
  for (const std::string& name : temporaries) {
    const Folder::Kind kind = folder.KindOf(name);
    // A missing one is fine, as is a regular one left over.
    if (kind != Folder::Kind::kMissing && kind != Folder::Kind::kRegular)
      throw IoError(err::kPathFileAccess, name + ": create: in the way and not a regular file");
  }
}

}  // namespace orvan
