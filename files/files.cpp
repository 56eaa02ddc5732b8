#include "files/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "files/file_calls.h"
#include "files/file_mode.h"
#include "files/io_error.h"

namespace orvan {
namespace {

void CheckName(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
    throw IoError(err::kBadFileName, "bad file name: " + name);
}

// A name in the folder that no file has, for the new version of `target`:
// hidden, and marked as a temporary file.
std::string FreshName(const std::string& target) {
  static std::random_device source;
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = "." + target.substr(0, 200) + ".";
  for (int i = 0; i < 8; ++i) name += kLetters[source() % (sizeof kLetters - 1)];
  return name + "~";
}

}  // namespace

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

Folder::Folder(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno("open folder", path);
}

Folder::~Folder() {
  if (fd_ >= 0) ::close(fd_);
}

bool Folder::Exists(const std::string& name) const {
  CheckName(name);
  struct stat st;
  return ::fstatat(fd_, name.c_str(), &st, 0) == 0;
}

std::vector<std::string> Folder::Names() const {
  if (Injected(SysOp::Read, path_)) ThrowErrno("list", path_);
  int fd = ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) ThrowErrno("list", path_);
  DIR* d = ::fdopendir(fd);
  if (!d) {
    int e = errno;
    ::close(fd);
    ThrowErrno(e, "list", path_);
  }
  std::vector<std::string> names;
  errno = 0;
  while (struct dirent* ent = ::readdir(d)) {
    std::string name = ent->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  int e = errno;
  ::closedir(d);
  if (e != 0) ThrowErrno(e, "list", path_);
  std::sort(names.begin(), names.end());
  return names;
}

Folder::Kind Folder::KindOf(const std::string& name) const {
  CheckName(name);
  struct stat st;
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return Kind::kMissing;
    ThrowErrno("stat", name);
  }
  if (S_ISREG(st.st_mode)) return Kind::kRegular;
  if (S_ISLNK(st.st_mode)) return Kind::kLink;
  if (S_ISDIR(st.st_mode)) return Kind::kFolder;
  return Kind::kOther;
}

std::string Folder::ReadText(const std::string& name, size_t limit) const {
  CheckName(name);
  int fd = OpenAt(fd_, name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ELOOP) throw IoError(err::kPathFileAccess, name + ": open: is a symbolic link");
    ThrowErrno("open", name);
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    // A folder, a pipe or a device in place of a settings file is a file
    // error, never one of the device group.
    ::close(fd);
    throw IoError(err::kPathFileAccess, name + ": read: not a regular file");
  }
  // Read into the string itself, sized for the whole file and one byte
  // more (to see its end without growing); grown only when the file grew.
  std::string out;
  const bool sized = S_ISREG(st.st_mode) && st.st_size > 0;
  out.resize(std::min<size_t>(limit, sized ? static_cast<size_t>(st.st_size) + 1 : 4096));
  size_t got = 0;
  while (got < limit) {
    if (got == out.size()) out.resize(std::min(limit, out.size() * 2));
    if (Injected(SysOp::Read, name)) {
      int e = errno;
      ::close(fd);
      ThrowErrno(e, "read", name);
    }
    ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ThrowErrno(e, "read", name);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  out.resize(got);
  ::close(fd);
  return out;
}

void Folder::WriteText(const std::string& name, std::string_view bytes) const {
  CheckName(name);
  // The new contents go to a temporary file that replaces the old one in one
  // step, so a crash or a full disk never leaves a settings file cut short.
  struct stat st;
  if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode)) throw IoError(err::kPathFileAccess, name + ": write: is a folder");
    if (S_ISLNK(st.st_mode)) throw IoError(err::kPathFileAccess, name + ": write: is a symbolic link");
  }
  ReplaceFile(*this, name + "~", name, bytes);
}

void Folder::Remove(const std::string& name) const {
  CheckName(name);
  if (Injected(SysOp::Unlink, name) || ::unlinkat(fd_, name.c_str(), 0) != 0) ThrowErrno("delete", name);
}

