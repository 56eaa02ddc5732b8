#pragma once
// A file in memory that a helper program reads its input from or writes its
// output to: it never fills up the way a pipe does, so a helper that writes
// more than expected cannot hang, and what it wrote is read afterwards.
#include <string>
#include <string_view>

namespace orvan {

class MemoryFile {
 public:
  // fd() is -1 when no memory file could be made; error() then says why.
  explicit MemoryFile(const char* name);
  ~MemoryFile();
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int fd() const { return fd_; }
  int error() const { return error_; }
  // Writes all of `bytes` and goes back to the start for the reader.
  // Returns 0 or the errno of the write that failed.
  int Write(std::string_view bytes);
  // What the file holds from its start, at most `limit` bytes.
  std::string Read(size_t limit) const;

 private:
  int fd_;
  int error_ = 0;
};

// A helper program's words on one line, for a report: line breaks as "; ",
// other control codes left out, blanks and separators at the end dropped,
// and at most `limit` bytes kept (a cut line ends in "...", never inside a
// UTF-8 character).
std::string OneLine(std::string_view text, size_t limit = 200);

}  // namespace orvan
