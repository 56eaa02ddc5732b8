#pragma once
// The identities of the cards of DBASE-01.REC for a program that gives each
// card its UID outside the card file (an export): those DBASE-01.UID knows,
// and new ones written to it under the card file's lock before anything is
// given out, so that the next reader finds the same.
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_identity.h"
#include "cards/card_record.h"
#include "files/files.h"

namespace orvan {

struct KeptIdentities {
  std::vector<CardRecord> records;  // the cards, read again under the lock when new UIDs were written
  std::vector<CardIdentity> ids;    // one per record
  std::vector<std::string> notes;   // what the side file needed, one line each
  // The lock is held elsewhere (orvan keeps the side file itself then): the
  // new UIDs are for this `purpose` alone, and `refusal` says so.
  bool provisional = false;
  std::string refusal;
};

// `records`: the card file as read without the lock.
KeptIdentities KeepIdentities(const Folder& folder, std::vector<CardRecord> records, std::string_view purpose);

}  // namespace orvan