void Folder::Rename(const std::string& from, const std::string& to) const {
  CheckName(from);
  CheckName(to);
  if (Injected(SysOp::Rename, to) || ::renameat(fd_, from.c_str(), fd_, to.c_str()) != 0) ThrowErrno("rename", from);
  SyncFolder();
}

void Folder::SyncFolder() const { Sync(fd_, path_); }

void Folder::CheckWritable() const {
  if (::faccessat(fd_, ".", W_OK | X_OK, AT_EACCESS) != 0) ThrowErrno("the folder does not allow changes", path_);
}

RecordFile::RecordFile(const Folder& folder, const std::string& name, size_t record_size)
    : name_(name), size_(record_size), dir_fd_(folder.fd()) {
  CheckName(name);
  Open();
}

void RecordFile::Open() {
  // A symbolic link is never followed: writes through it would land outside
  // the folder, and the exit rewrite would replace the link, not its target.
  constexpr int kFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  fd_ = OpenAt(dir_fd_, name_, kFlags);
  if (fd_ < 0 && errno == ENOENT) {
    // A new file gets its mode and owner before anyone may open it.
    fd_ = OpenAt(dir_fd_, name_, kFlags | O_CREAT | O_EXCL, 0600);
    if (fd_ >= 0) {
      try {
        SetOwnerAndMode(fd_, dir_fd_, name_);
      } catch (...) {
        ::close(std::exchange(fd_, -1));
        ::unlinkat(dir_fd_, name_.c_str(), 0);
        throw;
      }
    } else if (errno == EEXIST) {
      fd_ = OpenAt(dir_fd_, name_, kFlags);  // made by another program meanwhile
    }
  }
  if (fd_ < 0) {
    if (errno == ELOOP) throw IoError(err::kPathFileAccess, name_ + ": open: is a symbolic link");
    ThrowErrno("open", name_);
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    int e = errno;
    ::close(fd_);
    fd_ = -1;
    ThrowErrno(S_ISDIR(st.st_mode) ? EISDIR : (e ? e : EINVAL), "open", name_);
  }
  ::fcntl(fd_, F_SETFL, 0);
}

RecordFile::~RecordFile() {
  if (fd_ >= 0) ::close(fd_);
  Unlock();
}

RecordFile::RecordFile(RecordFile&& o) noexcept
    : name_(std::move(o.name_)),
      size_(o.size_),
      dir_fd_(o.dir_fd_),
      fd_(std::exchange(o.fd_, -1)),
      lock_fd_(std::exchange(o.lock_fd_, -1)) {}

RecordFile& RecordFile::operator=(RecordFile&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    Unlock();
    name_ = std::move(o.name_);
    size_ = o.size_;
    dir_fd_ = o.dir_fd_;
    fd_ = std::exchange(o.fd_, -1);
    lock_fd_ = std::exchange(o.lock_fd_, -1);
  }
  return *this;
}

bool RecordFile::NamesThisFile() const {
  struct stat open_file, named;
  if (::fstat(fd_, &open_file) != 0) ThrowErrno("stat", name_);
  if (::fstatat(dir_fd_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

bool RecordFile::TryLock() {
  // Another program's exit rewrite can rename its new file over the name
  // after this program opened the old one and before it locked it; the old
  // file is then unlocked but no longer the card file.
  constexpr int kAttempts = 5;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (Injected(SysOp::Lock, name_)) ThrowErrno("lock", name_);
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return false;
      ThrowErrno("lock", name_);
    }
    if (NamesThisFile()) return true;
    ::close(std::exchange(fd_, -1));
    Open();
  }
  throw IoError(err::kPermissionDenied, name_ + ": lock: the file is being replaced again and again");
}

uint64_t RecordFile::Length() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowErrno("stat", name_);
  return static_cast<uint64_t>(st.st_size);
}

void RecordFile::Read(int64_t n, uint8_t* out) const { ReadRecords(n, 1, out); }

