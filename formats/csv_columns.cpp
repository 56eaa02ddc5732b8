#include "formats/csv_columns.h"

#include <algorithm>

#include "formats/card_export.h"
#include "formats/text_convert.h"
#include "text/text_format.h"

namespace orvan::formats {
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

}  // namespace

std::string GuardCell(std::string_view value) {
  return WouldRun(value) ? "'" + std::string(value) : std::string(value);
}

std::string_view UnguardCell(std::string_view cell) {
  return !cell.empty() && cell.front() == '\'' && WouldRun(cell) ? cell.substr(1) : cell;
}

namespace {

// Numbered groups have keys of their own, past the places.
constexpr int kGroupKeys = 1000;

// Google writes several values of one column with " ::: " between them.
std::vector<std::string> SplitValues(std::string_view cell, std::string_view sep) {
  std::vector<std::string> out;
  size_t a = 0;
  for (;;) {
    size_t b = cell.find(sep, a);
    std::string_view v = TrimSpace(cell.substr(a, b == std::string_view::npos ? std::string_view::npos : b - a));
    if (!v.empty()) out.emplace_back(v);
    if (b == std::string_view::npos) break;
    a = b + sep.size();
  }
  return out;
}

// The first category is the look-up code; the others are lost.
void PutCategories(CsvRowIn& in, const std::vector<std::string>& names, const std::string& what) {
  if (names.empty()) return;
  in.PutCategory(names[0], what);
  for (size_t i = 1; i < names.size(); ++i) in.OtherCategory(names[i]);
  std::string rest;
  for (size_t i = 1; i < names.size(); ++i) rest += (i > 1 ? ", " : "") + names[i];
  if (!rest.empty()) in.Note(what, Shown(rest) + " not kept (only the first category is the look-up code)");
}

Place PlaceOfType(std::string_view type) {
  std::string_view t = TrimSpace(type);
  if (t.rfind("* ", 0) == 0) t.remove_prefix(2);  // Google's mark of the first one
  return EqualNoCase(t, "home") ? Place::kHome : EqualNoCase(t, "work") ? Place::kWork : Place::kOther;
}

// ---- The program's own layout.

void ReadOwnNumber(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell) {
  int16_t v = 0;
  if (!ParseInt16(cell.text, v))
    in.Note(cell.header, Shown(cell.text) + " kept as 0 (not a whole number from -32768 to 32767)");
  in.out.card.SetDate(c.field, v);
}

// The card's own number as it held it, blanks and all.
void ReadOwnPhone(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell) {
  in.AddPhone(static_cast<PhoneKind>(c.kind), cell.text, cell.header);
}

void ReadOwnCode(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) { in.PutCategory(cell.text, cell.header); }

std::string WriteText(const CardRecord& card, const CsvColumn& column, std::vector<std::string>& notes) {
  NoteField(card, column.field, notes);
  return GuardCell(FieldUtf8(card, column.field));
}

std::string WriteNumber(const CardRecord& card, const CsvColumn& column, std::vector<std::string>&) {
  return std::to_string(card.Date(column.field));
}

}  // namespace

namespace csv {

void Text(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell) { in.Put(c.field, cell.text, cell.header); }

void MiddleName(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) { in.PutMiddleName(cell.text, cell.header); }

void WholeName(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) {
  in.whole_name = std::string(cell.text);
  in.whole_name_what = cell.header;
}

// A second firm (Google's "Organization 2 - Name") has no place on the card.
void Organization(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) {
  if (TrimSpace(cell.text).empty()) return;
  if (!in.firm_what.empty()) {
    in.Unplaced(cell.header);
    return;
  }
  in.firm = std::string(TrimSpace(cell.text));
  in.firm_what = cell.header;
}

void Phone(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell) {
  for (const std::string& v : SplitValues(cell.text, ":::"))
    in.AddPhone(static_cast<PhoneKind>(c.kind), v, cell.header);
}

void PhoneType(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) { in.phones[cell.group].type = cell.text; }

void PhoneValue(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) {
  CsvRowIn::PhoneGroup& g = in.phones[cell.group];
  g.value = cell.text;
  g.what = cell.header;
}

void AddressField(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell) {
  CsvRowIn::AddressParts& a = in.AddressOf(c.kind == kByType ? kGroupKeys + cell.group : c.kind);
  a.place = c.kind;
  a.parts[static_cast<size_t>(c.part)] = {std::string(cell.text), cell.header};
}

void AddressType(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) {
  in.AddressOf(kGroupKeys + cell.group).type = cell.text;
}

void BirthDate(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) {
  bool none = false;
  if (std::optional<formats::Birthday> b = ParseCsvDate(cell.text, none))
    in.PutBirthday(*b, cell.header);
  else if (!none)
    in.Note(cell.header, Shown(cell.text) + " not kept (not a date the card can hold)");
}

void BirthDatePart(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell) {
  in.date_parts[static_cast<size_t>(c.kind)] = std::string(TrimSpace(cell.text));
  if (in.date_what.empty()) in.date_what = cell.header;
}

void Categories(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) {
  std::string text(cell.text);
  std::replace(text.begin(), text.end(), ',', ';');
  PutCategories(in, SplitValues(text, ";"), cell.header);
}

void GoogleLabels(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) {
  // Labels of Google's own ("* myContacts", "* starred") say nothing of
  // the person.
  std::vector<std::string> names;
  for (std::string& v : SplitValues(cell.text, ":::"))
    if (v.rfind("* ", 0) != 0) names.push_back(std::move(v));
  PutCategories(in, names, cell.header);
}

void NoPlace(CsvRowIn& in, const CsvColumn&, const CsvCell& cell) {
  if (!TrimSpace(cell.text).empty() && !in.IsBlank(cell.text)) in.Unplaced(cell.header);
}

void Silent(CsvRowIn&, const CsvColumn&, const CsvCell&) {}

}  // namespace csv

