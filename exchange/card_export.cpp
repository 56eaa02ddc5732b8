/*
 * Turns card records into vCard text, CSV text and plain list lines. For both exchange formats
 * NoteField looks through the raw bytes of the text fields and adds to the caller's notes what
 * cannot come back; the value itself is taken through FieldUtf8 and escaped by the rules of its
 * format. Each vCard line then goes through FoldLine, which also adds the line end, so escaping
 * has to come before folding.
 */
#include "exchange/card_export.h"

#include <cstdio>

#include "cards/card_record.h"
#include "exchange/text_convert.h"
#include "text/cp437.h"

namespace orvan::exchange {
namespace {

// Indexed by field number, so the order has to follow the field constants. The same names head the
// CSV columns and open the notes.
const char* const kFieldNames[kFieldCount] = {"HomePhone",  "WorkPhone", "LastName",    "FirstName",   "MiddleInitial",
                                              "BirthMonth", "BirthDay",  "BirthYear",   "HomeAddress", "HomeCity",
                                              "HomeState",  "HomeZip",   "WorkAddress", "WorkCity",    "WorkState",
                                              "WorkZip",    "Code",      "Information"};

// Notes on the bytes of a text field that an export cannot give back.
void NoteField(const CardRecord& card, int field, std::vector<std::string>& notes) {
  std::string_view raw = card.Text(field);
  bool zero = false;
  bool control = false;
  for (char b : raw) {
    // Where char is signed, a byte from 0x80 up would be negative without the cast, and a CP437
    // accented letter would count as a control code.
    auto c = static_cast<unsigned char>(b);
    if (c == 0)
      zero = true;
    else if (c < 0x20 || c == 0x7F)
      control = true;
  }
  if (zero)
    notes.push_back(std::string(kFieldNames[field]) +
                    ": holds zero bytes; they are written as blanks and read back as blanks");
  if (control)
    notes.push_back(std::string(kFieldNames[field]) +
                    ": holds control codes; they are written as the symbols the screen shows "
                    "and read back as ?");
}

bool AllEmpty(std::initializer_list<std::string> parts) {
  for (const std::string& p : parts)
    if (!p.empty()) return false;
  return true;
}

}  // namespace

const char* const kCsvColumns[kFieldCount] = {
    kFieldNames[0],  kFieldNames[1],  kFieldNames[2],  kFieldNames[3],  kFieldNames[4],  kFieldNames[5],
    kFieldNames[6],  kFieldNames[7],  kFieldNames[8],  kFieldNames[9],  kFieldNames[10], kFieldNames[11],
    kFieldNames[12], kFieldNames[13], kFieldNames[14], kFieldNames[15], kFieldNames[16], kFieldNames[17]};

// Takes one component at a time, not a finished line: the semicolons a caller puts between
// components must stay bare. "Smith, Jr." becomes "Smith\, Jr."; a line feed becomes a backslash
// and an n, since a real one would end the property.
std::string EscapeText(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == ',' || c == ';') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Counts bytes, at most 75 to a line without its CR LF, and keeps UTF-8 sequences whole by reading
// their length from the lead byte. The blank that opens a continuation line uses one of the 75:
// 100 ASCII bytes come out as 75, then the blank and the other 25.
std::string FoldLine(std::string_view line) {
  std::string out;
  size_t limit = 75;
  size_t used = 0;
  for (size_t i = 0; i < line.size();) {
    size_t len = 1;
    auto c = static_cast<unsigned char>(line[i]);
    if (c >= 0xF0)
      len = 4;
    else if (c >= 0xE0)
      len = 3;
    else if (c >= 0xC0)
      len = 2;
    // A sequence cut short by the end of the text must not carry i past that end.
    len = std::min(len, line.size() - i);
    if (used + len > limit) {
      out += "\r\n ";
      used = 1;
    }
    out.append(line.substr(i, len));
    used += len;
    i += len;
  }
  out += "\r\n";
  return out;
}

std::string CardToVcard(const CardRecord& card, std::vector<std::string>& notes) {
  for (int f = 0; f < kFieldCount; ++f)
    if (!LayoutOf(f).is_integer) NoteField(card, f, notes);
  auto t = [&](int f) { return FieldUtf8(card, f); };
  std::string last = t(kLastName), first = t(kFirstName), mi = t(kMiddleInitial);
  std::string out;
  auto put = [&](const std::string& line) { out += FoldLine(line); };
  put("BEGIN:VCARD");
  put("VERSION:4.0");
  std::string fn;
  for (const std::string* part : {&first, &mi, &last}) {
    // Leading blanks go, so that a part of nothing but blanks adds no separator to FN.
    std::string_view p(*part);
    while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    if (p.empty()) continue;
    if (!fn.empty()) fn += ' ';
    fn += p;
  }
  // vCard 4.0 requires FN, so it is written even when the name is empty; N is optional and is left
  // out then.
  put("FN:" + EscapeText(fn));
  if (!AllEmpty({last, first, mi}))
    put("N:" + EscapeText(last) + ";" + EscapeText(first) + ";" + EscapeText(mi) + ";;");
  for (auto [field, type] : {std::pair{kHomePhone, "home"}, std::pair{kWorkPhone, "work"}}) {
    std::string v = t(field);
    if (v.empty()) continue;
    // A number typed as "tel:..." must not read back as a tel: URI.
    std::string_view trimmed(v);
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    // Setting bit 0x20 turns ASCII capitals into small letters, so "TEL:" is caught as well as
    // "tel:".
    bool looks_uri = trimmed.size() >= 4 && (trimmed[0] | 0x20) == 't' && (trimmed[1] | 0x20) == 'e' &&
                     (trimmed[2] | 0x20) == 'l' && trimmed[3] == ':';
    put(std::string("TEL;") + (looks_uri ? "VALUE=text;" : "") + "TYPE=" + type + ":" + EscapeText(v));
  }
  struct Adr {
    const char* type;
    int street, city, state, zip;
  };
  for (const Adr& a : {Adr{"home", kHomeAddress, kHomeCity, kHomeState, kHomeZip},
                       Adr{"work", kWorkAddress, kWorkCity, kWorkState, kWorkZip}}) {
    std::string street = t(a.street), city = t(a.city), state = t(a.state), zip = t(a.zip);
    if (AllEmpty({street, city, state, zip})) continue;
    // ADR has seven components: the two before the street and the country after the postal code
    // stay empty, but their semicolons have to be there.
    put(std::string("ADR;TYPE=") + a.type + ":;;" + EscapeText(street) + ";" + EscapeText(city) + ";" +
        EscapeText(state) + ";" + EscapeText(zip) + ";");
  }
  int m = card.Date(kBirthMonth), d = card.Date(kBirthDay), y = card.Date(kBirthYear);
  // Numbers that fit no BDAY are kept as they are: month 13, day 5, year 60 goes out under
  // kDobProperty as "13;5;60". Three zeros count as no date and write nothing.
  if (m >= 1 && m <= 12 && d >= 1 && d <= 31 && y >= 0 && y <= 99) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", kBdayCentury + y, m, d);
    put(std::string("BDAY:") + buf);
  } else if (m != 0 || d != 0 || y != 0) {
    put(std::string(kDobProperty) + ":" + std::to_string(m) + ";" + std::to_string(d) + ";" + std::to_string(y));
  }
  if (std::string v = t(kCode); !v.empty()) put("CATEGORIES:" + EscapeText(v));
  if (std::string v = t(kInformation); !v.empty()) put("NOTE:" + EscapeText(v));
  put("END:VCARD");
  return out;
}

