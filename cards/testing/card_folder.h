#pragma once
// A card folder on disk, changed and read as the program does, its cards'
// identities kept in the side file.
#include <functional>
#include <map>
#include <string>

#include "cards/card_identity.h"
#include "cards/card_table.h"
#include "tests/support/temp_dir.h"

namespace orvan::test {

// Gives the cards of the card file in `dir` their identities in its side
// file, as a first run of the program does.
void GiveIdentities(const TempDir& dir);
// The identities the side file in `dir` gives the cards of its card file,
// by last name (blanks trimmed), read without changing anything; a card
// the side file does not know is left out.
std::map<std::string, CardIdentity> IdentitiesByLastName(const TempDir& dir);

// Changes the card file in `dir` as the program does, its identities kept:
// loaded (under its lock), handed to `change` (which may change the cards in
// use and their count; a card it adds needs a RecNo of its own), and
// rewritten in one step.
void ChangeCardFile(const TempDir& dir, const std::function<void(CardTable& cards, int& count)>& change);

}  // namespace orvan::test
