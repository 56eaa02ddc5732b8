/*
 * Changes files in a folder in two phases, so that a killed run can be repeated. WriteTemp puts
 * the new bytes on disk under a name derived from the target, and TakeStep later renames that file
 * into place or removes the target. TakeStep first compares the target's present contents with the
 * hash the step expects, and reports a mismatch as changed without touching the target. A
 * replacement's temporary must exist before TakeStep runs, since a missing one counts as a
 * finished step.
 */
#include "exchange/vdir_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cards/card_identity.h"
#include "exchange/vcard_reader.h"
#include "files/file_calls.h"
#include "files/io_error.h"

namespace orvan::exchange {
namespace {

constexpr std::string_view kTempSuffix = ".orvan-sync~";
constexpr size_t kMaxFileBytes = VcardReader::kMaxCardBytes + (1 << 16);

// What the target holds now: false when it is missing; throws IoError when
// it cannot be read.
bool ReadTarget(const Folder& vdir, const std::string& name, std::string& bytes) {
  // Reading one byte past the limit makes an oversized file come back longer than any file within
  // it.
  if (vdir.KindOf(name) == Folder::Kind::kMissing) return false;
  bytes = vdir.ReadText(name, kMaxFileBytes + 1);
  return true;
}

// Renames without replacing: EEXIST when the target is there.
int RenameNoReplace(int dirfd, const std::string& from, const std::string& to) {
  if (::renameat2(dirfd, from.c_str(), dirfd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Other errors, EEXIST among them, go to the caller with errno intact; only a missing flag or
  // system call leads to the fallback.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link fails the same way.
  if (::linkat(dirfd, from.c_str(), dirfd, to.c_str(), 0) != 0) return -1;
  ::unlinkat(dirfd, from.c_str(), 0);
  return 0;
}

}  // namespace

// The name depends on the target alone, so a later run finds what an earlier one left: "a.vcf"
// gives ".a.vcf.orvan-sync~".
std::string TempNameFor(const std::string& target) { return "." + target + std::string(kTempSuffix); }

bool IsTempName(std::string_view name) {
  // The suffix has 12 characters, so a match needs at least 14: the dot, one character of a target
  // name and the suffix.
  return name.size() > kTempSuffix.size() + 1 && name.front() == '.' &&
         name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

uint64_t FileHash(std::string_view bytes) { return HashBytes(bytes); }

std::string WriteTemp(const Folder& vdir, const std::string& target, std::string_view bytes) {
  const std::string temp = TempNameFor(target);
  const std::string where = vdir.path() + "/" + temp;
  ::unlinkat(vdir.fd(), temp.c_str(), 0);  // left by a killed sync
  struct stat old {};
  // A symbolic link or folder at the target lends no owner or mode.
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
    // The data must reach the disk before a rename can put it under the target's name.
    Sync(fd, where);
  } catch (...) {
    ::close(fd);
    ::unlinkat(vdir.fd(), temp.c_str(), 0);
    throw;
  }
  try {
    // The descriptor is given up even when this throws, so the handler removes only the name.
    CloseChecked(fd, where);
  } catch (...) {
    ::unlinkat(vdir.fd(), temp.c_str(), 0);
    throw;
  }
  return temp;
}

StepOutcome TakeStep(const Folder& vdir, const FileStep& step, std::string& why) {
  const std::string where = vdir.path() + "/" + step.target;
  std::string now;
  bool there = false;
  try {
    there = ReadTarget(vdir, step.target, now);
  } catch (const IoError& e) {
    why = e.what();
    return StepOutcome::kFailed;
  }
  // Without an expected hash the target must be missing; with one it must exist and match.
  const bool unchanged = step.expected ? there && FileHash(now) == *step.expected : !there;
  if (step.remove) {
    if (!there) return StepOutcome::kDone;
    if (!unchanged) return StepOutcome::kChanged;
    if (Injected(SysOp::Unlink, where) || ::unlinkat(vdir.fd(), step.target.c_str(), 0) != 0) {
      if (errno == ENOENT) return StepOutcome::kDone;
      why = where + ": remove: " + std::strerror(errno);
      return StepOutcome::kFailed;
    }
    return StepOutcome::kDone;
  }
  // This comes before the check of `unchanged`: after a completed rename the target holds the new
  // bytes, which the old hash would report as changed.
  if (vdir.KindOf(step.temp) == Folder::Kind::kMissing) return StepOutcome::kDone;  // renamed before a kill
  if (!unchanged) {
    ::unlinkat(vdir.fd(), step.temp.c_str(), 0);
    return StepOutcome::kChanged;
  }
  int rc = -1;
  if (!Injected(SysOp::Rename, where))
    rc = step.expected ? ::renameat(vdir.fd(), step.temp.c_str(), vdir.fd(), step.target.c_str())
                       : RenameNoReplace(vdir.fd(), step.temp, step.target);
  if (rc != 0) {
    // Saved because the unlinkat below may overwrite errno.
    const int saved = errno;
    if (saved == EEXIST) {  // a file of the name came in meanwhile
      ::unlinkat(vdir.fd(), step.temp.c_str(), 0);
      return StepOutcome::kChanged;
    }
    // The temporary stays here, so the step can be tried again.
    why = where + ": rename: " + std::strerror(saved);
    return StepOutcome::kFailed;
  }
  return StepOutcome::kDone;
}

void MakeFolders(const std::string& path) {
  std::string made;
  size_t at = 0;
  while (at != std::string::npos) {
    // Each pass takes a longer prefix: "/a/b" gives "/a", then "/a/b", so parents exist before
    // their children.
    at = path.find('/', at + 1);
    const std::string part = path.substr(0, at);
    if (part.empty() || part == "." || part == "..") continue;
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) continue;
    if (errno != ENOENT) ThrowErrno("open folder", part);
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) ThrowErrno("create folder", part);
    if (::geteuid() == 0) {
      const size_t slash = part.rfind('/');
      // The parent of "x" is ".", of "/x" it is "/", and of "/a/b" it is "/a".
      const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : part.substr(0, slash);
      struct stat p {};
      if (::stat(parent.c_str(), &p) == 0 && ::chown(part.c_str(), p.st_uid, p.st_gid) != 0)
        ThrowErrno("set the owner of", part);
    }
  }
}

}  // namespace orvan::exchange
