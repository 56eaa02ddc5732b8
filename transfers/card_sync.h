#pragma once
// orvan-cards sync: the card file and a vdir kept equal, both ways, by a
// comparison of each card on both sides with the state of the last sync
// (sync_state.h). A card added, changed or deleted on one side since then
// is added, changed or deleted on the other; a card changed on both sides
// merges field by field (field_merge.h), the card file's value winning a
// field changed on both, and the vdir's version is kept beside it in the
// vdir under a name that is no card file's ("NAME.vcf.conflict-HASH"). A
// card the last sync does not know is paired with the same card
// (card_sameness.h) of the other side rather than added.
//
// The vdir is shared with other programs: it changes file by file
// (vdir_files.h), each step planned in the state first and taken only
// while the file is what the sync read; then the card file with its side
// file, then the state. A kill at any point loses no version of either
// side, and the next sync finishes the plan and the rest.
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
