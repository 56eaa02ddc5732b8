#pragma once
// Files in the program's folder. Every operation reports a failure as an
// IoError carrying the error trap's number for it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvan {

// A seam under the file operations for the failure tests: when set, it is
// asked before each system call and may make it fail with an errno, or (for
// writes) write only a part. Never set by the program itself. Exchange is a
// rename with RENAME_EXCHANGE or RENAME_NOREPLACE: EINVAL there stands for a
// file system without them.
enum class SysOp { Open, Read, Write, Fsync, Rename, Unlink, Close, Lock, Link, Exchange };
struct InjectedFault {
  int errnum = 0;         // non-zero: the call fails with this errno
  long short_write = -1;  // >= 0: a write stores only this many bytes
};
using FaultHook = std::function<InjectedFault(SysOp, const std::string& name)>;
void SetFaultHook(FaultHook hook);

// Makes a write past the file-size limit (ulimit -f) fail with EFBIG, a full
// disk to the error trap, instead of ending the program by SIGXFSZ in the
// middle of a record. Called once at the start of the program.
void IgnoreFileSizeSignal();

// The folder that holds the program's files, opened once; every name is
// taken relative to it and may not contain a '/'.
class Folder {
 public:
  explicit Folder(const std::string& path);
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& path() const { return path_; }
  int fd() const { return fd_; }

  bool Exists(const std::string& name) const;
  // The names in the folder ("." and ".." left out), sorted.
  std::vector<std::string> Names() const;
  // What the name is in the folder itself (a symbolic link is not followed).
  enum class Kind { kMissing, kRegular, kLink, kFolder, kOther };
  Kind KindOf(const std::string& name) const;
  // Reads a whole text file, at most `limit` bytes of it. A symbolic link is
  // not followed (IoError 75), by this nor by WriteText.
  std::string ReadText(const std::string& name, size_t limit = 1 << 16) const;
  // Makes the file hold `bytes`: written to NAME~, synced, and renamed over
  // NAME in one step (the old file's permissions, owner and group kept; a
  // new file's as SetOwnerAndMode gives them).
  void WriteText(const std::string& name, std::string_view bytes) const;
  void Remove(const std::string& name) const;
  // Makes `to` the file `from` in one step, and syncs the folder.
  void Rename(const std::string& from, const std::string& to) const;
  void SyncFolder() const;
  // Throws IoError 70 when files cannot be created or replaced in the folder
  // (no write permission, or a read-only file system).
  void CheckWritable() const;

 private:
  std::string path_;
  int fd_ = -1;
};

// A random-access file of fixed-size records; record n (from 1) occupies
// bytes (n - 1) * size to n * size - 1.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const Folder& folder, const std::string& name, size_t record_size);
  ~RecordFile();
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;

  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }
  // Takes an advisory lock for the whole run; false if another program holds
  // it. The lock is on the file's inode: when the name came to stand for
  // another file between the open and the lock (another program's rewrite
  // renamed a new file over it), the new file is opened and locked instead,
  // a few times at most (IoError 70 past that).
  bool TryLock();
  uint64_t Length() const;
  // Reads record n; a record partly past the end reads as zero bytes there.
  void Read(int64_t n, uint8_t* out) const;
  // Reads `count` records from record `first` on, in one go where it can.
  void ReadRecords(int64_t first, int64_t count, uint8_t* out) const;
  // Writes record n and makes it durable before returning.
  void Write(int64_t n, const uint8_t* data);
  void Close();
  // Closes the file as Close does, but its lock stays until Unlock (or the
  // end of this object): a rewrite that replaces the file closes it before
  // the rename and keeps other programs out until the rename is on disk.
  void CloseKeepingLock();
  void Unlock();

 private:
  void Open();
  // True when the descriptor is the file that the name stands for now.
  bool NamesThisFile() const;

  std::string name_;
  size_t size_ = 0;
  int dir_fd_ = -1;  // the folder's, not owned
  int fd_ = -1;
  int lock_fd_ = -1;  // holds the lock after CloseKeepingLock
};

// How ReplaceFile makes and places the new file.
struct ReplaceOptions {
  // Runs after the temporary file is safe on disk and before the rename
  // (the card file closes its own descriptor there).
  std::function<void()> before_rename;
  // The new file is locked (as RecordFile::TryLock locks) from its creation
  // until the rename and the folder's sync are done, so that no other
  // program takes it over half-way.
  bool lock_replacement = false;
  // The file whose mode, owner and group the new one takes, in place of the
  // target's (SetOwnerAndMode): the card file, for a copy of it.
  std::string model;
};

// Writes `bytes` into a new file `temp` in the folder (an old file of that
// name is discarded first; with `temp` empty, a fresh name of its own that
// no file has, so that no other file is touched), syncs it, and renames it
// over `target` in one step. The new file has the mode, owner and group of
// the file it replaces, or those of a new file (SetOwnerAndMode). On any
// failure the temporary file is removed and `target` is left as it was.
void ReplaceFile(const Folder& folder, const std::string& temp, const std::string& target, std::string_view bytes,
                 const ReplaceOptions& options = {});

}  // namespace orvan
