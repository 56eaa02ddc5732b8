#pragma once
// The columns of a CSV file, one row each: the header name, the card field
// the column holds, and how a cell goes into the card and comes out of it.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_record.h"
#include "exchange/card_builder.h"

namespace orvan::exchange {

struct CsvColumn {
  const char* name;
  int field;  // FieldIndex
  void (*read)(CardBuilder& in, const CsvColumn& column, std::string_view cell);
  // The cell of a card, UTF-8 and not yet quoted (a text a spreadsheet
  // would run as a formula behind a '); `notes` receives what does not
  // come back exactly.
  std::string (*write)(const CardRecord& card, const CsvColumn& column, std::vector<std::string>& notes);
};

// The program's own layout: every field, in field order, by its name.
std::span<const CsvColumn> OwnCsvColumns();

// The columns of a CSV file, from its header row.
class CsvLayout {
 public:
  explicit CsvLayout(const std::vector<std::string>& header, std::span<const CsvColumn> columns = OwnCsvColumns());
  // The cells of a row into a card, each without the ' that guards a
  // formula.
  ImportedCard RowToCard(const std::vector<std::string>& row) const;
  // Header problems: unknown and repeated column names.
  const std::vector<std::string>& notes() const { return notes_; }
  bool knows_any() const { return known_ > 0; }

 private:
  std::vector<std::string> header_;
  std::vector<const CsvColumn*> column_;  // per column of the file, or null
  std::vector<std::string> notes_;
  int known_ = 0;
};

// The header row and the row of one card, in the program's own layout.
std::string CsvHeader();
std::string CardToCsv(const CardRecord& card, std::vector<std::string>& notes);
// A cell, quoted when it has to be.
std::string CsvField(std::string_view utf8);

}  // namespace orvan::exchange
