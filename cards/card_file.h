#pragma once
// The card files: DBASE-01.REC (the cards, 289-byte records, no header),
// FILE-NUM.DAT (the counter shown in the menu bar) and R-Z-FILE.TMP (the
// temporary file of the exit rewrite).
#include <cstdint>
#include <string>
#include <string_view>

#include "cards/card_table.h"
#include "files/files.h"

namespace orvan {

inline constexpr const char* kCardFileName = "DBASE-01.REC";
inline constexpr const char* kCounterFileName = "FILE-NUM.DAT";
inline constexpr const char* kTempFileName = "R-Z-FILE.TMP";
// Why the card file cannot be opened while another program holds its lock,
// with the likely cause.
inline constexpr const char* kCardFileInUse =
    "the card file is in use by another program (is orvan running in this folder?)";

class CardFile {
 public:
  explicit CardFile(const Folder& folder) : folder_(folder) {}

  // Opens DBASE-01.REC (created empty when missing) for the whole run and
  // locks it; returns the number of whole records. Throws IoError 70 when
  // another program holds the card file or the folder allows no change.
  int OpenCardFile();
  void LoadCards(CardTable& cards, int card_count);
  void SeedEmptyCardFile(CardTable& cards);
  // Writes Cards(slot) as record RecNo, durable before it returns.
  void WriteCard(const CardTable& cards, int slot);
  // The exit rewrite: R-Z-FILE.TMP gets slots 1..card_count and replaces
  // DBASE-01.REC in one step; on failure DBASE-01.REC stays the old file.
  void SaveAllCards(const CardTable& cards, int card_count);

  // Records in DBASE-01.REC now, a partial one not counted.
  int64_t RecordCount() const;
  bool is_open() const { return file_.is_open(); }

 private:
  const Folder& folder_;
  RecordFile file_;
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
