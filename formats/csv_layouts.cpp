/*
 * Maps the column names of known CSV exports to the functions that read their cells, and picks one
 * set of names for a file by its header. The CsvLayout constructor counts how many header names
 * each layout knows, keeps the best one and binds every header position to a column and a group
 * number. RowToCard then goes through a row by position, passes each cell to its bound reader on
 * one shared CsvRowIn, and calls FinishRow for the parts that had to wait. Both rely on Find, so
 * the exact spelling in the tables decides what is read.
 */
#include "formats/csv_layouts.h"

#include <algorithm>

#include "text/text_format.h"

namespace orvan::formats {
namespace {

// Places as plain ints, because CsvColumn::kind is one int that means a PhoneKind, a Place or a
// DateColumn depending on the reader beside it.
constexpr int kAtHome = static_cast<int>(Place::kHome);
constexpr int kAtWork = static_cast<int>(Place::kWork);
constexpr int kElsewhere = static_cast<int>(Place::kOther);

// The rows of the tables, by what a column holds.
constexpr CsvColumn Field(const char* name, int field) { return {name, csv::Text, field}; }
// For columns tied to no single field: field stays -1, and kind has to be of the sort the given
// reader expects, such as kMonthColumn for BirthDatePart. Readers that need no kind get 0.
constexpr CsvColumn Of(const char* name, void (*read)(CsvRowIn&, const CsvColumn&, const CsvCell&), int kind = 0) {
  return {name, read, -1, kind};
}
constexpr CsvColumn Tel(const char* name, PhoneKind kind) { return {name, csv::Phone, -1, static_cast<int>(kind)}; }
// The place goes into kind and the piece of the address into part, so one reader serves Business
// City and Home City. With kByType the place has to come from the type column of the same group.
constexpr CsvColumn Adr(const char* name, int place, AddressColumn part) {
  return {name, csv::AddressField, -1, place, part};
}
// A column without a place on the card is still worth a row: its name counts when the layout is
// chosen, and it stays out of unknown().
constexpr CsvColumn No(const char* name) { return {name, csv::NoPlace}; }
constexpr CsvColumn Quiet(const char* name) { return {name, csv::Silent}; }

// The numbered groups of both Google formats; the older one names a
// group's kind "Type", the current one "Label".
constexpr CsvColumn kGoogleGroups[] = {
    Quiet("E-mail # - Type"),
    Quiet("E-mail # - Label"),
    No("E-mail # - Value"),
    Quiet("IM # - Type"),
    Quiet("IM # - Label"),
    Quiet("IM # - Service"),
    No("IM # - Value"),
    Of("Phone # - Type", csv::PhoneType),
    Of("Phone # - Label", csv::PhoneType),
    Of("Phone # - Value", csv::PhoneValue),
    Of("Address # - Type", csv::AddressType),
    Of("Address # - Label", csv::AddressType),
    Adr("Address # - Formatted", kByType, kFormatted),
    Adr("Address # - Street", kByType, kStreet),
    Adr("Address # - Extended Address", kByType, kExtended),
    Adr("Address # - City", kByType, kCity),
    Adr("Address # - Region", kByType, kRegion),
    Adr("Address # - Postal Code", kByType, kZip),
    No("Address # - PO Box"),
    No("Address # - Country"),
    Quiet("Organization # - Type"),
    Quiet("Organization # - Label"),
    Of("Organization # - Name", csv::Organization),
    No("Organization # - Yomi Name"),
    No("Organization # - Title"),
    No("Organization # - Department"),
    No("Organization # - Symbol"),
    No("Organization # - Location"),
    No("Organization # - Job Description"),
    Quiet("Relation # - Type"),
    Quiet("Relation # - Label"),
    No("Relation # - Value"),
    Quiet("External ID # - Type"),
    Quiet("External ID # - Label"),
    No("External ID # - Value"),
    Quiet("Website # - Type"),
    Quiet("Website # - Label"),
    No("Website # - Value"),
    Quiet("Event # - Type"),
    Quiet("Event # - Label"),
    No("Event # - Value"),
    Quiet("Custom Field # - Type"),
    Quiet("Custom Field # - Label"),
    No("Custom Field # - Value"),
};

// Google Contacts' "Google CSV" before 2020 (Name, Given Name, ...).
constexpr CsvColumn kGoogleOlder[] = {
    Of("Name", csv::WholeName),
    Field("Given Name", kFirstName),
    Of("Additional Name", csv::MiddleName),
    Field("Family Name", kLastName),
    No("Yomi Name"),
    No("Given Name Yomi"),
    No("Additional Name Yomi"),
    No("Family Name Yomi"),
    No("Name Prefix"),
    No("Name Suffix"),
    No("Initials"),
    No("Nickname"),
    No("Short Name"),
    No("Maiden Name"),
    Quiet("File As"),
    Of("Birthday", csv::BirthDate),
    No("Gender"),
    No("Location"),
    No("Billing Information"),
    No("Directory Server"),
    No("Mileage"),
    No("Occupation"),
    No("Hobby"),
    No("Sensitivity"),
    No("Priority"),
    No("Subject"),
    Field("Notes", kInformation),
    No("Language"),
    No("Photo"),
    Of("Group Membership", csv::GoogleLabels),
};

// Google Contacts' "Google CSV" of today (First Name, Middle Name, ...).
constexpr CsvColumn kGoogle[] = {
    Field("First Name", kFirstName),
    Of("Middle Name", csv::MiddleName),
    Field("Last Name", kLastName),
    No("Phonetic First Name"),
    No("Phonetic Middle Name"),
    No("Phonetic Last Name"),
    No("Name Prefix"),
    No("Name Suffix"),
    No("Nickname"),
    Quiet("File As"),
    Of("Organization Name", csv::Organization),
    No("Organization Title"),
    No("Organization Department"),
    Of("Birthday", csv::BirthDate),
    Field("Notes", kInformation),
    No("Photo"),
    Of("Labels", csv::GoogleLabels),
};

// Outlook's export, of the desktop program (older versions name the
// countries "... Country") and of Outlook on the web.
constexpr CsvColumn kOutlook[] = {
    No("Title"),
    Field("First Name", kFirstName),
    Of("Middle Name", csv::MiddleName),
    Field("Last Name", kLastName),
    No("Suffix"),
    No("Nickname"),
    No("Given Yomi"),
    No("Surname Yomi"),
    Of("Company", csv::Organization),
    No("Company Yomi"),
    No("Department"),
    No("Job Title"),
    No("Office Location"),
    Adr("Business Street", kAtWork, kStreet),
    Adr("Business Street 2", kAtWork, kStreet2),
    Adr("Business Street 3", kAtWork, kStreet3),
    Adr("Business City", kAtWork, kCity),
    Adr("Business State", kAtWork, kRegion),
    Adr("Business Postal Code", kAtWork, kZip),
    No("Business Country/Region"),
    No("Business Country"),
    No("Business Address PO Box"),
    Adr("Home Street", kAtHome, kStreet),
    Adr("Home Street 2", kAtHome, kStreet2),
    Adr("Home Street 3", kAtHome, kStreet3),
    Adr("Home City", kAtHome, kCity),
    Adr("Home State", kAtHome, kRegion),
    Adr("Home Postal Code", kAtHome, kZip),
    No("Home Country/Region"),
    No("Home Country"),
    No("Home Address PO Box"),
    Adr("Other Street", kElsewhere, kStreet),
    Adr("Other Street 2", kElsewhere, kStreet2),
    Adr("Other Street 3", kElsewhere, kStreet3),
    Adr("Other City", kElsewhere, kCity),
    Adr("Other State", kElsewhere, kRegion),
    Adr("Other Postal Code", kElsewhere, kZip),
    No("Other Country/Region"),
    No("Other Country"),
    No("Other Address PO Box"),
    Tel("Assistant's Phone", PhoneKind::kVoice),
    Tel("Business Fax", PhoneKind::kFax),
    Tel("Business Phone", PhoneKind::kWork),
    Tel("Business Phone 2", PhoneKind::kWork),
    Tel("Callback", PhoneKind::kVoice),
    Tel("Car Phone", PhoneKind::kVoice),
    Tel("Company Main Phone", PhoneKind::kWork),
    Tel("Home Fax", PhoneKind::kFax),
    Tel("Home Phone", PhoneKind::kHome),
    Tel("Home Phone 2", PhoneKind::kHome),
    Tel("ISDN", PhoneKind::kDevice),
    Tel("Mobile Phone", PhoneKind::kCell),
    Tel("Other Fax", PhoneKind::kFax),
    Tel("Other Phone", PhoneKind::kVoice),
    Tel("Pager", PhoneKind::kPager),
    Tel("Primary Phone", PhoneKind::kVoice),
    Tel("Radio Phone", PhoneKind::kVoice),
    Tel("TTY/TDD Phone", PhoneKind::kDevice),
    Tel("Telex", PhoneKind::kDevice),
    No("Account"),
    No("Anniversary"),
    No("Assistant's Name"),
    No("Billing Information"),
    Of("Birthday", csv::BirthDate),
    Of("Categories", csv::Categories),
    No("Children"),
    No("Directory Server"),
    No("E-mail Address"),
    Quiet("E-mail Type"),
    Quiet("E-mail Display Name"),
    No("E-mail 2 Address"),
    Quiet("E-mail 2 Type"),
    Quiet("E-mail 2 Display Name"),
    No("E-mail 3 Address"),
    Quiet("E-mail 3 Type"),
    Quiet("E-mail 3 Display Name"),
    No("Gender"),
    No("Government ID Number"),
    No("Hobby"),
    Quiet("Initials"),
    No("Internet Free Busy"),
    No("IMAddress"),
    No("Keywords"),
    No("Language"),
    No("Location"),
    No("Manager's Name"),
    No("Mileage"),
    Field("Notes", kInformation),
    No("Organizational ID Number"),
    No("Personal Web Page"),
    No("Priority"),
    No("Private"),
    No("Profession"),
    No("Referred By"),
    No("Schools"),
    No("Sensitivity"),
    No("Spouse"),
    No("User 1"),
    No("User 2"),
    No("User 3"),
    No("User 4"),
    No("Web Page"),
};
// What Outlook writes where a contact has nothing.
constexpr const char* kOutlookBlanks[] = {"0/0/00", "Normal", "False", "Unspecified"};

// Thunderbird's address book export, "Comma Separated".
constexpr CsvColumn kThunderbird[] = {
    Field("First Name", kFirstName),
    Field("Last Name", kLastName),
    Of("Display Name", csv::WholeName),
    No("Nickname"),
    No("Primary Email"),
    No("Secondary Email"),
    No("Screen Name"),
    Tel("Work Phone", PhoneKind::kWork),
    Tel("Home Phone", PhoneKind::kHome),
    Tel("Fax Number", PhoneKind::kFax),
    Tel("Pager Number", PhoneKind::kPager),
    Tel("Mobile Number", PhoneKind::kCell),
    Adr("Home Address", kAtHome, kStreet),
    Adr("Home Address 2", kAtHome, kStreet2),
    Adr("Home City", kAtHome, kCity),
    Adr("Home State", kAtHome, kRegion),
    Adr("Home ZipCode", kAtHome, kZip),
    No("Home Country"),
    Adr("Work Address", kAtWork, kStreet),
    Adr("Work Address 2", kAtWork, kStreet2),
    Adr("Work City", kAtWork, kCity),
    Adr("Work State", kAtWork, kRegion),
    Adr("Work ZipCode", kAtWork, kZip),
    No("Work Country"),
    No("Job Title"),
    No("Department"),
    Of("Organization", csv::Organization),
    No("Web Page 1"),
    No("Web Page 2"),
    Of("Birth Year", csv::BirthDatePart, kYearColumn),
    Of("Birth Month", csv::BirthDatePart, kMonthColumn),
    Of("Birth Day", csv::BirthDatePart, kDayColumn),
    No("Custom 1"),
    No("Custom 2"),
    No("Custom 3"),
    No("Custom 4"),
    Field("Notes", kInformation),
};

// The order settles ties, since the constructor keeps the earlier of two layouts with equal
// counts. Both Google rows share kGoogleGroups, so a header of numbered columns alone counts the
// same for both, and the current format goes before the older one. The call of OwnCsvColumns means
// the table is filled at run time, so static initialisers elsewhere can't count on it.
const CsvLayoutRow kLayouts[] = {
    {"orvan-cards CSV", OwnCsvColumns(), {}, true},
    {"Google Contacts CSV", kGoogle, kGoogleGroups},
    {"Google Contacts CSV (older format)", kGoogleOlder, kGoogleGroups},
    {"Outlook CSV", kOutlook, {}, false, kOutlookBlanks},
    {"Thunderbird CSV", kThunderbird},
};

// "Phone # - Value" stands for "Phone 1 - Value", "Phone 2 - Value" ...
bool Matches(std::string_view pattern, std::string_view name, int& group) {
  const size_t hash = pattern.find('#');
  // A pattern without # must equal the name, case included. Group 0 marks a column outside the
  // numbered groups.
  if (hash == std::string_view::npos) {
    group = 0;
    return name == pattern;
  }
  std::string_view before = pattern.substr(0, hash), after = pattern.substr(hash + 1);
  // The <= asks for at least one character in place of the #, so n below is not empty and n[0]
  // exists. For "Phone # - Value" the parts before and after have 6 and 8 characters, so a name
  // needs 15 or more. The length test also keeps both substr calls within the name.
  if (name.size() <= before.size() + after.size() || name.substr(0, before.size()) != before ||
      name.substr(name.size() - after.size()) != after)
    return false;
  std::string_view n = name.substr(before.size(), name.size() - before.size() - after.size());
  // One to four digits with no leading zero, that is 1 to 9999: stoi can't overflow, and 0 stays
  // free for "no group". Refusing "Phone 01 - Value" means that a group number has just one
  // spelling.
  if (n.size() > 4 || n[0] == '0' || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  group = std::stoi(std::string(n));
  return true;
}

const CsvColumn* Find(const CsvLayoutRow& layout, std::string_view name, int& group) {
  // The plain columns are tried before the groups, and the first match wins. A miss never leaves a
  // group number behind, so a Bound that finds no column keeps its 0.
  for (std::span<const CsvColumn> table : {layout.columns, layout.groups})
    for (const CsvColumn& c : table)
      if (Matches(c.name, name, group)) return &c;
  return nullptr;
}

}  // namespace

// The table lives as long as the program, so the span, and the layout pointer a CsvLayout keeps,
// need no owner.
std::span<const CsvLayoutRow> CsvLayouts() { return kLayouts; }

CsvLayout::CsvLayout(const std::vector<std::string>& header) {
  // Trimmed once here, as Matches compares exactly. Empty names are kept too, so that positions in
  // header_ stay those of the file.
  for (const std::string& h : header) header_.emplace_back(TrimSpace(h));
  // The layout that knows most of the header's names.
  size_t best = 0;
  for (const CsvLayoutRow& layout : kLayouts) {
    int group = 0;
    // Counts header positions, not distinct columns, so a name that appears twice counts twice. A
    // header of First Name, Last Name and Work Phone gives Thunderbird 3 and Outlook 2.
    const size_t known = static_cast<size_t>(std::count_if(
        header_.begin(), header_.end(), [&](const std::string& h) { return Find(layout, h, group) != nullptr; }));
    // best starts at 0 and must be exceeded, so layout_ stays null when no layout knows a single
    // name.
    if (known > best) best = known, layout_ = &layout;
  }
  // A target is a column together with its group: Phone 1 - Value and Phone 2 - Value share one
  // CsvColumn and are both read, while a second Phone 1 - Value meets the same pair again and is
  // dropped.
  std::vector<std::pair<const CsvColumn*, int>> seen;
  for (const std::string& h : header_) {
    Bound b;
    if (layout_) b.column = Find(*layout_, h, b.group);
    if (b.column && std::find(seen.begin(), seen.end(), std::pair{b.column, b.group}) != seen.end()) {
      notes_.push_back("column " + Shown(h) + " appears twice; the second is not read");
      // Unbinding the repeat keeps the first column's value from being joined or replaced by the
      // second's.
      b.column = nullptr;
    } else if (b.column) {
      seen.emplace_back(b.column, b.group);
    } else if (!h.empty()) {
      // Only names that are neither bound nor repeated come here. An empty name is left out, as
      // there is nothing to show; RowToCard reports its cells by position.
      unknown_.push_back(h);
    }
    // Pushed for every name, read or not, because RowToCard uses a cell's index as the index into
    // bound_.
    bound_.push_back(b);
  }
}

ImportedCard CsvLayout::RowToCard(const std::vector<std::string>& row) const {
  // Fresh for each row, so parts gathered for one card can't end up in the next.
  CsvRowIn in;
  if (layout_) {
    // Set before the first cell is read, since the readers work on this object. Without a layout
    // the defaults stay, and as no column is bound then, every cell that isn't blank is reported
    // as unplaced.
    in.as_written = layout_->own;
    in.blanks = layout_->blanks;
  }
  for (size_t i = 0; i < row.size(); ++i) {
    // A row can be longer than the header: cells past its end get an empty Bound and are handled
    // like those of an unread column. In a shorter row the missing columns are simply not visited.
    const Bound b = i < bound_.size() ? bound_[i] : Bound{};
    // A bound column implies that layout_ is set and that i lies within header_, so neither is
    // tested again. The cell owns nothing: its text is a view into the caller's row and its header
    // a reference into header_.
    if (b.column) {
      // The program's own files guard a cell a spreadsheet would run.
      const std::string_view text = layout_->own ? UnguardCell(row[i]) : std::string_view(row[i]);
      b.column->read(in, *b.column, {text, header_[i], b.group});
    } else if (!TrimSpace(row[i]).empty()) {
      // Reached by unknown columns, the second of a repeated pair and cells under an empty or
      // absent header name. The last two kinds of header are replaced by a position counted from
      // 1, so index 12 becomes "column 13".
      in.Unplaced(i < header_.size() && !header_[i].empty() ? header_[i] : "column " + std::to_string(i + 1));
    }
  }
  // Has to follow the last cell: a group's type column may stand after its value, so a number or
  // address can be placed only once the whole row is in.
  in.FinishRow();
  return in.out;
}

}  // namespace orvan::formats
