#pragma once
// DBASE-01.SYN, the state of the last sync beside the card file: the vdir
// it was with; for each card in both then, the card as the card file held
// it, the card its vCard file made and that file's name (the base a
// three-way merge starts from); and, while a sync changes the vdir, the
// plan of its file steps, so that a sync killed half-way is finished by
// the next. Lines, CR LF ended:
//   ORVAN SYNC STATE 2
//   VDIR PATH
//   B CARD VDIRCARD READ FILE UID  the records and the file name in hex
//                                (READ "-" where the sync left the file as read)
//   H HASH UID                   the bytes of that file hashing so made
//                                VDIRCARD (its one card, this UID, nothing
//                                noted); a later sync does not parse them
//   P W TEMP TARGET EXPECTED     rename TEMP over TARGET
//   P R TARGET EXPECTED          remove TARGET
// EXPECTED is the hash of the bytes TARGET held when the sync read it (16
// hex digits), or "-" where it was to be a new file. Replaced in one step,
// under the card file's lock.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "files/files.h"

namespace orvan::transfers {

inline constexpr const char* kSyncStateFileName = "DBASE-01.SYN";

struct SyncBase {
  CardRecord card = CardRecord::Blank();  // in the card file
  CardRecord vdir = CardRecord::Blank();  // as its file in the vdir made it
  std::string file;                       // that file's name in the vdir
  // The card the file made as the sync read it, where the sync then wrote
  // it anew: what the server holds as far as this sync knows, until the
  // next vdirsyncer sync.
  std::optional<CardRecord> read;
  // The FileHash of bytes that make `vdir` as their one card, with this
  // base's UID and nothing noted (the file as this sync read it).
  std::optional<uint64_t> bytes_hash;
  friend bool operator==(const SyncBase&, const SyncBase&) = default;
};

// One file step of a sync's plan. A write renames the temporary file over
// the target; a removal removes the target. Either is done only while the
// target holds what the sync read (`expected`; nullopt: no file).
struct FileStep {
  bool remove = false;
  std::string temp, target;
  std::optional<uint64_t> expected;
  friend bool operator==(const FileStep&, const FileStep&) = default;
};

struct SyncState {
  std::string vdir;                      // the vdir's real path
  std::map<std::string, SyncBase> base;  // by UID
  std::vector<FileStep> plan;            // in order; empty when the last sync ended
  friend bool operator==(const SyncState&, const SyncState&) = default;
};

std::string FormatSyncState(const SyncState& state);
// What can be read; damaged lines are left out with a note. A missing file,
// or one of an earlier form, is the state of no sync yet.
SyncState ReadSyncState(const Folder& folder, std::vector<std::string>& notes);

}  // namespace orvan::transfers
