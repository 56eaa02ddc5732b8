#pragma once
// The card files: DBASE-01.REC (the cards, 289-byte records, no header),
// FILE-NUM.DAT (the counter shown in the menu bar) and R-Z-FILE.TMP (the
// temporary file of the exit rewrite).
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_identity.h"
#include "cards/card_table.h"
#include "files/files.h"
#include "files/io_error.h"

namespace orvan {

inline constexpr const char* kCardFileName = "DBASE-01.REC";
inline constexpr const char* kCounterFileName = "FILE-NUM.DAT";
inline constexpr const char* kTempFileName = "R-Z-FILE.TMP";
// Why the card file cannot be opened while another program holds its lock,
// with the likely cause.
inline constexpr const char* kCardFileInUse =
    "the card file is in use by another program (is orvan running in this folder?)";

// OpenCardFile's refusal while another program holds the card file's lock.
class CardFileInUse : public IoError {
 public:
  CardFileInUse() : IoError(err::kPermissionDenied, std::string(kCardFileName) + ": " + kCardFileInUse) {}
};

class CardFile {
 public:
  // The card file keeps each card's identity (card_identity.h) true in its
  // side file DBASE-01.UID: LoadCards (or the first call that needs one)
  // finds the identities of the records (cards it cannot find get new
  // UIDs), WriteCard and SaveAllCards write
  // the side file before the card file, with the card's old hash beside the
  // new one, so that a kill between the two leaves every card findable.
  // A failure of the side file is a note in the program (the card is still
  // written) and an IoError with `strict_identities`.
  explicit CardFile(const Folder& folder, bool strict_identities = false)
      : folder_(folder), strict_(strict_identities) {}

  // Opens DBASE-01.REC (created empty when missing) for the whole run and
  // locks it; returns the number of whole records. Throws CardFileInUse
  // when another program holds the card file, IoError 70 when the folder
  // allows no change.
  int OpenCardFile();
  // When LoadCards finds the cards' identities: at once, or at the first
  // call that needs one (IdentityOf, a write of a card, FindIdentities),
  // so that a start shows its first screen without waiting for them.
  // Either way a card's identity is on disk before any write of the card.
  enum class Identities { kNow, kWhenNeeded };
  void LoadCards(CardTable& cards, int card_count, Identities when = Identities::kNow);
  // Finds the identities of the records loaded, if not yet done: the side
  // file is read and matched with the records as the card file holds them,
  // and written when anything was new or out of place (the seed record of
  // an empty file alone waits for its first write).
  void FindIdentities() const;
  void SeedEmptyCardFile(CardTable& cards);
  // Writes Cards(slot) as record RecNo, durable before it returns.
  void WriteCard(const CardTable& cards, int slot);
  // The exit rewrite: R-Z-FILE.TMP gets slots 1..card_count and replaces
  // DBASE-01.REC in one step; on failure DBASE-01.REC stays the old file.
  void SaveAllCards(const CardTable& cards, int card_count);

  // Records in DBASE-01.REC now, a partial one not counted.
  int64_t RecordCount() const;
  bool is_open() const { return file_.is_open(); }

  // The identity of the card whose RecNo is `recno`; nullptr when it has
  // none yet (a card added in this run before it is written).
  const CardIdentity* IdentityOf(int recno) const;
  // Gives the card with RecNo `recno` an identity of its own (an imported
  // card's UID); its REV is set when the card is next written.
  void SetIdentity(int recno, const std::string& uid);
  // Gives the card with RecNo `recno` the UID it has elsewhere (a sync that
  // finds the card there) and writes the side file at once.
  void AdoptIdentity(int recno, const std::string& uid);
  // What the side file needed since the last call: new UIDs, lines left
  // out, a failed write. One line each, UTF-8. Finds no identity.
  std::vector<std::string> TakeIdentityNotes();

 private:
  // The identity of Cards(slot) for a write of it: its entry, with the hash
  // and REV of the contents now and `prev` set when they changed.
  IdentityEntry EntryForWrite(const CardRecord& card, int64_t record);
  void WriteIdentities(const std::vector<IdentityEntry>& entries) const;
  // The identities known, in RecNo order.
  std::vector<IdentityEntry> KnownEntries() const;
  CardIdentity* Find(int recno) const;
  CardIdentity& Slot(int recno);

  const Folder& folder_;
  bool strict_ = false;
  RecordFile file_;
  // The identities by RecNo (entry RecNo - 1); `known` tells which are set.
  // Filled when first needed: until then `unfound_` records wait.
  mutable std::deque<CardIdentity> ids_;
  mutable std::vector<uint8_t> known_;
  mutable int unfound_ = 0;
  mutable std::vector<std::string> notes_;
  mutable std::string side_text_;  // what DBASE-01.UID holds as far as this program knows
};

// Refuses (IoError 75 naming the file) a folder where DBASE-01.REC or
// FILE-NUM.DAT is a symbolic link, or where FILE-NUM.DAT, R-Z-FILE.TMP or
// FILE-NUM.DAT~ is there but is not a regular file: every save through it
// would fail, the exit rewrite among them.
void CheckCardFiles(const Folder& folder);

// FILE-NUM.DAT holds one number line, " 7 " CR LF for 7 cards.
void WriteCardCounter(const Folder& folder, long n);
// The same, for a counter whose bytes were just read as `current`: a counter
// that already holds the line is left as it is, without reading it again.
void WriteCardCounter(const Folder& folder, long n, std::string_view current);

// FILE-NUM.DAT as read: its bytes and the first number in them.
struct CardCounter {
  std::string text;
  long value = 0;
};
// Reads the first number of FILE-NUM.DAT; an empty file is error 62.
CardCounter ReadCardCounterFile(const Folder& folder);
long ReadCardCounter(const Folder& folder);

}  // namespace orvan
