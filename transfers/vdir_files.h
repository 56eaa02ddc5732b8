#pragma once
// The file steps of a sync in a vdir that other programs (vdirsyncer, khard,
// an editor) write at any time. The folder itself is never replaced: each
// file changes in one step, a temporary file in the same folder renamed
// over it, as vdirsyncer's own filesystem storage writes. A step is taken
// only while its target still holds what the sync read; one changed since
// is left alone for the next sync.
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"
#include "transfers/report.h"
#include "transfers/sync_state.h"

namespace orvan::transfers {

// The name of the temporary file of a write of `target`: hidden, and not a
// card file's name, so that no address book reads it.
std::string TempNameFor(const std::string& target);
bool IsTempName(std::string_view name);

// Writes `bytes` into the temporary file of `target`, synced. It takes the
// mode, owner and group of the file it is to replace, else the umask's mode
// (and, for a program run as root, the folder's owner and group). Returns
// the temporary file's name; throws IoError.
std::string WriteTemp(const Folder& vdir, const std::string& target, std::string_view bytes);

enum class StepOutcome {
  kDone,     // the step is done (or was, by an earlier sync)
  kChanged,  // the target is not what the sync read: left alone
  kFailed,   // a system call failed: `why` says which
};

// Takes one step of a plan; a write whose target changed has its temporary
// file removed.
StepOutcome TakeStep(const Folder& vdir, const FileStep& step, std::string& why);

// The steps of an export into the vdir at `path`, one by one, then the
// folder synced: a file changed since it was read is left as the other
// program wrote it, with a note. Returns the steps done; throws IoError
// when a system call failed.
long TakeExportSteps(const Folder& vdir, const std::string& path, const std::vector<FileStep>& steps, Report& report);

// The hash a step's `expected` holds for these bytes.
uint64_t FileHash(std::string_view bytes);

// Makes the folder with its missing parents (the umask's mode; as root,
// each with the owner and group of the folder it is made in).
void MakeFolders(const std::string& path);

}  // namespace orvan::transfers
