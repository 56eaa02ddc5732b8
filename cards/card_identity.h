#pragma once
// The identity of a card: a UID that stays with the card through edits,
// sorts, deletions of other cards, the exit rewrite and restarts, and the
// time of its last change. The card record has no room for either, so they
// are kept beside the card file (identity_file.h). Here: what an identity is
// and how the records of a card file find theirs again.
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_record.h"

namespace orvan {

struct CardIdentity {
  std::string uid;    // "urn:uuid:..." for a card made here
  std::string rev;    // the time of the last change, "20240131T120000Z"
  uint64_t hash = 0;  // ContentHash of the card as the card file holds it; 0 not yet written

  friend bool operator==(const CardIdentity&, const CardIdentity&) = default;
};

// FNV-1a, 64 bits, of some bytes.
uint64_t HashBytes(std::string_view bytes);
// A hash of the card's contents: the 287 bytes after RecNo, which carries no
// meaning on disk. Never 0, which stands for "not written yet".
uint64_t ContentHash(const CardRecord& card);
// A hash as the side files write it: 16 hexadecimal digits; and read back.
std::string HashText(uint64_t hash);
bool ParseHashText(std::string_view text, uint64_t& hash);

// "urn:uuid:" and a random (version 4) UUID.
std::string NewUid();
// A seam for the tests: when set, NewUid returns what it gives (a run
// repeated in a test then mints the same UIDs). Never set by the program.
void SetUidSource(std::function<std::string()> source);
// A UID this program keeps as it is: 1 to 255 bytes, no control codes, no
// blank at either end. Any other gets a new one.
bool UsableUid(std::string_view uid);

// A time as vCard's REV writes it, in UTC: "20240131T120000Z".
std::string RevTime(std::time_t t);
std::string RevNow();
// A seam for the tests: when set, RevNow tells the time it gives. Never set
// by the program.
void SetRevClock(std::function<std::time_t()> clock);

// One card known to the side file: the record it was in last (a hint), its
// identity, and, while a write of it is in flight, the hash of its contents
// before the write: a record found with either hash is that card.
struct IdentityEntry {
  int64_t record = 0;
  CardIdentity identity;
  std::optional<uint64_t> prev;
};

// For each record (their hashes in file order), the index of the entry that
// is its identity, or -1. An entry is used once. A record takes first the
// entry of its own position with its hash, then the entry that held it
// before a write in flight, then any entry with its hash, then any entry
// that held it before: cards keep their identities when the card file was
// rewritten in another order and the side file was not, or the other way
// round, and after a kill between the write of a record and of the side
// file. A record whose contents no entry knows is unmatched.
std::vector<int> MatchIdentities(const std::vector<uint64_t>& record_hashes, const std::vector<IdentityEntry>& entries);

// What the match looks at in an entry: its record and its two hashes.
struct MatchKey {
  int64_t record = 0;
  uint64_t hash = 0;
  uint64_t prev = 0;  // with has_prev
  bool has_prev = false;
};
// MatchIdentities on the keys of the entries.
std::vector<int> MatchKeys(const std::vector<uint64_t>& record_hashes, std::span<const MatchKey> keys);

}  // namespace orvan
