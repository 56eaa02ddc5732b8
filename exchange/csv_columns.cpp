/*
 * Turns CSV rows into cards and cards into CSV rows through one table that gives each card field a
 * header name and a pair of functions for its cells. On the way in, CsvLayout matches the header
 * against the table once, and RowToCard follows that match for each row. On the way out, CsvHeader
 * and CardToCsv walk the same table, so names and cells stay in step. The formula guard is put on
 * before the CSV quoting.
 */
#include "exchange/csv_columns.h"

#include <array>

#include "exchange/card_export.h"
#include "exchange/text_convert.h"
#include "text/text_format.h"

namespace orvan::exchange {
namespace {

// A spreadsheet takes a cell that begins with = + - @, a tab or a carriage
// return for a formula and runs it. Such a cell goes out behind a ', the
// usual guard, which spreadsheets keep as text and do not show, and comes
// in without it. A value whose leading 's are followed by one of these
// characters gets one ' more, so that every value comes back as it was.
bool WouldRun(std::string_view cell) {
  const size_t i = cell.find_first_not_of('\'');
  return i != std::string_view::npos && std::string_view("=+-@\t\r").find(cell[i]) != std::string_view::npos;
}

// =1 goes out as '=1 and '=1 as ''=1, while 'tis stays as it is, since its first character after
// the ' starts no formula.
std::string GuardCell(std::string_view value) {
  return WouldRun(value) ? "'" + std::string(value) : std::string(value);
}

std::string_view UnguardCell(std::string_view cell) {
  // Takes off one ' only, and only where GuardCell could have put it: ''=1 comes back as '=1, and
  // 'tis keeps its own.
  return !cell.empty() && cell.front() == '\'' && WouldRun(cell) ? cell.substr(1) : cell;
}

void ReadText(CardBuilder& in, const CsvColumn& column, std::string_view cell) {
  in.Put(column.field, cell, column.name);
}

void ReadNumber(CardBuilder& in, const CsvColumn& column, std::string_view cell) {
  int16_t v = 0;
  if (!ParseInt16(cell, v)) in.Note(column.name, "not a whole number from -32768 to 32767, kept 0: " + Shown(cell));
  // Set even after a bad cell, so one unreadable number costs a note and not the row.
  in.out.card.SetDate(column.field, v);
}

std::string WriteText(const CardRecord& card, const CsvColumn& column, std::vector<std::string>& notes) {
  NoteField(card, column.field, notes);
  return GuardCell(FieldUtf8(card, column.field));
}

std::string WriteNumber(const CardRecord& card, const CsvColumn& column, std::vector<std::string>&) {
  return std::to_string(card.Date(column.field));
}

// Header names compare without case, blanks, '_' and '-'.
std::string HeaderKey(std::string_view s) {
  std::string k;
  for (char c : s)
    if (c != ' ' && c != '_' && c != '-') k.push_back(c);
  return LowerAZ(k);
}

}  // namespace

std::span<const CsvColumn> OwnCsvColumns() {
  // Built once and kept for the life of the program: CsvLayout holds pointers into it, and
  // CardToCsv compares addresses between calls.
  static const std::array<CsvColumn, kFieldCount> columns = [] {
    std::array<CsvColumn, kFieldCount> c{};
    for (int f = 0; f < kFieldCount; ++f) {
      const bool number = LayoutOf(f).is_integer;
      c[static_cast<size_t>(f)] = {FieldName(f), f, number ? ReadNumber : ReadText, number ? WriteNumber : WriteText};
    }
    return c;
  }();
  return columns;
}

// Keeps pointers into `columns`, so that table must outlive the layout. column_ gets one entry per
// header cell, null for an unknown or repeated name, which keeps its indexes equal to those of a
// row's cells.
CsvLayout::CsvLayout(const std::vector<std::string>& header, std::span<const CsvColumn> columns) : header_(header) {
  std::vector<bool> seen(columns.size(), false);
  for (size_t i = 0; i < header.size(); ++i) {
    std::string h = header[i];
    if (i == 0 && h.rfind("\xEF\xBB\xBF", 0) == 0) h.erase(0, 3), header_[0] = h;
    const CsvColumn* found = nullptr;
    for (const CsvColumn& c : columns)
      if (HeaderKey(h) == HeaderKey(c.name)) found = &c;
    const size_t n = found ? static_cast<size_t>(found - columns.data()) : 0;
    if (found && seen[n]) {
      notes_.push_back("column " + Shown(h) + " appears twice; the second is not read");
      found = nullptr;
    } else if (found) {
      seen[n] = true;
      ++known_;
    } else {
      notes_.push_back("column " + Shown(h) + " has no place on the card; its values are not kept");
    }
    column_.push_back(found);
  }
}

ImportedCard CsvLayout::RowToCard(const std::vector<std::string>& row) const {
  CardBuilder b;
  for (size_t i = 0; i < row.size(); ++i) {
    // A row may be longer than the header; its extra cells have no column and are named by number,
    // counted from 1. A shorter row simply leaves the remaining fields unread.
    const CsvColumn* c = i < column_.size() ? column_[i] : nullptr;
    if (c) {
      c->read(b, *c, UnguardCell(row[i]));
    } else if (!TrimSpace(row[i]).empty()) {
      const std::string col = i < header_.size() ? "column " + Shown(header_[i]) : "column " + std::to_string(i + 1);
      b.Note(col, "no place on the card, not kept: " + Shown(row[i]));
    }
  }
  b.out.name = CardName(b.out.card);
  return b.out;
}

std::string CsvField(std::string_view s) {
  // Most cells go out bare. A comma, quote, line break or leading blank brings quotes, and inner
  // quotes are doubled: a"b becomes "a""b".
  if (s.find_first_of(",\"\r\n") == std::string_view::npos && (s.empty() || s.front() != ' ')) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string CsvHeader() {
  std::string out;
  for (const CsvColumn& c : OwnCsvColumns()) {
    if (!out.empty()) out.push_back(',');
    out += c.name;
  }
  return out + "\r\n";
}

std::string CardToCsv(const CardRecord& card, std::vector<std::string>& notes) {
  std::string out;
  for (const CsvColumn& c : OwnCsvColumns()) {
    // Tells the first column by its address, not by an empty `out`: when the first cell is empty,
    // `out` still is at the second column, and the comma between them would be lost.
    if (&c != OwnCsvColumns().data()) out.push_back(',');
    out += CsvField(c.write(card, c, notes));
  }
  return out + "\r\n";
}

}  // namespace orvan::exchange
