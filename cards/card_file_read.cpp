/*
 * Reads the card file through a descriptor of its own, cutting the bytes into records as they
 * arrive, so the length need not be known first.
 */
#include "cards/card_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cards/card_file.h"
#include "files/io_error.h"

namespace orvan {

std::string CardFilePathIn(const Folder& folder) {
  return (folder.path() == "." ? std::string() : folder.path() + "/") + kCardFileName;
}

std::vector<CardRecord> ReadCardRecords(const Folder& folder, size_t& partial) {
  const std::string path = CardFilePathIn(folder);
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the check for a regular
  // file then refuses it.
  int fd = ::openat(folder.fd(), kCardFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) ThrowErrno("open", path);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw IoError(err::kPathFileAccess, path + ": not a regular file");
  }
  std::vector<CardRecord> cards;
  std::string buf;
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may change errno.
      int e = errno;
      ::close(fd);
      ThrowErrno(e, "read", path);
    }
    if (n == 0) break;
    buf.append(chunk, static_cast<size_t>(n));
    // A full chunk of 65,536 bytes holds 226 records of 289 and 222 bytes more; those stay in buf
    // and the next read completes them.
    size_t whole = buf.size() / kRecordSize * kRecordSize;
    for (size_t off = 0; off < whole; off += kRecordSize) {
      CardRecord r;
      std::memcpy(r.bytes.data(), buf.data() + off, kRecordSize);
      cards.push_back(r);
    }
    buf.erase(0, whole);
  }
  ::close(fd);
  partial = buf.size();
  return cards;
}

bool IsSeedOnly(const std::vector<CardRecord>& cards) {
  if (cards.size() != 1) return false;
  const auto& b = cards[0].bytes;
  // The first two bytes hold the record number, so they may be nonzero.
  return std::all_of(b.begin() + 2, b.end(), [](uint8_t x) { return x == 0; });
}

}  // namespace orvan
