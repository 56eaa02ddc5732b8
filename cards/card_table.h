#pragma once
// Cards: the in-memory table of cards, slots 1 to CardCount + 100 (there is
// no slot 0). Slots 1..CardCount hold the cards in use, in display order.
#include <cstdint>
#include <vector>

#include "cards/card_record.h"

namespace orvan {

// The table is one block that may not exceed 65,536 bytes: a file of up to
// 126 cards loads (226 slots), one of 127 or more does not.
constexpr size_t kTableLimitBytes = 65536;
constexpr int kSpareSlots = 100;
// The most cards a card file may hold and still load: 126.
constexpr int kMaxLoadableCards = static_cast<int>(kTableLimitBytes / kRecordSize) - kSpareSlots;

class CardTable {
 public:
  CardTable() = default;
  int Slots() const { return static_cast<int>(slots_.size()); }
  CardRecord& operator()(int slot) { return slots_.at(static_cast<size_t>(slot - 1)); }
  const CardRecord& operator()(int slot) const { return slots_.at(static_cast<size_t>(slot - 1)); }

 private:
  friend CardTable AllocateCards(int card_count);
  std::vector<CardRecord> slots_;
};

// Creates Cards with slots 1 to card_count + 100, all bytes zero. Throws
// IoError 7 (out of memory) when the block would pass 65,536 bytes.
CardTable AllocateCards(int card_count);

}  // namespace orvan
