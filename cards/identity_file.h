#pragma once
// DBASE-01.UID, the side file of the card identities: a first line
// "ORVAN CARD IDENTITIES 1", then one line per card, CR LF ended:
//   RECORD HASH PREV REV UID
// RECORD the card's record in DBASE-01.REC (from 1), HASH the 16 hex digits
// of its contents' hash, PREV the hash before a write in flight or "-", REV
// the time of its last change, and the UID, which runs to the end of the
// line. It is replaced in one step (written to DBASE-01.UID~, synced,
// renamed), by a program that holds the card file's lock.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_identity.h"
#include "files/files.h"

namespace orvan {

inline constexpr const char* kIdentityFileName = "DBASE-01.UID";

std::string FormatIdentityFile(const std::vector<IdentityEntry>& entries);
// Reads what it can: a damaged line, a repeated UID or a wrong first line is
// left out with a note in `notes`.
std::vector<IdentityEntry> ParseIdentityFile(std::string_view text, std::vector<std::string>& notes);

// The side file's entries; a missing file has none and says so in
// `missing`, an unreadable one has none and a note.
std::vector<IdentityEntry> ReadIdentityFile(const Folder& folder, std::vector<std::string>& notes, bool& missing,
                                            std::string* text = nullptr);
void WriteIdentityFile(const Folder& folder, const std::vector<IdentityEntry>& entries);

// The side file matched with the records of a card file (their hashes in
// file order): each record's identity where the file knows it.
struct SideFileMatch {
  std::vector<std::optional<CardIdentity>> identities;  // per record
  std::vector<std::string> notes;                       // lines left out, an unreadable file
  bool missing = false;
  // Nothing to write: every record found at its own place with its own
  // hash (entries of no record and old hashes of a finished write may be
  // there too; they go at the next write).
  bool exact = false;
  std::string side_text;  // the file as read
};
SideFileMatch MatchIdentityFile(const Folder& folder, const std::vector<uint64_t>& record_hashes);

// The identities of the records of a card file (first record first): those
// the side file knows, and new UIDs for the rest, with a note for each
// (none when there is no side file yet: nothing was known to lose). Nothing
// is written.
struct RecordIdentities {
  std::vector<CardIdentity> ids;
  std::vector<std::string> notes;
  int minted = 0;
  bool exact = false;     // the side file says this already
  std::string side_text;  // what it holds then
};
RecordIdentities IdentifyRecords(const Folder& folder, const std::vector<CardRecord>& records);

// "card 3 (SMITH, JOHN)" for the notes, UTF-8.
std::string RecordLabel(int n, const CardRecord& card);

}  // namespace orvan
