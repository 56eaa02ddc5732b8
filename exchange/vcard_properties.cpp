/*
 * Maps vCard properties to card fields and back through one table, kProperties, whose rows pair a
 * reader with a writer. Readers work on a VcardIn, which gathers the card, the notes and what must
 * wait: numbers and addresses without a clear home or work kind, and the firm's name.
 * PlaceTheOthers then gives the waiting values the places still free, so it must run after a
 * card's properties have been read. Writers take fields from a VcardOut and add folded lines to
 * its text. Values with no place on the card are told of in notes.
 */
#include "exchange/vcard_properties.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "exchange/card_export.h"
#include "exchange/text_convert.h"
#include "text/text_format.h"
#include "text/utf8.h"

namespace orvan::exchange {
namespace {

// NotKept asks this in order to tell the size of a picture or the like instead of its bytes.
bool IsBinary(const VcardProperty& p) {
  if (const VcardParam* enc = p.Param("ENCODING"))
    for (const std::string& v : enc->values)
      if (EqualNoCase(v, "B") || EqualNoCase(v, "BASE64")) return true;
  return p.value.rfind("data:", 0) == 0;
}

bool IsTextValue(const VcardProperty& p) {
  const VcardParam* vt = p.Param("VALUE");
  return vt && !vt->values.empty() && EqualNoCase(vt->values[0], "text");
}

// ---- Numbers and addresses: the kinds of TYPE and their places.

enum class Place { kHome, kWork, kNone, kFree };

// The TYPE values that say what kind of number or address a value is, the
// first one a property has deciding. kNone: no place for such a number;
// kFree: a place left free after the home and work values.
struct Kind {
  const char* type;
  Place place;
};
// The order of the rows matters, since KindOf takes the first row that fits, whatever the order in
// the property: TYPE=cell,home is a home number because home stands before cell.
constexpr Kind kKinds[] = {{"home", Place::kHome},  {"work", Place::kWork},  {"cell", Place::kFree},
                           {"fax", Place::kNone},   {"pager", Place::kNone}, {"textphone", Place::kNone},
                           {"video", Place::kNone}, {"modem", Place::kNone}, {"car", Place::kFree},
                           {"isdn", Place::kNone},  {"bbs", Place::kNone},   {"msg", Place::kNone},
                           {"other", Place::kFree}};

const Kind* KindOf(const VcardProperty& p) {
  for (const Kind& k : kKinds)
    if (p.HasType(k.type)) return &k;
  return nullptr;
}

// A number as the card keeps it: a tel: URI (4.0) loses its scheme and its
// parameters; VALUE=text keeps a number that only looks like one.
std::string TelText(VcardIn& in, const VcardProperty& p) {
  std::string v = DecodeText(p, p.value).utf8;
  std::string_view s(v);
  std::string_view t = TrimSpace(s);
  // With "tel:+1-555-0100;ext=5" the scheme goes, "ext=5" is told of in a note and "+1-555-0100"
  // is returned. The scheme is matched in any case.
  if (!IsTextValue(p) && t.size() >= 4 && EqualNoCase(t.substr(0, 4), "tel:")) {
    s = t.substr(4);
    size_t semi = s.find(';');
    if (semi != std::string_view::npos) {
      in.Note(p.Label(), "URI parameters not kept: " + Shown(s.substr(semi + 1)));
      s = s.substr(0, semi);
    }
  }
  return std::string(s);
}

void PutTel(VcardIn& in, const VcardProperty& p, bool home) {
  in.PutPhone(home ? kHomePhone : kWorkPhone, TelText(in, p), p.Label());
}

void PutAdr(VcardIn& in, const VcardProperty& p, bool home) {
  // The raw value is split first and each component decoded by itself, so a semicolon that
  // decoding brings out cannot shift the later components.
  std::vector<std::string> c = SplitComponents(p.value);
  // At least seven components, the missing ones empty, so the indexes 0 to 6 below are valid in a
  // short address. Longer ones keep their extra parts for the notes.
  c.resize(std::max<size_t>(c.size(), 7));
  auto text = [&](size_t i) { return DecodeText(p, c[i]).utf8; };
  const std::string label = p.Label();
  std::string street = text(2);
  std::string ext(TrimSpace(text(1)));
  if (!ext.empty()) {
    // "12 Main St" with the extended address "Apt 4" becomes "12 Main St, Apt 4"; without a street
    // the extended address stands alone.
    street = street.empty() ? ext : street + ", " + ext;
    in.Note(label, "the extended address " + Shown(ext) + " is joined to the street");
  }
  if (std::string box(TrimSpace(text(0))); !box.empty())
    in.Note(label, "post office box has no place on the card, not kept: " + Shown(box));
  if (std::string country(TrimSpace(text(6))); !country.empty())
    in.Note(label, "country has no place on the card, not kept: " + Shown(country));
  for (size_t i = 7; i < c.size(); ++i)
    if (!TrimSpace(c[i]).empty()) in.Note(label, "an extra component, not kept: " + Shown(text(i)));
  in.Put(home ? kHomeAddress : kWorkAddress, street, label + " street");
  in.Put(home ? kHomeCity : kWorkCity, text(3), label + " city");
  in.Put(home ? kHomeState : kWorkState, text(4), label + " region");
  in.Put(home ? kHomeZip : kWorkZip, text(5), label + " postal code");
}

using PutFn = void (*)(VcardIn&, const VcardProperty&, bool home);

// A home or work value takes its place when it is free; a value of another
// kind waits for a place left free.
void PlaceByKind(VcardIn& in, const VcardProperty& p, HomeAndWork& places, const char* noun, PutFn put) {
  const Kind* kind = KindOf(p);
  const Place place = kind ? kind->place : Place::kFree;
  // Means something just for home and work; for another place it refers to places.work, but the
  // first branch below is taken before it is read.
  bool& taken = place == Place::kHome ? places.home : places.work;
  if (place != Place::kHome && place != Place::kWork) {
    // A pointer is kept, not a copy, so the property must live until PlaceOthers has run.
    places.others.push_back(&p);
  } else if (!taken) {
    put(in, p, place == Place::kHome);
    taken = true;
  } else {
    // kind is not null here: a home or work place can come only from a row of kKinds.
    in.NotKept(p, std::string("a second ") + kind->type + " " + noun);
  }
}

// Runs once the home and work values have theirs. The home place is filled first, then work: with
// a home phone already read, the first of two cell numbers becomes the work phone and the second
// is not kept.
void PlaceOthers(VcardIn& in, HomeAndWork& places, const char* noun, PutFn put) {
  for (const VcardProperty* p : places.others) {
    const std::string label = p->Label();
    if (!places.home || !places.work) {
      const bool home = !places.home;
      put(in, *p, home);
      in.Note(label, std::string("kept as the ") + (home ? "home " : "work ") + noun);
      (home ? places.home : places.work) = true;
    } else {
      in.NotKept(*p, std::string("home and work ") + noun + " are taken");
    }
  }
}

// ---- The dates.

// The date triple in BDAY: month 1-12, day 1-31, a year of two digits.
bool BdayHolds(int m, int d, int y) { return m >= 1 && m <= 12 && d >= 1 && d <= 31 && y >= 0 && y <= 99; }

// Takes a date with or without hyphens and drops a time after T; parts not given become 0. The
// hyphens are removed in s but stay in v, as they tell some forms apart: "1985-04" is a year and
// month, while "198504" is refused.
bool ParseBday(std::string_view v, int& m, int& d, int& y, bool& has_year) {
  size_t t = v.find('T');
  if (t != std::string_view::npos) v = v.substr(0, t);
  std::string s;
  for (char c : v)
    if (c != '-') s.push_back(c);
  auto all_digits = [](std::string_view x) {
    return !x.empty() && std::all_of(x.begin(), x.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Must come before num is used: std::stoi throws on text that does not start with a number. The
  // lengths tested below keep each piece within s.
  if (!all_digits(s)) return false;
  auto num = [&](size_t pos, size_t len) { return std::stoi(s.substr(pos, len)); };
  has_year = true;
  if (v.rfind("--", 0) == 0) {
    // --MMDD, --MM-DD: no year.
    if (s.size() != 4) return false;
    has_year = false;
    y = 0;
    m = num(0, 2);
    d = num(2, 2);
  } else if (s.size() == 8) {
    y = num(0, 4);
    m = num(4, 2);
    d = num(6, 2);
  } else if (s.size() == 6 && v.find('-') != std::string_view::npos) {
    y = num(0, 4);  // YYYY-MM
    m = num(4, 2);
    d = 0;
  } else if (s.size() == 4 && v.find('-') == std::string_view::npos) {
    y = num(0, 4);  // a year alone
    m = 0;
    d = 0;
  } else {
    return false;
  }
  // A month of 0 passes only with a day of 0, as for a year alone. A day of 0 with a month is the
  // year and month form.
  return m >= 0 && m <= 12 && d >= 0 && d <= 31 && (m != 0 || d == 0);
}

// Both readers call this after the whole value has been checked, so a refused date leaves the
// card's three numbers untouched.
void SetBirth(CardRecord& card, int16_t m, int16_t d, int16_t y) {
  card.SetDate(kBirthMonth, m);
  card.SetDate(kBirthDay, d);
  card.SetDate(kBirthYear, y);
}

// ---- The readers, one a property.

bool ReadFn(VcardIn& in, const VcardProperty& p) {
  // The first FN wins. It is held in in.fn and not put on the card here, since the name fields are
  // filled from N.
  if (in.have_fn) {
    in.NotKept(p, "a second FN");
  } else {
    in.fn = DecodeText(p, p.value).utf8;
    in.have_fn = true;
  }
  return true;
}

bool ReadN(VcardIn& in, const VcardProperty& p) {
  in.have_n = true;
  std::vector<std::string> c = SplitComponents(p.value);
  // Family, given, additional, prefix and suffix: a short N is filled up with empty parts so that
  // t[0] to t[4] exist.
  c.resize(std::max<size_t>(c.size(), 5));
  std::vector<std::string> t;
  for (const std::string& part : c) t.push_back(DecodeText(p, part).utf8);
  in.Put(kLastName, t[0], "N family name");
  in.Put(kFirstName, t[1], "N given name");
  // The middle initial: the first letter of the additional names.
  std::string_view extra = TrimSpace(t[2]);
  if (!extra.empty()) {
    // Decoded to code points so that an initial of several bytes, such as É, is taken whole.
    std::u32string chars = DecodeUtf8(extra, nullptr);
    std::string first;
    AppendUtf8(first, chars[0]);
    in.Put(kMiddleInitial, first, "N additional names");
    std::u32string rest = chars.substr(1);
    // "J." gives J without a note, as just the full stop is lost; "James" also gives J, but with a
    // note.
    if (!rest.empty() && rest != U".")
      in.Note("N additional names", "only the initial is kept: " + Shown(extra) + " kept as " + Shown(first));
  }
  if (!TrimSpace(t[3]).empty()) in.Note("N", "the prefix has no place on the card, not kept: " + Shown(t[3]));
  if (!TrimSpace(t[4]).empty()) in.Note("N", "the suffix has no place on the card, not kept: " + Shown(t[4]));
  for (size_t i = 5; i < t.size(); ++i)
    if (!TrimSpace(t[i]).empty()) in.Note("N", "an extra component, not kept: " + Shown(t[i]));
  // Also holds the prefix and suffix, which have no field on the card.
  in.n_words = t[0] + " " + t[1] + " " + t[2] + " " + t[3] + " " + t[4];
  return true;
}

bool ReadTel(VcardIn& in, const VcardProperty& p) {
  const Kind* kind = KindOf(p);
  // Turned away at once, so that a fax or pager number without a home or work type does not use up
  // a place that a cell number could take.
  if (kind && kind->place == Place::kNone)
    in.NotKept(p, std::string("no place on the card for a ") + kind->type + " number");
  else
    PlaceByKind(in, p, in.tel, "phone", PutTel);
  return true;
}

bool ReadAdr(VcardIn& in, const VcardProperty& p) {
  PlaceByKind(in, p, in.adr, "address", PutAdr);
  return true;
}

bool ReadBday(VcardIn& in, const VcardProperty& p) {
  // The card has one date, and kDobProperty goes before BDAY, as it can hold numbers that BDAY
  // cannot.
  if (in.dob) {
    in.NotKept(p, std::string(kDobProperty) + " holds the card's date");
    return false;
  }
  std::string v(TrimSpace(DecodeText(p, p.value).utf8));
  int m = 0, d = 0, y = 0;
  bool has_year = true;
  // A value marked VALUE=text is refused even if it looks like a date.
  if (IsTextValue(p) || !ParseBday(v, m, d, y, has_year)) {
    in.NotKept(p, "not a date the card can hold");
    return false;
  }
  const std::string label = p.Label();
  int yy = y;
  if (has_year) {
    // The card keeps two digits: 1985 becomes 85 without a note, while 2004 becomes 4 with one,
    // because the century is lost.
    yy = y % 100;
    if (y < 1900 || y > 1999)
      in.Note(label, "the year " + std::to_string(y) + " is kept as its last two digits, " + std::to_string(yy));
  } else {
    in.Note(label, "no year given; the year is kept as 0");
  }
  if (m == 0) in.Note(label, "only a year; the card shows no date without a month");
  SetBirth(in.out.card, static_cast<int16_t>(m), static_cast<int16_t>(d), static_cast<int16_t>(yy));
  return true;
}

// Reads back what WriteDob wrote. The numbers are not held to the ranges of a date, so a card's
// odd date such as 13;45;85 comes back unchanged.
bool ReadDob(VcardIn& in, const VcardProperty& p) {
  std::vector<std::string> c = SplitComponents(p.value);
  int16_t v[3] = {0, 0, 0};
  bool ok = c.size() == 3;
  // ok is false from the start unless there are three parts, so c[i] is not read past its end.
  for (size_t i = 0; ok && i < 3; ++i) ok = ParseInt16(c[i], v[i]);
  if (!ok) {
    in.NotKept(p, "not three whole numbers month;day;year");
    return false;
  }
  SetBirth(in.out.card, v[0], v[1], v[2]);
  return true;
}

bool ReadCategories(VcardIn& in, const VcardProperty& p) {
  // A comma-separated list: the first category is the look-up code.
  std::string first, rest;
  bool in_first = true;
  // Splits the raw value at the first comma that is not escaped: "Work\,Main,Friends,Club" gives
  // "Work\,Main" as the code and "Friends,Club" as the rest.
  for (size_t i = 0; i < p.value.size(); ++i) {
    char c = p.value[i];
    std::string& into = in_first ? first : rest;
    // The backslash and the character after it are copied as a pair, to be decoded later. A
    // backslash at the very end is copied as a plain character.
    if (c == '\\' && i + 1 < p.value.size()) {
      into.push_back(c);
      into.push_back(p.value[++i]);
    } else if (c == ',' && in_first) {
      in_first = false;
    } else {
      into.push_back(c);
    }
  }
  const std::string label = p.Label();
  in.Put(kCode, DecodeText(p, first).utf8, label);
  if (!in_first)
    in.Note(label, "only the first category is the look-up code; not kept: " + Shown(DecodeText(p, rest).utf8));
  return true;
}

bool ReadNote(VcardIn& in, const VcardProperty& p) {
  in.Put(kInformation, DecodeText(p, p.value).utf8, p.Label());
  return true;
}

// A firm's name, where N and FN give none or FN is the firm's; it is told
// of when the name is settled.
bool ReadOrg(VcardIn& in, const VcardProperty& p) {
  // Keeps a pointer, so the property must outlive the use of in.org. With several ORG values read,
  // the last one would stay.
  in.org = &p;
  return true;
}

// Names the program that wrote the file, not the person.
bool Ignore(VcardIn&, const VcardProperty&) { return false; }

// ---- The writers, one a property.

void WriteFn(VcardOut& out) {
  // Blank parts are left out, so no double spaces arise: John, no initial and Smith give "John
  // Smith". The line is written even for a card without a name, since vCard 4.0 requires an FN.
  std::string fn;
  for (int field : {kFirstName, kMiddleInitial, kLastName}) {
    const std::string part = out.Field(field);
    std::string_view p = TrimBlanks(part);
    if (p.empty()) continue;
    if (!fn.empty()) fn += ' ';
    fn += p;
  }
  out.Put("FN:" + EscapeText(fn));
}

void WriteN(VcardOut& out) {
  std::string last = out.Field(kLastName), first = out.Field(kFirstName), mi = out.Field(kMiddleInitial);
  if (last.empty() && first.empty() && mi.empty()) return;
  // The two semicolons at the end stand for an empty prefix and suffix and complete the five
  // components that ReadN expects.
  out.Put("N:" + EscapeText(last) + ";" + EscapeText(first) + ";" + EscapeText(mi) + ";;");
}

void WriteTel(VcardOut& out) {
  for (auto [field, type] : {std::pair{kHomePhone, "home"}, std::pair{kWorkPhone, "work"}}) {
    std::string v = out.Field(field);
    if (v.empty()) continue;
    // A number typed as "tel:..." must not read back as a tel: URI.
    std::string_view trimmed = TrimBlanks(v);
    bool looks_uri = trimmed.size() >= 4 && EqualNoCase(trimmed.substr(0, 4), "tel:");
    // TelText looks for this VALUE=text and then leaves "tel:" in the number.
    out.Put(std::string("TEL;") + (looks_uri ? "VALUE=text;" : "") + "TYPE=" + type + ":" + EscapeText(v));
  }
}

void WriteAdr(VcardOut& out) {
  struct Adr {
    const char* type;
    int street, city, state, zip;
  };
  for (const Adr& a : {Adr{"home", kHomeAddress, kHomeCity, kHomeState, kHomeZip},
                       Adr{"work", kWorkAddress, kWorkCity, kWorkState, kWorkZip}}) {
    std::string street = out.Field(a.street), city = out.Field(a.city), state = out.Field(a.state),
                zip = out.Field(a.zip);
    if (street.empty() && city.empty() && state.empty() && zip.empty()) continue;
    // Empty post office box, extended address and country make up the seven components, so PutAdr
    // finds the street at index 2: "ADR;TYPE=home:;;12 Main St;Springfield;IL;62701;".
    out.Put(std::string("ADR;TYPE=") + a.type + ":;;" + EscapeText(street) + ";" + EscapeText(city) + ";" +
            EscapeText(state) + ";" + EscapeText(zip) + ";");
  }
}

// Shares the dates with WriteDob: a full date goes out here, three zeros go out nowhere, and the
// rest go to WriteDob. The two tests must stay in step, or a card could get both lines or lose its
// date.
void WriteBday(VcardOut& out) {
  const int m = out.card.Date(kBirthMonth), d = out.card.Date(kBirthDay), y = out.card.Date(kBirthYear);
  if (!BdayHolds(m, d, y)) return;
  char buf[32];
  // BdayHolds has limited the month and day to two digits, so they fill their columns exactly.
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", kBdayCentury + y, m, d);
  out.Put(std::string("BDAY:") + buf);
}

void WriteDob(VcardOut& out) {
  const int m = out.card.Date(kBirthMonth), d = out.card.Date(kBirthDay), y = out.card.Date(kBirthYear);
  if (BdayHolds(m, d, y) || (m == 0 && d == 0 && y == 0)) return;
  // A year and month read from "1985-04" are kept as 4, 0 and 85 and written here as "4;0;85", as
  // BDAY needs a day.
  out.Put(std::string(kDobProperty) + ":" + std::to_string(m) + ";" + std::to_string(d) + ";" + std::to_string(y));
}

void WriteCategories(VcardOut& out) {
  if (std::string v = out.Field(kCode); !v.empty()) out.Put("CATEGORIES:" + EscapeText(v));
}

void WriteNote(VcardOut& out) {
  if (std::string v = out.Field(kInformation); !v.empty()) out.Put("NOTE:" + EscapeText(v));
}

// The card's identity: the program that wrote it, the UID that stays with
// the card, the time of its last change.
bool ReadUid(VcardIn& in, const VcardProperty& p) {
  // Trimmed but not decoded, matching WriteUid, which writes the UID without escaping.
  in.out.uid = std::string(TrimSpace(p.value));
  return true;
}

// Without an identity in out.id, this writer and those of UID and REV add nothing.
void WriteProdId(VcardOut& out) {
  if (out.id) out.Put("PRODID:" + ProdId());
}

void WriteUid(VcardOut& out) {
  if (out.id) out.Put("UID:" + out.id->uid);
}

void WriteRev(VcardOut& out) {
  if (out.id) out.Put("REV:" + out.id->rev);
}

// A new property needs a row here to be found by FindVcardProperty. The writer may be null, as for
// ORG, so test it before a call.
constexpr VcardPropertyRow kProperties[] = {
    {"PRODID", false, Ignore, WriteProdId},
    {"UID", true, ReadUid, WriteUid},
    {"REV", false, Ignore, WriteRev},
    {"FN", false, ReadFn, WriteFn},
    {"N", true, ReadN, WriteN},
    {"TEL", false, ReadTel, WriteTel},
    {"ADR", false, ReadAdr, WriteAdr},
    {"BDAY", true, ReadBday, WriteBday},
    {kDobProperty, true, ReadDob, WriteDob},
    {"CATEGORIES", true, ReadCategories, WriteCategories},
    {"NOTE", true, ReadNote, WriteNote},
    {"ORG", true, ReadOrg, nullptr},
};

}  // namespace

void VcardIn::NotKept(const VcardProperty& p, const std::string& why) {
  std::string value =
      IsBinary(p) ? "(" + std::to_string(p.value.size()) + " bytes of data)" : Shown(DecodeText(p, p.value).utf8);
  Note(p.Label(), why + ", not kept: " + value);
}

void VcardOut::Put(const std::string& line) { text += FoldLine(line); }

std::string VcardOut::Field(int field) const { return FieldUtf8(card, field); }

// The span refers to the constant table and stays valid for the whole run.
std::span<const VcardPropertyRow> VcardProperties() { return kProperties; }

// Compares exactly, case included, so the name must be spelled as in the table. Returns null for a
// property that has no row.
const VcardPropertyRow* FindVcardProperty(std::string_view name) {
  for (const VcardPropertyRow& row : kProperties)
    if (name == row.name) return &row;
  return nullptr;
}

// Call this once per card, after its last property. Earlier, a waiting cell number could take the
// home place and a home number further down the file would be turned away as a second one.
void PlaceTheOthers(VcardIn& in) {
  PlaceOthers(in, in.tel, "phone", PutTel);
  PlaceOthers(in, in.adr, "address", PutAdr);
}

}  // namespace orvan::exchange
