/*
 * Sizes the card table and refuses a count whose slots would not fit its limit.
 */
#include "cards/card_table.h"

#include <new>

#include "files/io_error.h"

namespace orvan {

CardTable AllocateCards(int card_count) {
  size_t slots = static_cast<size_t>(card_count) + kSpareSlots;
  // 126 cards take 226 * 289 = 65,314 bytes; -1 would pass as 99 slots without its own test.
  if (card_count < 0 || slots * kRecordSize > kTableLimitBytes)
    throw IoError(err::kOutOfMemory, "DBASE-01.REC: load: more cards than the card table takes");
  CardTable table;
  try {
    table.slots_.resize(slots);
  } catch (const std::bad_alloc&) {
    throw IoError(err::kOutOfMemory, "DBASE-01.REC: load: out of memory for the card table");
  }
  return table;
}

}  // namespace orvan
