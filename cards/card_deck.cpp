#include "cards/card_deck.h"

#include <algorithm>
#include <utility>

namespace orvan {

CardDeck::CardDeck(CardTable cards, int card_count)
    : cards_(std::move(cards)), card_count_(static_cast<int16_t>(card_count)) {}

bool CardDeck::Full() const {
  // The table does not grow during a run; and a file of more cards than a
  // start can load would lock the user out of every card.
  return card_count_ >= cards_.Slots() || card_count_ >= kMaxLoadableCards;
}

// Until a card is deleted the slot's own number is free. After a deletion a
// card that moved down may carry it, so the new card goes past the end of
// the file and past every record number in use.
int16_t CardDeck::NewRecordNumber(int slot, int64_t records_in_file) const {
  if (!card_deleted_) return static_cast<int16_t>(slot);
  int64_t last = records_in_file;
  for (int i = 1; i <= card_count_; ++i) last = std::max<int64_t>(last, cards_(i).RecNo());
  return static_cast<int16_t>(std::min<int64_t>(last + 1, 32767));
}

int CardDeck::Add(int64_t records_in_file) {
  const int slot = card_count_ + 1;
  CardRecord card = CardRecord::Blank();
  card.SetRecNo(NewRecordNumber(slot, records_in_file));
  current_ = static_cast<int16_t>(slot);
  card_count_ = current_;
  cards_(slot) = card;
  return slot;
}

void CardDeck::TakeBackAdd(int16_t current) {
  card_count_ = static_cast<int16_t>(card_count_ - 1);
  current_ = current;
}

void CardDeck::DeleteCurrent() {
  for (int i = current_; i < card_count_; ++i) std::swap(cards_(i), cards_(i + 1));
  card_count_ = static_cast<int16_t>(card_count_ - 1);
  card_deleted_ = true;
}

int16_t BringIntoRange(int current, int card_count) {
  if (current < 1) current += card_count;
  if (current > card_count) current -= card_count;
  if (current <= 0) current = 1;
  // Moves the three steps leave out of range (PgUp with fewer than ten
  // cards, Down or PgUp with none) end on the last card, the end the move
  // was heading for; with no cards that is slot 1.
  if (current > card_count) current = card_count > 0 ? card_count : 1;
  return static_cast<int16_t>(current);
}

}  // namespace orvan
