#include "exchange/card_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "cards/card_file.h"
#include "files/io_error.h"

namespace orvan::exchange {

std::vector<CardRecord> ReadCardFile(const Options& o, size_t& partial) {
  Folder folder(o.dir);
  int fd = ::openat(folder.fd(), kCardFileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) ThrowErrno("open", CardFilePath(o));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw IoError(err::kPathFileAccess, CardFilePath(o) + ": not a regular file");
  }
  std::vector<CardRecord> cards;
  std::string buf;
  char chunk[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ThrowErrno(e, "read", CardFilePath(o));
    }
    if (n == 0) break;
    buf.append(chunk, static_cast<size_t>(n));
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
  return std::all_of(b.begin() + 2, b.end(), [](uint8_t x) { return x == 0; });
}

std::string PartialNote(const Options& o, size_t partial) {
  if (!partial) return "";
  return CardFilePath(o) + ": a partial record of " + std::to_string(partial) +
         " bytes at the end is left out, as the program leaves it out";
}

void NotePartial(const Options& o, size_t partial, Report& report) {
  if (partial) report.Note(PartialNote(o, partial));
}

std::vector<CardRecord> CardsToExport(const Options& o, Report& report) {
  size_t partial = 0;
  std::vector<CardRecord> cards = ReadCardFile(o, partial);
  NotePartial(o, partial, report);
  if (IsSeedOnly(cards)) {
    report.Note(CardFilePath(o) + ": only the empty first record of a new card file; no cards");
    cards.clear();
  }
  return cards;
}

}  // namespace orvan::exchange
