#pragma once
// A card changed on two sides since they were last equal, merged field by
// field against what each side held then.
#include <cstdint>

#include "cards/card_record.h"

namespace orvan::transfers {

struct FieldMerge {
  CardRecord card;         // the merged card
  uint32_t from_other = 0;  // fields taken from the other side, one bit each
  uint32_t conflicts = 0;   // fields changed on both sides to different values
};

// `mine` and `other` as they are now, `mine_base` and `other_base` as they
// were at the last sync. A field changed on one side takes that side's
// value; a field changed on both sides to different values keeps mine. With
// no last sync, blank cards are the bases: a field filled on one side only
// takes that side's value. The merged card keeps mine's RecNo.
FieldMerge MergeFields(const CardRecord& mine_base, const CardRecord& mine, const CardRecord& other_base,
                       const CardRecord& other);

// True when the field holds the same value on both cards.
bool SameField(const CardRecord& a, const CardRecord& b, int field);

}  // namespace orvan::transfers
