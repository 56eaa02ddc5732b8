#include "cards/card_file.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cards/identity_file.h"
#include "files/folder_check.h"
#include "files/io_error.h"
#include "text/text_format.h"

namespace orvan {

int CardFile::OpenCardFile() {
  file_ = RecordFile(folder_, kCardFileName, kRecordSize);
  if (!file_.TryLock()) throw CardFileInUse();
  // Every later save creates or replaces a file here (FILE-NUM.DAT, the exit
  // rewrite's R-Z-FILE.TMP): a folder that allows no change is refused now,
  // before anything is written, not at the end of the user's work.
  folder_.CheckWritable();
  // Past 32,767 records the count would not fit the program's integers; such
  // a file is far beyond what the card table can take anyway.
  return static_cast<int>(std::min<int64_t>(RecordCount(), 32767));
}

int64_t CardFile::RecordCount() const { return static_cast<int64_t>(file_.Length() / kRecordSize); }

void CardFile::LoadCards(CardTable& cards, int card_count, Identities when) {
  ids_.clear();
  known_.clear();
  unfound_ = 0;
  if (card_count < 1) return;
  // Slots 1..card_count are one run of records: the file is read straight
  // into them.
  static_assert(sizeof(CardRecord) == kRecordSize);
  cards(card_count);  // throws unless the table has those slots
  file_.ReadRecords(1, card_count, cards(1).bytes.data());
  for (int n = 1; n <= card_count; ++n) cards(n).SetRecNo(static_cast<int16_t>(n));
  unfound_ = card_count;
  if (when == Identities::kNow) FindIdentities();
}

void CardFile::FindIdentities() const {
  if (unfound_ == 0) return;
  // The records as the card file holds them, read again: nothing has
  // written to it since they were loaded (every write of a card comes here
  // first), whatever the cards in memory have become since.
  std::vector<CardRecord> records(static_cast<size_t>(unfound_));
  file_.ReadRecords(1, unfound_, records[0].bytes.data());
  RecordIdentities found = IdentifyRecords(folder_, records);
  unfound_ = 0;
  // A card file that holds nothing but the seed record of an empty one has
  // no card anybody filled in: the seed's UID waits in memory until the
  // record is written (the side file goes first then, as for any card).
  const bool seed_only = records.size() == 1 && found.minted == 1 &&
                         std::all_of(records[0].bytes.begin() + 2, records[0].bytes.end(), [](uint8_t b) { return b == 0; });
  if (seed_only) {
    ids_.assign(1, found.ids[0]);
    known_.assign(1, 1);
    return;
  }
  notes_.insert(notes_.end(), std::make_move_iterator(found.notes.begin()),
                std::make_move_iterator(found.notes.end()));
  ids_.assign(std::make_move_iterator(found.ids.begin()), std::make_move_iterator(found.ids.end()));
  known_.assign(ids_.size(), 1);
  // Written at once when anything was new or out of place: a UID given here
  // must be the card's for good, whatever happens next.
  if (found.exact) {
    side_text_ = std::move(found.side_text);
  } else {
    WriteIdentities(KnownEntries());
  }
}

CardIdentity* CardFile::Find(int recno) const {
  FindIdentities();
  if (recno < 1 || static_cast<size_t>(recno) > ids_.size() || !known_[static_cast<size_t>(recno - 1)]) return nullptr;
  return &ids_[static_cast<size_t>(recno - 1)];
}

CardIdentity& CardFile::Slot(int recno) {
  FindIdentities();
  if (recno < 1) throw std::out_of_range("no identity for record number " + std::to_string(recno));
  const auto at = static_cast<size_t>(recno - 1);
  // The table grows at its end only: an identity already handed out stays
  // where it is.
  if (at >= ids_.size()) {
    ids_.resize(at + 1);
    known_.resize(at + 1, 0);
  }
  known_[at] = 1;
  return ids_[at];
}

std::vector<IdentityEntry> CardFile::KnownEntries() const {
  std::vector<IdentityEntry> entries;
  entries.reserve(ids_.size());
  for (size_t i = 0; i < ids_.size(); ++i)
    if (known_[i]) entries.push_back({static_cast<int64_t>(i + 1), ids_[i], std::nullopt});
  return entries;
}

const CardIdentity* CardFile::IdentityOf(int recno) const { return Find(recno); }

void CardFile::SetIdentity(int recno, const std::string& uid) { Slot(recno) = CardIdentity{uid, RevNow(), 0}; }

void CardFile::AdoptIdentity(int recno, const std::string& uid) {
  CardIdentity* id = Find(recno);
  if (id == nullptr) throw std::out_of_range("no identity for record number " + std::to_string(recno));
  id->uid = uid;
  WriteIdentities(KnownEntries());
}

std::vector<std::string> CardFile::TakeIdentityNotes() { return std::exchange(notes_, {}); }

IdentityEntry CardFile::EntryForWrite(const CardRecord& card, int64_t record) {
  IdentityEntry e;
  e.record = record;
  const uint64_t hash = ContentHash(card);
  CardIdentity* found = Find(card.RecNo());
  // A card added in this run has none yet.
  CardIdentity& id = found ? *found : (Slot(card.RecNo()) = CardIdentity{NewUid(), RevNow(), 0});
  if (id.hash != hash) {
    if (id.hash != 0) e.prev = id.hash;
    id.hash = hash;
    id.rev = RevNow();
  }
  e.identity = id;
  return e;
}

void CardFile::WriteIdentities(const std::vector<IdentityEntry>& entries) const {
  std::string text = FormatIdentityFile(entries);
  if (text == side_text_) return;
  try {
    folder_.WriteText(kIdentityFileName, text);
    side_text_ = std::move(text);
  } catch (const IoError& e) {
    side_text_.clear();
    if (strict_) throw;
    notes_.push_back(std::string(e.what()) + "; the card identities were not saved");
  }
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
  // The side file first, naming the card's contents before and after: the
  // card keeps its identity whichever of the two a kill leaves on disk.
  const CardIdentity* id = IdentityOf(card.RecNo());
  if (id == nullptr || id->hash != ContentHash(card)) {
    const IdentityEntry written = EntryForWrite(card, card.RecNo());
    std::vector<IdentityEntry> entries = KnownEntries();
    for (IdentityEntry& e : entries)
      if (e.record == card.RecNo()) e = written;
    WriteIdentities(entries);
  }
  file_.Write(card.RecNo(), card.bytes.data());
}

void CardFile::SaveAllCards(const CardTable& cards, int card_count) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(std::max(card_count, 0)) * kRecordSize);
  for (int n = 1; n <= card_count; ++n) bytes.append(reinterpret_cast<const char*>(cards(n).bytes.data()), kRecordSize);
  // The side file goes first, in one step: it names every card of the new
  // file at its new place, with the contents it has in the old one where
  // they differ, and keeps the cards left out (still in the old file). The
  // old card file and the new one alike find every identity in it, so a
  // kill before or after the rename loses none.
  std::vector<IdentityEntry> entries;
  for (int n = 1; n <= card_count; ++n) entries.push_back(EntryForWrite(cards(n), n));
  for (const IdentityEntry& known : KnownEntries()) {
    bool used = false;
    for (int n = 0; n < card_count && !used; ++n) used = entries[static_cast<size_t>(n)].identity.uid == known.identity.uid;
    if (!used) entries.push_back(known);
  }
  WriteIdentities(entries);
  // The card file's own descriptor closes before the rename (a record
  // written through it afterwards would land in the replaced file), but its
  // lock, and that of the new file, stay until the rename is on disk: a
  // program started meanwhile is refused, never left on the old file.
  ReplaceOptions how;
  how.before_rename = [this] { file_.CloseKeepingLock(); };
  how.lock_replacement = true;
  ReplaceFile(folder_, kTempFileName, kCardFileName, bytes, how);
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
