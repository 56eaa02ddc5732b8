#pragma once
// The card deck: the cards in use in their display order, the card on
// screen, and the rules that change them (add, delete, the browse moves).
// It does no input or output: the card file and the screen are the
// callers' business.
#include <cstdint>

#include "cards/card_table.h"

namespace orvan {

// The range steps applied after every key of the browse loop: a move past
// either end wraps round; with no cards the current card is slot 1.
int16_t BringIntoRange(int current, int card_count);

class CardDeck {
 public:
  CardDeck() = default;
  // The table as loaded, with its first card_count slots in use.
  CardDeck(CardTable cards, int card_count);

  CardTable& Cards() { return cards_; }
  const CardTable& Cards() const { return cards_; }
  CardRecord& Card(int slot) { return cards_(slot); }
  const CardRecord& Card(int slot) const { return cards_(slot); }
  int16_t CardCount() const { return card_count_; }
  int16_t CurrentCard() const { return current_; }
  CardRecord& Current() { return cards_(current_); }
  const CardRecord& Current() const { return cards_(current_); }
  void SetCurrentCard(int16_t slot) { current_ = slot; }
  // Set by the first deletion of the run.
  bool CardDeleted() const { return card_deleted_; }

  // No card can be added: the table has no free slot, or the file would
  // then hold more cards than the program can load.
  bool Full() const;
  // Puts a blank card into slot CardCount + 1 with its record number and
  // makes it the current card; returns the slot. records_in_file is the
  // number of records in the card file now. Call only when !Full().
  int Add(int64_t records_in_file);
  // Takes back the card Add just put in, as if it had never come: the count
  // is one less and `current` is the current card again.
  void TakeBackAdd(int16_t current);
  // Takes the current card out: the cards behind it move down one slot in
  // order and the deleted card is parked just past the cards in use.
  // Call only with CardCount() > 0.
  void DeleteCurrent();

  // The browse moves; each ends with the current card brought into range.
  void MoveBy(int step) { MoveTo(current_ + step); }
  void MoveToFirst() { MoveTo(1); }
  void MoveToLast() { MoveTo(card_count_); }
  void MoveTo(int slot) { current_ = orvan::BringIntoRange(slot, card_count_); }
  void BringIntoRange() { current_ = orvan::BringIntoRange(current_, card_count_); }

 private:
  int16_t NewRecordNumber(int slot, int64_t records_in_file) const;

  CardTable cards_;
  int16_t card_count_ = 0;
  int16_t current_ = 1;
  bool card_deleted_ = false;
};

}  // namespace orvan
