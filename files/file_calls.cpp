#include "files/file_calls.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/io_error.h"

namespace orvan {
namespace {

FaultHook& Hook() {
  static FaultHook hook;
  return hook;
}

}  // namespace

void SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

bool Injected(SysOp op, const std::string& name, long* short_write) {
  if (!Hook()) return false;
  InjectedFault f = Hook()(op, name);
  if (short_write) *short_write = f.short_write;
  if (f.errnum != 0) {
    errno = f.errnum;
    return true;
  }
  return false;
}

// Writes all of `bytes` at `offset` (or at the file position when offset < 0).
void WriteAll(int fd, const char* data, size_t len, off_t offset, const std::string& name) {
  size_t done = 0;
  while (done < len) {
    long short_write = -1;
    if (Injected(SysOp::Write, name, &short_write)) ThrowErrno("write", name);
    size_t want = len - done;
    if (short_write >= 0 && static_cast<size_t>(short_write) < want) {
      want = static_cast<size_t>(short_write);
      if (want == 0) ThrowErrno(ENOSPC, "write", name);
    }
    ssize_t n = offset >= 0 ? ::pwrite(fd, data + done, want, offset + static_cast<off_t>(done))
                            : ::write(fd, data + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write", name);
    }
    if (n == 0) ThrowErrno(ENOSPC, "write", name);
    done += static_cast<size_t>(n);
  }
}

// A failed fsync is never retried: after an error the kernel may have
// dropped the data, and a second call could report success without it.
void Sync(int fd, const std::string& name) {
  if (Injected(SysOp::Fsync, name) || ::fsync(fd) != 0) ThrowErrno("fsync", name);
}

void CloseChecked(int fd, const std::string& name) {
  bool injected = Injected(SysOp::Close, name);
  int saved = errno;
  int rc = ::close(fd);
  if (injected) ThrowErrno(saved, "close", name);
  if (rc != 0 && errno != EINTR) ThrowErrno("close", name);
}

int OpenAt(int dirfd, const std::string& name, int flags, mode_t mode) {
  if (Injected(SysOp::Open, name)) return -1;
  int fd;
  do {
    fd = ::openat(dirfd, name.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace orvan
