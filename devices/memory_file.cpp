/*
 * Keeps a memfd for the life of its object and flattens text for reports. Write rewinds the shared
 * file offset for a reader, while Read uses pread and leaves that offset alone.
 */
#include "devices/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace orvan {

MemoryFile::MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
  if (fd_ < 0) error_ = errno;
}

MemoryFile::~MemoryFile() {
  if (fd_ >= 0) ::close(fd_);
}

int MemoryFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    // A write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  ::lseek(fd_, 0, SEEK_SET);
  return 0;
}

std::string MemoryFile::Read(size_t limit) const {
  std::string out(limit, '\0');
  const ssize_t n = fd_ >= 0 ? ::pread(fd_, out.data(), limit, 0) : -1;
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string OneLine(std::string_view text, size_t limit) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      // Blank lines add no second separator: "a\n\nb" gives "a; b".
      if (!out.empty() && out.back() != ' ') out += "; ";
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
      out += c;  // a localised spooler's UTF-8 kept
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == ';')) out.pop_back();
  if (out.size() > limit) {
    // Room for the dots: with a limit of 200 the cut starts at 197.
    size_t cut = limit > 3 ? limit - 3 : 0;
    // Never inside a UTF-8 sequence: back to the start of a character.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out += "...";
  }
  return out;
}

}  // namespace orvan