// A comma, quote, CR or LF forces quotes, and so does a leading blank, which some readers would
// trim from a bare value. Quotes inside are doubled: 5" pipe becomes "5"" pipe".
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
  for (int f = 0; f < kFieldCount; ++f) {
    if (f) out.push_back(',');
    out += kCsvColumns[f];
  }
  return out + "\r\n";
}

// Walks the fields in the same order as CsvHeader, so each value stands under its own column name.
std::string CardToCsv(const CardRecord& card, std::vector<std::string>& notes) {
  std::string out;
  for (int f = 0; f < kFieldCount; ++f) {
    if (f) out.push_back(',');
    if (LayoutOf(f).is_integer) {
      out += std::to_string(card.Date(f));
    } else {
      NoteField(card, f, notes);
      out += CsvField(FieldUtf8(card, f));
    }
  }
  return out + "\r\n";
}

std::string ListLine(int slot, const CardRecord& card) {
  auto raw = [&](int f) {
    // Takes the text untrimmed so that the columns keep their width; zero bytes become blanks
    // before Cp437ToUtf8 sees them.
    std::string s(card.Text(f));
    for (char& c : s)
      if (c == '\0') c = ' ';
    return Cp437ToUtf8(s);
  };
  char num[16];
  std::snprintf(num, sizeof num, "%4d", slot);
  std::string line = std::string(num) + "  " + raw(kLastName) + "  " + raw(kFirstName) + "  " + raw(kMiddleInitial) +
                     "  " + raw(kHomePhone) + "  " + raw(kWorkPhone);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string CardName(const CardRecord& card) {
  std::string last = FieldUtf8(card, kLastName), first = FieldUtf8(card, kFirstName);
  if (last.empty() && first.empty()) return "(no name)";
  if (first.empty()) return last;
  if (last.empty()) return first;
  return last + ", " + first;
}

}  // namespace orvan::exchange
