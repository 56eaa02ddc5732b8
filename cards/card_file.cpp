#include "cards/card_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "files/folder_check.h"
#include "files/io_error.h"
#include "text/text_format.h"

namespace orvan {

int CardFile::OpenCardFile() {
  file_ = RecordFile(folder_, kCardFileName, kRecordSize);
  if (!file_.TryLock()) throw IoError(err::kPermissionDenied, std::string(kCardFileName) + ": " + kCardFileInUse);
  // Every later save creates or replaces a file here (FILE-NUM.DAT, the exit
  // rewrite's R-Z-FILE.TMP): a folder that allows no change is refused now,
  // before anything is written, not at the end of the user's work.
  folder_.CheckWritable();
  // Past 32,767 records the count would not fit the program's integers; such
  // a file is far beyond what the card table can take anyway.
  return static_cast<int>(std::min<int64_t>(RecordCount(), 32767));
}

int64_t CardFile::RecordCount() const { return static_cast<int64_t>(file_.Length() / kRecordSize); }

void CardFile::LoadCards(CardTable& cards, int card_count) {
  if (card_count < 1) return;
  // Slots 1..card_count are one run of records: the file is read straight
  // into them.
  static_assert(sizeof(CardRecord) == kRecordSize);
  cards(card_count);  // throws unless the table has those slots
  file_.ReadRecords(1, card_count, cards(1).bytes.data());
  for (int n = 1; n <= card_count; ++n) cards(n).SetRecNo(static_cast<int16_t>(n));
}

void CardFile::SeedEmptyCardFile(CardTable& cards) {
  CardRecord seed;  // all zero bytes
  seed.SetRecNo(1);
  cards(1) = seed;
  file_.Write(1, seed.bytes.data());
}

void CardFile::WriteCard(const CardTable& cards, int slot) {
  const CardRecord& card = cards(slot);
  if (card.RecNo() < 1) throw IoError(err::kBadFileName, std::string(kCardFileName) + ": bad record number");
  file_.Write(card.RecNo(), card.bytes.data());
}

void CardFile::SaveAllCards(const CardTable& cards, int card_count) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(std::max(card_count, 0)) * kRecordSize);
  for (int n = 1; n <= card_count; ++n) bytes.append(reinterpret_cast<const char*>(cards(n).bytes.data()), kRecordSize);
  unsigned mode = file_.is_open() ? file_.Mode() : 0644u;
  // The card file's own descriptor closes before the rename (a record
  // written through it afterwards would land in the replaced file), but its
  // lock, and that of the new file, stay until the rename is on disk: a
  // program started meanwhile is refused, never left on the old file.
  ReplaceFile(
      folder_, kTempFileName, kCardFileName, bytes, mode, [this] { file_.CloseKeepingLock(); }, true);
  file_.Unlock();
}

void CheckCardFiles(const Folder& folder) {
  RefuseLink(folder, kCardFileName);
  RefuseLink(folder, kCounterFileName);
  RefuseStrayTemporary(folder, kCounterFileName);
  RefuseStrayTemporary(folder, kTempFileName);
  RefuseStrayTemporary(folder, std::string(kCounterFileName) + "~");
}

void WriteCardCounter(const Folder& folder, long n) {
  std::string current;
  try {
    current = folder.ReadText(kCounterFileName, NumberLine(n).size() + 1);
  } catch (const IoError&) {
    // Missing or unreadable: written anew.
  }
  WriteCardCounter(folder, n, current);
}

void WriteCardCounter(const Folder& folder, long n, std::string_view current) {
  const std::string line = NumberLine(n);
  // A counter that already holds the count is left as it is: writing the
  // same bytes again would change nothing but its time stamp.
  if (current == line) return;
  folder.WriteText(kCounterFileName, line);
}

CardCounter ReadCardCounterFile(const Folder& folder) {
  CardCounter counter{folder.ReadText(kCounterFileName)};
  const std::string_view text = counter.text;
  size_t i = text.find_first_not_of(" \t\r\n");
  if (i == std::string::npos)
    throw IoError(err::kInputPastEnd, std::string(kCounterFileName) + ": read: input past end of file");
  double v = ReadNumber(text.substr(i));
  counter.value = static_cast<long>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
  return counter;
}

long ReadCardCounter(const Folder& folder) { return ReadCardCounterFile(folder).value; }

}  // namespace orvan
