#pragma once
// The checked system calls under the file operations of this folder, each
// asking the test seam (SetFaultHook) first. For the file layer's own use.
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "files/files.h"

namespace orvan {

// True (with errno set) when the test seam makes this call fail; a write's
// `short_write` gets the bytes it may store.
bool Injected(SysOp op, const std::string& name, long* short_write = nullptr);
// Writes all of `data` at `offset` (or at the file position when offset < 0).
void WriteAll(int fd, const char* data, size_t len, off_t offset, const std::string& name);
// fsync, never retried after a failure.
void Sync(int fd, const std::string& name);
void CloseChecked(int fd, const std::string& name);
// openat with O_CLOEXEC, retried on EINTR; -1 with errno on failure.
int OpenAt(int dirfd, const std::string& name, int flags, mode_t mode = 0666);

}  // namespace orvan
