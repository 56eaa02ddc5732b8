/*
 * Starts from a copy of mine and overwrites just the fields that the other side alone changed.
 */
#include "transfers/field_merge.h"

namespace orvan::transfers {

bool SameField(const CardRecord& a, const CardRecord& b, int field) {
  return LayoutOf(field).is_integer ? a.Date(field) == b.Date(field) : a.Text(field) == b.Text(field);
}

FieldMerge MergeFields(const CardRecord& mine_base, const CardRecord& mine, const CardRecord& other_base,
                       const CardRecord& other) {
  FieldMerge m{mine, 0, 0};
  for (int f = 0; f < kFieldCount; ++f) {
    // The same edit made on both sides stops here too, so it sets no bit.
    if (SameField(other, other_base, f) || SameField(mine, other, f)) continue;
    if (!SameField(mine, mine_base, f)) {
      // Bit f stands for field f, so kFieldCount must not exceed 32.
      m.conflicts |= 1u << f;
      continue;
    }
    m.from_other |= 1u << f;
    if (LayoutOf(f).is_integer)
      m.card.SetDate(f, other.Date(f));
    else
      m.card.SetText(f, other.Text(f));
  }
  return m;
}

}  // namespace orvan::transfers
