#pragma once
// E, A and D: edit the card on screen, add a card, delete the card on screen.
#include <cstdint>

#include "cards/card_deck.h"
#include "cards/card_file.h"
#include "files/files.h"
#include "terminal/console.h"
#include "trap/error_trap.h"
#include "ui/field_editor.h"

namespace orvan {

// What the card commands work on.
struct CardCommandTools {
  Console& con;
  CardDeck& deck;
  CardFile& file;
  const Folder& folder;  // FILE-NUM.DAT
  ErrorTrap& trap;
  FieldEditor& editor;
};

void EditCommand(const CardCommandTools& t);    // E
void AddCommand(const CardCommandTools& t);     // A
void DeleteCommand(const CardCommandTools& t);  // D

}  // namespace orvan
