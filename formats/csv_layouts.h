#pragma once
// The CSV layouts the import knows, one row each: the program's own, and
// the exports of Google Contacts (its older and its current format),
// Outlook (desktop and web) and Thunderbird, each with its columns by their
// exact names. A file's layout is the one that knows most of its header.
#include <span>
#include <string>
#include <vector>

#include "formats/card_builder.h"
#include "formats/csv_columns.h"

namespace orvan::formats {

struct CsvLayoutRow {
  const char* name;  // as the report names it
  std::span<const CsvColumn> columns;
  // The numbered groups it shares with another layout.
  std::span<const CsvColumn> groups = {};
  // The program's own layout: numbers as the card held them.
  bool own = false;
  // Values that mean nothing in its columns with no place on the card.
  std::span<const char* const> blanks = {};
};

std::span<const CsvLayoutRow> CsvLayouts();

// The columns of a CSV file, from its header row.
class CsvLayout {
 public:
  explicit CsvLayout(const std::vector<std::string>& header);
  ImportedCard RowToCard(const std::vector<std::string>& row) const;

  // The layout of the file; null when the header names no column of any.
  const CsvLayoutRow* layout() const { return layout_; }
  // Header problems: repeated column names.
  const std::vector<std::string>& notes() const { return notes_; }
  // The header's names that are no column of the layout.
  const std::vector<std::string>& unknown() const { return unknown_; }

 private:
  struct Bound {
    const CsvColumn* column = nullptr;  // null: not read
    int group = 0;
  };
  const CsvLayoutRow* layout_ = nullptr;
  std::vector<std::string> header_;
  std::vector<Bound> bound_;
  std::vector<std::string> notes_;
  std::vector<std::string> unknown_;
};

}  // namespace orvan::formats
