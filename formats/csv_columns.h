#pragma once
// The columns of CSV files, one row each: the header name, how a cell goes
// into the card, and for the program's own layout how it comes out of it.
// A name may stand for a numbered group of columns: "Phone # - Value" is
// "Phone 1 - Value", "Phone 2 - Value" and so on.
#include <array>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_record.h"
#include "formats/card_builder.h"

namespace orvan::formats {

// The parts of an address that come in columns of their own.
enum AddressColumn { kStreet, kStreet2, kStreet3, kExtended, kCity, kRegion, kZip, kFormatted, kAddressColumns };
// The parts of a date of birth in columns of their own.
enum DateColumn { kYearColumn, kMonthColumn, kDayColumn };

// A place for an address or number whose kind another column of its group
// gives ("Address 1 - Type: Work").
inline constexpr int kByType = -1;

class CsvRowIn;

struct CsvCell {
  std::string_view text;
  const std::string& header;  // the column as the file names it
  int group;                  // the number of a numbered column, else 0
};

struct CsvColumn {
  const char* name;
  void (*read)(CsvRowIn& in, const CsvColumn& column, const CsvCell& cell);
  int field = -1;  // FieldIndex, for a column of one field
  int kind = 0;    // by reader: a PhoneKind, a Place (or kByType), a DateColumn
  int part = 0;    // an AddressColumn
  // The cell of a card, UTF-8 and not yet quoted (a text a spreadsheet
  // would run as a formula behind a '); `notes` receives what does not
  // come back exactly. Only the program's own layout writes.
  std::string (*write)(const CardRecord& card, const CsvColumn& column, std::vector<std::string>& notes) = nullptr;
};

// One CSV row on its way into a card: what comes in one column goes in at
// once; numbers, addresses and dates whose parts come in several columns
// wait for the end of the row.
class CsvRowIn : public CardBuilder {
 public:
  // Values that mean nothing in a column with no place on the card
  // (Outlook's "Normal" priority, its 0/0/00 anniversary).
  std::span<const char* const> blanks;

  struct AddressParts {
    int place = kByType;  // a Place, or kByType
    std::string type;     // the group's type column
    std::array<AddressPart, kAddressColumns> parts;
  };
  struct PhoneGroup {
    std::string type;
    std::string value;
    std::string what;
  };
  // Keyed by place or by group number, in the order first seen.
  std::vector<std::pair<int, AddressParts>> addresses;
  std::map<int, PhoneGroup> phones;
  std::array<std::string, 3> date_parts;  // year, month, day columns
  std::string date_what;
  std::string whole_name, whole_name_what;
  // The first organisation column with a value: the firm's name, which
  // names a row with no person's name.
  std::string firm, firm_what;

  bool IsBlank(std::string_view value) const;
  AddressParts& AddressOf(int key);
  // Places the parts gathered, then the numbers and addresses.
  void FinishRow();
};

// The readers of the column kinds, for the layout tables.
namespace csv {
void Text(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);
void MiddleName(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);
void WholeName(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);
void Organization(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);  // a firm's name
void Phone(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);          // kind: PhoneKind
void PhoneType(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);      // of a group
void PhoneValue(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);     // of a group
void AddressField(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);   // kind: Place or kByType
void AddressType(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);    // of a group
void BirthDate(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);      // a whole date
void BirthDatePart(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);  // kind: DateColumn
void Categories(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);     // ; or , between them
void GoogleLabels(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);   // " ::: " between them
void NoPlace(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);        // reported when it holds a value
void Silent(CsvRowIn& in, const CsvColumn& c, const CsvCell& cell);         // what others say again
}  // namespace csv

// The program's own layout: every field, in field order, by its name.
std::span<const CsvColumn> OwnCsvColumns();

// The header row and the row of one card, in the program's own layout.
std::string CsvHeader();
std::string CardToCsv(const CardRecord& card, std::vector<std::string>& notes);
// A cell, quoted when it has to be.
std::string CsvField(std::string_view utf8);

// A spreadsheet runs a cell that begins with = + - @, a tab or a carriage
// return as a formula: the program's own layout writes such a value behind
// a ' (GuardCell) and reads it back without it (UnguardCell).
std::string GuardCell(std::string_view value);
std::string_view UnguardCell(std::string_view cell);

}  // namespace orvan::formats
