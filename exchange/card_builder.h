#pragma once
// A card made from the values of a vCard or a CSV row, with an account of
// everything that did not go in as it was.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_record.h"

namespace orvan::exchange {

struct ImportedCard {
  CardRecord card;
  std::string name;                // as the input names the card, UTF-8
  std::vector<std::string> notes;  // "PROPERTY: what happened; kept ..."
  std::string uid;                 // a vCard's UID as written, "" without one
};

// A value as a report line shows it: quoted, at most 60 characters (the
// report shows the control characters in it).
std::string Shown(std::string_view utf8);

// Parses the date fields' integers as CSV and X-ORVAN-DOB hold them.
bool ParseInt16(std::string_view text, int16_t& out);

class CardBuilder {
 public:
  ImportedCard out;

  CardBuilder() { out.card = CardRecord::Blank(); }

  void Note(const std::string& what, const std::string& text) { out.notes.push_back(what + ": " + text); }
  // Stores UTF-8 text in a field and says what did not fit.
  void Put(int field, std::string_view utf8, const std::string& what);
  // The same for a phone number; a North American number too long as
  // written goes in as NNN-NNN-NNNN.
  void PutPhone(int field, std::string_view utf8, const std::string& what);
};

}  // namespace orvan::exchange
