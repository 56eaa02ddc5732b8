/*
 * Reads the card file for callers that only look at the cards, and words the notes about it.
 * CardsToExport runs the whole path: read the records, report a cut one, and drop a lone seed
 * record.
 */
#include "transfers/card_source.h"

#include "cards/card_file.h"

namespace orvan::transfers {

// For "." the bare file name is given, without "./" in front.
std::string CardFilePath(const std::string& dir) { return (dir == "." ? std::string() : dir + "/") + kCardFileName; }

std::vector<CardRecord> ReadCardFile(const std::string& dir, size_t& partial) {
  return ReadCardRecords(Folder(dir), partial);
}

std::string PartialNote(const std::string& dir, size_t partial) {
  if (!partial) return "";
  return CardFilePath(dir) + ": a partial record of " + std::to_string(partial) +
         " bytes at the end is left out, as the program leaves it out";
}

void NotePartial(const std::string& dir, size_t partial, Report& report) {
  if (partial) report.Note(PartialNote(dir, partial));
}

std::vector<CardRecord> CardsToExport(const std::string& dir, Report& report) {
  size_t partial = 0;
  std::vector<CardRecord> cards = ReadCardFile(dir, partial);
  NotePartial(dir, partial, report);
  if (IsSeedOnly(cards)) {
    report.Note(CardFilePath(dir) + ": only the empty first record of a new card file; no cards");
    // The caller gets an empty list and a note, not an error.
    cards.clear();
  }
  return cards;
}

}  // namespace orvan::transfers
