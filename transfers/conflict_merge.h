#pragma once
// orvan-cards merge A B: the two versions of one card that vdirsyncer found
// changed on both sides, merged field by field, for its
// conflict_resolution = ["command", ...]. vdirsyncer writes the two
// versions into two files, runs the command with their names and takes
// the result when both files are equal afterwards.
#include <string>

#include "transfers/report.h"

namespace orvan::transfers {

// Merges the card of the file `a` (the side whose values win where both
// changed a field) with the card of `b`, against the card as the last sync
// of the card folder `card_dir` left it in the vdir (a field changed on one
// side only takes that side's value), and writes the merged card into both
// files; what the card has no place for stays as `b` has it. Where both
// sides changed a field, `b`'s version is first kept in the vdir of that
// sync, beside the card's file. Returns 0, or 1 with a line on why nothing
// was merged.
int MergeConflict(const std::string& card_dir, const std::string& a, const std::string& b, Report& report);

}  // namespace orvan::transfers
