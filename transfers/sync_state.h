#pragma once
// DBASE-01.SYN, the state of the last sync beside the card file: the vdir
// it was with and, for each card in both then, the hash of its contents in
// the card file and of the card its vCard file made. A first line
// "ORVAN SYNC STATE 1", a line "VDIR PATH", then one line per card,
// CR LF ended: CARDHASH VDIRHASH UID (16 hex digits each, the UID to the
// end of the line). Replaced in one step, under the card file's lock.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"

namespace orvan::transfers {

inline constexpr const char* kSyncStateFileName = "DBASE-01.SYN";

struct SyncBase {
  uint64_t card = 0;  // ContentHash of the card in the card file
  uint64_t vdir = 0;  // ContentHash of the card its file in the vdir made
  friend bool operator==(const SyncBase&, const SyncBase&) = default;
};

struct SyncState {
  std::string vdir;                      // the vdir's real path
  std::map<std::string, SyncBase> base;  // by UID
};

std::string FormatSyncState(const SyncState& state);
// What can be read; damaged lines are left out with a note. A missing file
// is the state of no sync yet.
SyncState ReadSyncState(const Folder& folder, std::vector<std::string>& notes);

}  // namespace orvan::transfers