void RecordFile::ReadRecords(int64_t first, int64_t count, uint8_t* out) const {
  const size_t bytes = static_cast<size_t>(count) * size_;
  off_t offset = static_cast<off_t>((first - 1) * static_cast<int64_t>(size_));
  size_t done = 0;
  while (done < bytes) {
    if (Injected(SysOp::Read, name_)) ThrowErrno("read", name_);
    ssize_t got = ::pread(fd_, out + done, bytes - done, offset + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("read", name_);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  // Only what lies past the end is cleared: the rest was just read.
  std::memset(out + done, 0, bytes - done);
}

void RecordFile::Write(int64_t n, const uint8_t* data) {
  if (n < 1) throw IoError(err::kBadFileName, name_ + ": bad record number");
  off_t offset = static_cast<off_t>((n - 1) * static_cast<int64_t>(size_));
  // A record that the file-size limit would cut is not begun: the system
  // would write its first part and refuse the rest.
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<uint64_t>(offset) + size_ > limit.rlim_cur)
    ThrowErrno(EFBIG, "write", name_);
  WriteAll(fd_, reinterpret_cast<const char*>(data), size_, offset, name_);
  if (Injected(SysOp::Fsync, name_) || ::fdatasync(fd_) != 0) ThrowErrno("fsync", name_);
}

void RecordFile::Close() {
  if (fd_ < 0) return;
  int fd = std::exchange(fd_, -1);
  CloseChecked(fd, name_);
}

void RecordFile::CloseKeepingLock() {
  if (fd_ < 0) return;
  // The lock belongs to the open file, which a second descriptor keeps open.
  if (lock_fd_ < 0) {
    lock_fd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lock_fd_ < 0) ThrowErrno("keep the lock of", name_);
  }
  Close();
}

void RecordFile::Unlock() {
  if (lock_fd_ >= 0) ::close(std::exchange(lock_fd_, -1));
}

void ReplaceFile(const Folder& folder, const std::string& temp_name, const std::string& target,
                 std::string_view bytes, const ReplaceOptions& options) {
  CheckName(target);
  std::string temp = temp_name;
  int fd = -1;
  if (temp.empty()) {
    // A fresh name: O_EXCL makes sure it was nobody's file.
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
      temp = FreshName(target);
      fd = OpenAt(folder.fd(), temp, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0600);
      if (fd < 0 && errno != EEXIST) break;
    }
  } else {
    CheckName(temp);
    ::unlinkat(folder.fd(), temp.c_str(), 0);  // an old temporary file of that name is discarded
    fd = OpenAt(folder.fd(), temp, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0600);
  }
  // Reports name a fresh temporary by the file it is for.
  const std::string shown = temp_name.empty() ? target : temp;
  if (fd < 0) ThrowErrno("create", shown);
  // Holds the new file's lock (a second descriptor of it) up to the end.
  struct LockHolder {
    int fd = -1;
    ~LockHolder() {
      if (fd >= 0) ::close(fd);
    }
  } holder;
  auto discard = [&] { ::unlinkat(folder.fd(), temp.c_str(), 0); };
  try {
    if (options.lock_replacement) {
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) ThrowErrno("lock", shown);
      holder.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
      if (holder.fd < 0) ThrowErrno("lock", shown);
    }
    SetOwnerAndMode(fd, folder.fd(), target, options.model);
    WriteAll(fd, bytes.data(), bytes.size(), -1, shown);
    Sync(fd, shown);
  } catch (...) {
    ::close(fd);
    discard();
    throw;
  }
  try {
    CloseChecked(fd, shown);
    if (options.before_rename) options.before_rename();
    if (Injected(SysOp::Rename, target) || ::renameat(folder.fd(), temp.c_str(), folder.fd(), target.c_str()) != 0)
      ThrowErrno("rename", shown);
  } catch (...) {
    discard();
    throw;
  }
  folder.SyncFolder();
}

}  // namespace orvan
