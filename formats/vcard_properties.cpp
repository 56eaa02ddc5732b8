#include "formats/vcard_properties.h"

#include <algorithm>
#include <optional>

#include "formats/card_export.h"
#include "formats/text_convert.h"
#include "text/text_format.h"
#include "text/utf8.h"

namespace orvan::formats {
namespace {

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

// ---- Numbers and addresses: the kinds of TYPE.

// What a number is for: the first word of the table its TYPE values hold.
PhoneKind TelKind(const VcardProperty& p) {
  for (const PhoneWord& w : PhoneWords())
    if (p.HasType(w.word)) return w.kind;
  return PhoneKind::kVoice;
}

// A number as the card keeps it: a tel: URI (4.0) loses its scheme and its
// parameters; VALUE=text keeps a number that only looks like one.
std::string TelText(VcardIn& in, const VcardProperty& p) {
  std::string v = DecodeText(p, p.value).utf8;
  std::string_view s(v);
  std::string_view t = TrimSpace(s);
  if (!IsTextValue(p) && t.size() >= 4 && EqualNoCase(t.substr(0, 4), "tel:")) {
    s = t.substr(4);
    size_t semi = s.find(';');
    if (semi != std::string_view::npos) {
      in.Note(p.Label(), "URI parameters " + Shown(s.substr(semi + 1)) + " not kept");
      s = s.substr(0, semi);
    }
  }
  return std::string(s);
}

void SetBirth(CardRecord& card, int16_t m, int16_t d, int16_t y) {
  card.SetDate(kBirthMonth, m);
  card.SetDate(kBirthDay, d);
  card.SetDate(kBirthYear, y);
}

// The stored date triple, as the card held it: the three integers.
bool IsStoredDate(const CardRecord& c) {
  return c.Date(kBirthMonth) != 0 || c.Date(kBirthDay) != 0 || c.Date(kBirthYear) != 0;
}

// ---- The readers, one a property.

bool ReadFn(VcardIn& in, const VcardProperty& p) {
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
  c.resize(std::max<size_t>(c.size(), 5));
  std::vector<std::string> t;
  for (const std::string& part : c) t.push_back(DecodeText(p, part).utf8);
  in.Put(kLastName, t[0], "N family name");
  in.Put(kFirstName, t[1], "N given name");
  in.PutMiddleName(t[2], "N additional names");
  if (!TrimSpace(t[3]).empty()) in.Unplaced("N prefix");
  if (!TrimSpace(t[4]).empty()) in.Unplaced("N suffix");
  for (size_t i = 5; i < t.size(); ++i)
    if (!TrimSpace(t[i]).empty()) in.Unplaced("N extra component");
  in.n_words = t[0] + " " + t[1] + " " + t[2] + " " + t[3] + " " + t[4];
  return true;
}

bool ReadTel(VcardIn& in, const VcardProperty& p) {
  in.AddPhone(TelKind(p), TelText(in, p), p.Label());
  return true;
}

bool ReadAdr(VcardIn& in, const VcardProperty& p) {
  std::vector<std::string> c = SplitComponents(p.value);
  c.resize(std::max<size_t>(c.size(), 7));
  auto text = [&](size_t i) { return DecodeText(p, c[i]).utf8; };
  const std::string label = p.Label();
  // The extended address (an apartment, a building) goes with the street.
  std::string street = text(2);
  if (std::string ext(TrimSpace(text(1))); !ext.empty()) street = TrimSpace(street).empty() ? ext : street + ", " + ext;
  if (!TrimSpace(text(0)).empty()) in.Unplaced("ADR post office box");
  if (!TrimSpace(text(6)).empty()) in.Unplaced("ADR country");
  for (size_t i = 7; i < c.size(); ++i)
    if (!TrimSpace(c[i]).empty()) in.Unplaced("ADR extra component");
  Place place = p.HasType("home") ? Place::kHome : p.HasType("work") ? Place::kWork : Place::kOther;
  in.AddAddress({place,
                 label,
                 {street, label + " street"},
                 {text(3), label + " locality"},
                 {text(4), label + " region"},
                 {text(5), label + " postal code"}});
  return true;
}

bool ReadBday(VcardIn& in, const VcardProperty& p) {
  if (in.dob) {
    in.NotKept(p, std::string(kDobProperty) + " holds the card's date");
    return false;
  }
  std::optional<Birthday> b;
  if (!IsTextValue(p)) b = ParseVcardDate(DecodeText(p, p.value).utf8);
  if (!b) {
    in.NotKept(p, "not a date the card can hold");
    return false;
  }
  // Apple's programs write a date without a year as one in a year they name.
  if (const VcardParam* omit = p.Param("X-APPLE-OMIT-YEAR");
      omit && !omit->values.empty() && b->has_year && std::to_string(b->year) == TrimSpace(omit->values[0]))
    *b = {0, b->month, b->day, false};
  in.PutBirthday(*b, p.Label());
  return true;
}

bool ReadDob(VcardIn& in, const VcardProperty& p) {
  // The three integers as stored; programs that rewrite the file may have
  // escaped the semicolons.
  std::string plain;
  for (size_t i = 0; i < p.value.size(); ++i)
    if (!(p.value[i] == '\\' && i + 1 < p.value.size() && p.value[i + 1] == ';')) plain.push_back(p.value[i]);
  std::vector<std::string> c = SplitComponents(plain);
  int16_t v[3] = {0, 0, 0};
  bool ok = c.size() == 3;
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
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < p.value.size(); ++i) {
    const char c = p.value[i];
    if (c == '\\' && i + 1 < p.value.size()) {
      parts.back().push_back(c);
      parts.back().push_back(p.value[++i]);
    } else if (c == ',') {
      parts.emplace_back();
    } else {
      parts.back().push_back(c);
    }
  }
  const std::string label = p.Label();
  in.PutCategory(DecodeText(p, parts[0]).utf8, label);
  std::string rest;
  for (size_t i = 1; i < parts.size(); ++i) {
    rest += (i > 1 ? "," : "") + parts[i];
    in.OtherCategory(DecodeText(p, parts[i]).utf8);
  }
  if (parts.size() > 1)
    in.Note(label, Shown(DecodeText(p, rest).utf8) + " not kept (only the first category is the look-up code)");
  return true;
}

bool ReadNote(VcardIn& in, const VcardProperty& p) {
  in.Put(kInformation, DecodeText(p, p.value).utf8, p.Label());
  return true;
}

// A firm's name, where N and FN give none or FN is the firm's; it is told
// of when the name is settled.
bool ReadOrg(VcardIn& in, const VcardProperty& p) {
  in.org = &p;
  return true;
}

// Names the program that wrote the file, not the person; the program's own
// files (of any of its versions) hold the numbers as the card held them.
bool ReadProdid(VcardIn& in, const VcardProperty& p) {
  if (IsOwnProdId(TrimSpace(p.value))) in.as_written = true;
  return false;
}

// A property the card keeps elsewhere (REV: the card file has its own
// times of change), read without a word.
bool Ignore(VcardIn&, const VcardProperty&) { return false; }

// ---- The writers, one a property.

void WriteFn(VcardOut& out) {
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
  out.Put("N:" + EscapeText(last) + ";" + EscapeText(first) + ";" + EscapeText(mi) + ";;");
}

void WriteTel(VcardOut& out) {
  for (auto [field, type] : {std::pair{kHomePhone, "home"}, std::pair{kWorkPhone, "work"}}) {
    std::string v = out.Field(field);
    if (v.empty()) continue;
    // A number typed as "tel:..." must not read back as a tel: URI.
    std::string_view trimmed = TrimBlanks(v);
    bool looks_uri = trimmed.size() >= 4 && EqualNoCase(trimmed.substr(0, 4), "tel:");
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
    out.Put(std::string("ADR;TYPE=") + a.type + ":;;" + EscapeText(street) + ";" + EscapeText(city) + ";" +
            EscapeText(state) + ";" + EscapeText(zip) + ";");
  }
}

void WriteBday(VcardOut& out) {
  const int m = out.card.Date(kBirthMonth), d = out.card.Date(kBirthDay), y = out.card.Date(kBirthYear);
  if (std::string v = BdayValue(m, d, y, out.today); !v.empty()) out.Put("BDAY:" + v);
}

// Any other date that is not all zero: the three integers as stored.
void WriteDob(VcardOut& out) {
  const int m = out.card.Date(kBirthMonth), d = out.card.Date(kBirthDay), y = out.card.Date(kBirthYear);
  if (!IsStoredDate(out.card) || !BdayValue(m, d, y, out.today).empty()) return;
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
  in.out.uid = std::string(TrimSpace(p.value));
  return true;
}

void WriteProdId(VcardOut& out) {
  if (out.id) out.Put("PRODID:" + ProdId());
}

void WriteUid(VcardOut& out) {
  if (out.id) out.Put("UID:" + out.id->uid);
}

void WriteRev(VcardOut& out) {
  if (out.id) out.Put("REV:" + out.id->rev);
}

constexpr VcardPropertyRow kProperties[] = {
    {"PRODID", false, ReadProdid, WriteProdId},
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
  Note(p.Label(), value + " not kept (" + why + ")");
}

void VcardOut::Put(const std::string& line) { text += FoldLine(line); }

std::string VcardOut::Field(int field) const { return FieldUtf8(card, field); }

std::span<const VcardPropertyRow> VcardProperties() { return kProperties; }

const VcardPropertyRow* FindVcardProperty(std::string_view name) {
  for (const VcardPropertyRow& row : kProperties)
    if (name == row.name) return &row;
  return nullptr;
}

}  // namespace orvan::formats
