/*
 * Reads and writes the text fields of a packed record through one table of offsets and widths,
 * which the dates in CardRecord also go through.
 */
#include "cards/card_record.h"

#include <cstring>

namespace orvan {

namespace {
// Rows follow FieldIndex and leave no gaps: 2 + 12 = 14 starts the second, and 236 + 53 = 289 ends
// the record.
constexpr FieldLayout kLayout[kFieldCount] = {
    {2, 12, false},   {14, 12, false},  {26, 16, false}, {42, 14, false},  {56, 1, false},  {57, 2, true},
    {59, 2, true},    {61, 2, true},    {63, 53, false}, {116, 24, false}, {140, 2, false}, {142, 5, false},
    {147, 53, false}, {200, 24, false}, {224, 2, false}, {226, 5, false},  {231, 5, false}, {236, 53, false},
};
}  // namespace

const FieldLayout& LayoutOf(int field) { return kLayout[field]; }

std::string_view CardRecord::Text(int field) const {
  const FieldLayout& f = kLayout[field];
  return std::string_view(reinterpret_cast<const char*>(bytes.data()) + f.offset, static_cast<size_t>(f.width));
}

void CardRecord::SetText(int field, std::string_view value) {
  const FieldLayout& f = kLayout[field];
  size_t n = std::min(value.size(), static_cast<size_t>(f.width));
  // Blanks first, so a shorter value leaves no tail of the old one.
  std::memset(bytes.data() + f.offset, ' ', static_cast<size_t>(f.width));
  std::memcpy(bytes.data() + f.offset, value.data(), n);
}

CardRecord CardRecord::Blank() {
  CardRecord r;
  // The dates are skipped and stay 0; blanks there would read as 0x2020, 8224.
  for (int f = 0; f < kFieldCount; ++f)
    if (!kLayout[f].is_integer) r.SetText(f, "");
  return r;
}

}  // namespace orvan
