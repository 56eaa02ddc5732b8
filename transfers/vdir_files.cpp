#include "transfers/vdir_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cards/card_identity.h"
#include "files/file_calls.h"
#include "files/io_error.h"
#include "formats/vcard_reader.h"

namespace orvan::transfers {

using namespace formats;
namespace {

constexpr std::string_view kTempSuffix = ".orvan-sync~";
constexpr size_t kMaxFileBytes = VcardReader::kMaxCardBytes + (1 << 16);

// What the target holds now: false when it is missing; throws IoError when
// it cannot be read.
bool ReadTarget(const Folder& vdir, const std::string& name, std::string& bytes) {
  if (vdir.KindOf(name) == Folder::Kind::kMissing) return false;
  bytes = vdir.ReadText(name, kMaxFileBytes + 1);
  return true;
}

// renameat2 with `flags`, asking the test seam first.
int Rename2(int dirfd, const std::string& from, const std::string& to, unsigned flags) {
  if (Injected(SysOp::Exchange, to)) return -1;
  return ::renameat2(dirfd, from.c_str(), dirfd, to.c_str(), flags);
}

// Renames without replacing: EEXIST when the target is there.
int RenameNoReplace(int dirfd, const std::string& from, const std::string& to) {
  if (Rename2(dirfd, from, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link fails the same way.
  if (::linkat(dirfd, from.c_str(), dirfd, to.c_str(), 0) != 0) return -1;
  ::unlinkat(dirfd, from.c_str(), 0);
  return 0;
}

}  // namespace

std::string TempNameFor(const std::string& target) { return "." + target + std::string(kTempSuffix); }

namespace {
// Where a rewrite without RENAME_EXCHANGE keeps the old file while it checks it.
std::string OldNameFor(const std::string& target) { return "." + target + "~old" + std::string(kTempSuffix); }
}  // namespace

bool IsTempName(std::string_view name) {
  return name.size() > kTempSuffix.size() + 1 && name.front() == '.' &&
         name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

uint64_t FileHash(std::string_view bytes) { return HashBytes(bytes); }

std::string WriteTemp(const Folder& vdir, const std::string& target, std::string_view bytes) {
  std::string temp = TempNameFor(target);
  const std::string where = vdir.path() + "/" + temp;
  ::unlinkat(vdir.fd(), temp.c_str(), 0);  // left by a killed sync
  struct stat old {};
  const bool replacing = ::fstatat(vdir.fd(), target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  const int fd = OpenAt(vdir.fd(), temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0) ThrowErrno("create", where);
  try {
    struct stat folder {};
    if (replacing) {
      // Owner and group first: a change of owner clears the setuid bits.
      if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::geteuid() == 0) ThrowErrno("set the owner of", where);
      if (::fchmod(fd, old.st_mode & 07777) != 0) ThrowErrno("set the mode of", where);
    } else if (::geteuid() == 0 && ::fstat(vdir.fd(), &folder) == 0) {
      if (::fchown(fd, folder.st_uid, folder.st_gid) != 0) ThrowErrno("set the owner of", where);
    }
    WriteAll(fd, bytes.data(), bytes.size(), -1, where);
    Sync(fd, where);
  } catch (...) {
    ::close(fd);
    ::unlinkat(vdir.fd(), temp.c_str(), 0);
    throw;
  }
  try {
    CloseChecked(fd, where);
  } catch (...) {
    ::unlinkat(vdir.fd(), temp.c_str(), 0);
    throw;
  }
  return temp;
}

namespace {

// The file at `name` when it holds what `expected` says.
bool Holds(const Folder& vdir, const std::string& name, uint64_t expected) {
  std::string bytes;
  try {
    return ReadTarget(vdir, name, bytes) && FileHash(bytes) == expected;
  } catch (const IoError&) {
    return false;
  }
}

// A removal: the target is moved aside to its temporary name in one step,
// then removed there when it is still what the sync read; another
// program's file goes back.
StepOutcome TakeRemoval(const Folder& vdir, const FileStep& step, std::string& why) {
  const std::string where = vdir.path() + "/" + step.target;
  const std::string aside = TempNameFor(step.target);
  const int fd = vdir.fd();
  if (vdir.KindOf(aside) == Folder::Kind::kMissing) {  // else moved aside before a kill
    if (vdir.KindOf(step.target) == Folder::Kind::kMissing) return StepOutcome::kDone;
    if (!Holds(vdir, step.target, *step.expected)) return StepOutcome::kChanged;
    if (Injected(SysOp::Rename, where) || ::renameat(fd, step.target.c_str(), fd, aside.c_str()) != 0) {
      if (errno == ENOENT) return StepOutcome::kDone;
      why = where + ": remove: " + std::strerror(errno);
      return StepOutcome::kFailed;
    }
  }
  if (Holds(vdir, aside, *step.expected)) {
    if (Injected(SysOp::Unlink, where) || ::unlinkat(fd, aside.c_str(), 0) != 0) {
      why = where + ": remove: " + std::strerror(errno);
      return StepOutcome::kFailed;
    }
    return StepOutcome::kDone;
  }
  // Written by another program between the check and the move: it goes
  // back (beside, as a copy, when a file of the name came in meanwhile).
  if (RenameNoReplace(fd, aside, step.target) != 0)
    ::renameat(fd, aside.c_str(), fd, (step.target + ".conflict-moved").c_str());
  return StepOutcome::kChanged;
}

// A rewrite on a file system without RENAME_EXCHANGE: the old file is moved
// aside in one step and checked there; when it is what the sync read, the
// new file takes its name unless a file of that name came in meanwhile (that
// one is left alone), else the old file goes back. Whatever another program
// wrote stays, at any moment; the name is missing only while the old file is
// aside. A sync killed half-way leaves the old file aside, and the next sync
// takes the step up from there.
StepOutcome ReplaceByMovingAside(const Folder& vdir, const FileStep& step, std::string& why) {
  const std::string where = vdir.path() + "/" + step.target;
  const std::string aside = OldNameFor(step.target);
  const int fd = vdir.fd();
  auto put_back = [&] {
    if (RenameNoReplace(fd, aside, step.target) != 0)
      ::renameat(fd, aside.c_str(), fd, (step.target + ".conflict-moved").c_str());
  };
  if (vdir.KindOf(aside) == Folder::Kind::kMissing) {
    if (Injected(SysOp::Rename, where) || ::renameat(fd, step.target.c_str(), fd, aside.c_str()) != 0) {
      const int saved = errno;
      if (saved == ENOENT) {  // removed meanwhile
        ::unlinkat(fd, step.temp.c_str(), 0);
        return StepOutcome::kChanged;
      }
      why = where + ": rename: " + std::strerror(saved);
      return StepOutcome::kFailed;
    }
  }
  if (vdir.KindOf(step.temp) == Folder::Kind::kMissing) {  // renamed in before a kill
    if (Holds(vdir, aside, *step.expected))
      ::unlinkat(fd, aside.c_str(), 0);
    else
      put_back();
    return StepOutcome::kDone;
  }
  if (!Holds(vdir, aside, *step.expected)) {
    put_back();
    ::unlinkat(fd, step.temp.c_str(), 0);
    return StepOutcome::kChanged;
  }
  if (RenameNoReplace(fd, step.temp, step.target) != 0) {
    const int saved = errno;
    if (saved == EEXIST) {  // written anew meanwhile: theirs is newer than the old file
      ::unlinkat(fd, step.temp.c_str(), 0);
      ::unlinkat(fd, aside.c_str(), 0);
      return StepOutcome::kChanged;
    }
    put_back();
    why = where + ": rename: " + std::strerror(saved);
    return StepOutcome::kFailed;
  }
  ::unlinkat(fd, aside.c_str(), 0);
  return StepOutcome::kDone;
}

}  // namespace

StepOutcome TakeStep(const Folder& vdir, const FileStep& step, std::string& why) {
  if (step.remove) return TakeRemoval(vdir, step, why);
  const std::string where = vdir.path() + "/" + step.target;
  const int fd = vdir.fd();
  if (step.expected && vdir.KindOf(OldNameFor(step.target)) != Folder::Kind::kMissing)
    return ReplaceByMovingAside(vdir, step, why);                                   // a kill came in the middle of it
  if (vdir.KindOf(step.temp) == Folder::Kind::kMissing) return StepOutcome::kDone;  // renamed before a kill
  if (step.expected && Holds(vdir, step.temp, *step.expected)) {
    // Exchanged with the old file before a kill: that is the old file.
    ::unlinkat(fd, step.temp.c_str(), 0);
    return StepOutcome::kDone;
  }
  std::string now;
  bool there = false;
  try {
    there = ReadTarget(vdir, step.target, now);
  } catch (const IoError& e) {
    why = e.what();
    return StepOutcome::kFailed;
  }
  if (step.expected ? !there || FileHash(now) != *step.expected : there) {
    ::unlinkat(fd, step.temp.c_str(), 0);
    return StepOutcome::kChanged;
  }
  if (Injected(SysOp::Rename, where)) {
    why = where + ": rename: " + std::strerror(errno);
    return StepOutcome::kFailed;
  }
  if (!step.expected) {
    if (RenameNoReplace(fd, step.temp, step.target) == 0) return StepOutcome::kDone;
    const int saved = errno;
    if (saved == EEXIST) {  // a file of the name came in meanwhile
      ::unlinkat(fd, step.temp.c_str(), 0);
      return StepOutcome::kChanged;
    }
    why = where + ": rename: " + std::strerror(saved);
    return StepOutcome::kFailed;
  }
  // The new file and the old change places in one step; the old one, now
  // under the temporary name, is removed when it is what the sync read,
  // else (another program wrote it in the meantime) it goes back.
  if (Rename2(fd, step.temp, step.target, RENAME_EXCHANGE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      why = where + ": rename: " + std::strerror(errno);
      return StepOutcome::kFailed;
    }
    return ReplaceByMovingAside(vdir, step, why);
  }
  if (Holds(vdir, step.temp, *step.expected)) {
    ::unlinkat(fd, step.temp.c_str(), 0);
    return StepOutcome::kDone;
  }
  ::renameat2(fd, step.temp.c_str(), fd, step.target.c_str(), RENAME_EXCHANGE);
  ::unlinkat(fd, step.temp.c_str(), 0);
  return StepOutcome::kChanged;
}

void MakeFolders(const std::string& path) {
  std::string made;
  size_t at = 0;
  while (at != std::string::npos) {
    at = path.find('/', at + 1);
    const std::string part = path.substr(0, at);
    if (part.empty() || part == "." || part == "..") continue;
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) continue;
    if (errno != ENOENT) ThrowErrno("open folder", part);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) ThrowErrno("create folder", part);
    if (::geteuid() == 0) {
      const size_t slash = part.rfind('/');
      const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : part.substr(0, slash);
      struct stat p {};
      if (::stat(parent.c_str(), &p) == 0 && ::chown(part.c_str(), p.st_uid, p.st_gid) != 0)
        ThrowErrno("set the owner of", part);
    }
  }
}

long TakeExportSteps(const Folder& vdir, const std::string& path, const std::vector<FileStep>& steps, Report& report) {
  long done = 0;
  for (const FileStep& step : steps) {
    std::string why;
    switch (TakeStep(vdir, step, why)) {
      case StepOutcome::kDone:
        ++done;
        break;
      case StepOutcome::kChanged:
        report.Note(path + "/" + step.target + ": changed while it was exported; left as it is now");
        break;
      case StepOutcome::kFailed:
        throw IoError(err::kPathFileAccess, why);
    }
  }
  vdir.SyncFolder();
  return done;
}

}  // namespace orvan::transfers
