#pragma once
// orvan-cards sync: the card file and a vdir kept equal, both ways, by a
// comparison of each card on both sides with the state of the last sync
// (sync_state.h). A card added, changed or deleted on one side since then
// is added, changed or deleted on the other; a card changed on both sides
// keeps the card file's version, and the vdir's is kept beside it in the
// vdir under a name that is no card file's ("NAME.vcf.conflict-HASH").
//
// The vdir changes as a whole in one step (UpdateFolder), then the card
// file with its side file, then the state: a kill at any point leaves each
// of them as before or as after, and the next sync finds every card done
// equal on both sides and finishes the rest.
#include <string>

#include "transfers/report.h"

namespace orvan::transfers {

// One sync of the card file in the folder `card_dir` with the vdir `vdir`
// (made when missing). What it does goes to the report's result, what did
// not fit or was refused to its notes. Returns 0; 1 when it was refused
// (orvan holds the card file) or a card of the vdir found no room in the
// card file.
int SyncCards(const std::string& card_dir, const std::string& vdir, Report& report);

}  // namespace orvan::transfers
