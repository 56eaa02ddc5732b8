#pragma once
// Cards in: a vCard or a CSV row made into a card, with an account of
// everything that did not go in as it was.
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "exchange/vcard_reader.h"

namespace orvan::exchange {

struct ImportedCard {
  CardRecord card;
  std::string name;                // as the input names the card, UTF-8
  std::vector<std::string> notes;  // "PROPERTY: what happened; kept ..."
  std::string uid;                 // the vCard's UID as written, "" without one
};

ImportedCard VcardToCard(const VcardEntry& entry);

// The columns of a CSV file, from its header row.
class CsvLayout {
 public:
  explicit CsvLayout(const std::vector<std::string>& header);
  ImportedCard RowToCard(const std::vector<std::string>& row) const;
  // Header problems: unknown and repeated column names.
  const std::vector<std::string>& notes() const { return notes_; }
  bool knows_any() const { return known_ > 0; }

 private:
  std::vector<std::string> header_;
  std::vector<int> field_;  // per column: FieldIndex, or -1
  std::vector<std::string> notes_;
  int known_ = 0;
};

// Parses the date fields' integers as CSV and X-ORVAN-DOB hold them.
bool ParseInt16(std::string_view text, int16_t& out);

}  // namespace orvan::exchange
