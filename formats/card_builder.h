#pragma once
// A card made from the values of a vCard or a CSV row: names and texts go
// into their fields at once; numbers, addresses and the date of birth are
// gathered and placed when the whole card is read. Everything that did not
// go in as it was is told: a point per value changed or lost, and the names
// of the values the card has no place for.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cards/card_record.h"
#include "formats/birthdays.h"
#include "formats/phone_numbers.h"

namespace orvan::formats {

struct ImportedCard {
  CardRecord card;
  std::string name;                     // ReportedName of the card: "Smith, John", "" for no name
  std::string first_category;           // the look-up code before it was cut to its field, UTF-8
  std::vector<std::string> categories;  // every category (group, label) in order, the first too, UTF-8
  std::string code_note;                // the point in `notes` on how the first category went in, "" for none
  // A point per value changed or lost: "NOTE kept as "..." (cut to 53 characters)".
  std::vector<std::string> notes;
  // What had no place on the card, once per value: "EMAIL", "Home Country/Region".
  std::vector<std::string> unplaced;
  std::string uid;  // a vCard's UID as written, "" without one

  // No field holds a value: every text blank and the date all zero.
  bool HoldsNothing() const;
  bool HasPoints() const { return !notes.empty() || !unplaced.empty(); }
};

// A value as a report line shows it: quoted, at most 60 characters (the
// report shows the control characters in it).
std::string Shown(std::string_view utf8);

// The words of a name, sorted: "Plumbing, Acme" and "Acme Plumbing" have
// the same.
std::vector<std::string> NameWords(std::string_view s);

// Parses the date fields' integers as CSV and X-ORVAN-DOB hold them.
bool ParseInt16(std::string_view text, int16_t& out);

// Where an address belongs; one of another kind takes a place left free.
enum class Place { kHome, kWork, kOther };

struct AddressPart {
  std::string value;  // UTF-8
  std::string what;   // as the report names it
};

struct Address {
  Place place = Place::kOther;
  std::string what;
  AddressPart street, city, region, zip;
  bool Empty() const;
};

class CardBuilder {
 public:
  ImportedCard out;
  // The program's own file: numbers are kept as written (they are what the
  // card held).
  bool as_written = false;

  CardBuilder() { out.card = CardRecord::Blank(); }

  void Note(const std::string& what, const std::string& text) { out.notes.push_back(what + " " + text); }
  void Unplaced(const std::string& what) { out.unplaced.push_back(what); }
  // Stores UTF-8 text in a field and says what did not fit.
  void Put(int field, std::string_view utf8, const std::string& what);
  // The first letter of a middle name as the middle initial.
  void PutMiddleName(std::string_view utf8, const std::string& what);
  // A whole name ("Ann B. Smith") for a card that has no last and no first
  // name: the last word is the last name, the words before it the first.
  void PutWholeName(std::string_view utf8, const std::string& what);
  // Names a card that no person's name names (no last and no first name)
  // from a whole name (a vCard's FN, a CSV display name) or else from a
  // firm's name (ORG, an organisation or company column): a whole name of
  // the firm's words is the firm's, whole as the last name; any other whole
  // name is split as PutWholeName splits it; with none, the firm's name is
  // the last name. `no_name` says why, in the report ("neither N nor FN
  // gives a name"). True when the card is the firm's: its name is kept.
  bool NameWithoutPerson(std::string_view whole, const std::string& whole_what, std::string_view firm,
                         const std::string& firm_what, const std::string& no_name);
  // The first category is the look-up code.
  void PutCategory(std::string_view utf8, const std::string& what);
  // A category after the first, which only a --code mapping of the import
  // may make the look-up code.
  void OtherCategory(std::string_view utf8);
  // A four-digit year is kept as its last two digits; a date without a
  // year has year 0.
  void PutBirthday(const Birthday& b, const std::string& what);

  void AddPhone(PhoneKind kind, std::string_view number, const std::string& what);
  void AddAddress(Address a);

  // Places the numbers and addresses gathered and names the card.
  void Finish();

 private:
  std::vector<Phone> phones_;
  std::vector<Address> addresses_;
};

}  // namespace orvan::formats