bool CsvRowIn::IsBlank(std::string_view value) const {
  std::string_view v = TrimSpace(value);
  return std::any_of(blanks.begin(), blanks.end(), [&](const char* b) { return v == b; });
}

CsvRowIn::AddressParts& CsvRowIn::AddressOf(int key) {
  for (auto& [k, a] : addresses)
    if (k == key) return a;
  return addresses.emplace_back(key, AddressParts{}).second;
}

void CsvRowIn::FinishRow() {
  if (std::any_of(date_parts.begin(), date_parts.end(), [](const std::string& s) { return !s.empty(); })) {
    int16_t y = 0, m = 0, d = 0;
    if (ParseInt16(date_parts[kYearColumn], y) && ParseInt16(date_parts[kMonthColumn], m) &&
        ParseInt16(date_parts[kDayColumn], d) && m >= 0 && m <= 12 && d >= 0 && d <= 31 && y >= 0)
      PutBirthday({y, m, d, !date_parts[kYearColumn].empty()}, date_what);
    else
      Note(date_what, Shown(date_parts[kYearColumn] + "-" + date_parts[kMonthColumn] + "-" + date_parts[kDayColumn]) +
                          " not kept (not a date the card can hold)");
  }
  // A firm's row names the card as a vCard without N is named.
  if (!NameWithoutPerson(whole_name, whole_name_what, firm, firm_what, "no column gives a person's name") &&
      !firm_what.empty())
    Unplaced(firm_what);
  for (auto& [key, a] : addresses) {
    auto& p = a.parts;
    // Street lines and an extended address (an apartment) make one street.
    AddressPart street;
    for (int line : {kStreet, kStreet2, kStreet3, kExtended}) {
      const AddressPart& part = p[static_cast<size_t>(line)];
      if (TrimSpace(part.value).empty()) continue;
      street.value += (street.value.empty() ? "" : ", ") + std::string(TrimSpace(part.value));
      if (street.what.empty()) street.what = part.what;
    }
    // The formatted address only where the parts say nothing.
    if (street.value.empty() && TrimSpace(p[kCity].value).empty() && TrimSpace(p[kRegion].value).empty() &&
        TrimSpace(p[kZip].value).empty())
      street = p[kFormatted];
    std::string what = street.what;
    for (const AddressPart& part : p)
      if (what.empty()) what = part.what;
    const Place place = a.place == kByType ? PlaceOfType(a.type) : static_cast<Place>(a.place);
    AddAddress({place, what, street, p[kCity], p[kRegion], p[kZip]});
  }
  for (const auto& [n, g] : phones)
    for (const std::string& v : SplitValues(g.value, ":::")) AddPhone(PhoneKindOfLabel(g.type), v, g.what);
  Finish();
}

std::span<const CsvColumn> OwnCsvColumns() {
  static const std::array<CsvColumn, kFieldCount> columns = [] {
    std::array<CsvColumn, kFieldCount> c{};
    for (int f = 0; f < kFieldCount; ++f) {
      CsvColumn& col = c[static_cast<size_t>(f)];
      col = {FieldName(f), csv::Text, f, 0, 0, WriteText};
      if (LayoutOf(f).is_integer) col.read = ReadOwnNumber, col.write = WriteNumber;
      if (f == kHomePhone || f == kWorkPhone) {
        col.read = ReadOwnPhone;
        col.kind = static_cast<int>(f == kHomePhone ? PhoneKind::kHome : PhoneKind::kWork);
      }
      if (f == kCode) col.read = ReadOwnCode;
    }
    return c;
  }();
  return columns;
}

std::string CsvField(std::string_view s) {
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
    if (&c != OwnCsvColumns().data()) out.push_back(',');
    out += CsvField(c.write(card, c, notes));
  }
  return out + "\r\n";
}

}  // namespace orvan::formats
