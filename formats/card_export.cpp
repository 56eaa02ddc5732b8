/*
 * Turns a stored card into vCard text or a line of a listing, and notes bytes that will not come
 * back as they were. The vCard is built by walking the property table in order: each row that has
 * a writer appends to one shared output, between fixed opening and closing lines. The escaping and
 * folding helpers keep no state.
 */
#include "formats/card_export.h"

#include <cstdio>

#include "cards/card_record.h"
#include "formats/text_convert.h"
#include "formats/vcard_properties.h"
#include "text/cp437.h"

#ifndef ORVAN_VERSION
// The fallback also ends up in PRODID, and IsOwnProdId still accepts it, as it does not compare
// the version.
#define ORVAN_VERSION "unknown"
#endif

namespace orvan::formats {
namespace {

// Indexed by field number, so the order must follow the field constants; callers must pass 0 to
// kFieldCount - 1.
const char* const kFieldNames[kFieldCount] = {"HomePhone",  "WorkPhone", "LastName",    "FirstName",   "MiddleInitial",
                                              "BirthMonth", "BirthDay",  "BirthYear",   "HomeAddress", "HomeCity",
                                              "HomeState",  "HomeZip",   "WorkAddress", "WorkCity",    "WorkState",
                                              "WorkZip",    "Code",      "Information"};

}  // namespace

const char* FieldName(int field) { return kFieldNames[field]; }

void NoteField(const CardRecord& card, int field, std::vector<std::string>& notes) {
  std::string_view raw = card.Text(field);
  bool zero = false;
  bool control = false;
  for (char b : raw) {
    // Where char is signed, a byte from 0x80 up would be negative and pass for a control code
    // without this cast.
    auto c = static_cast<unsigned char>(b);
    if (c == 0)
      zero = true;
    else if (c < 0x20 || c == 0x7F)
      control = true;
  }
  if (zero)
    notes.push_back(std::string(FieldName(field)) +
                    ": holds zero bytes; they are written as blanks and read back as blanks");
  if (control)
    notes.push_back(std::string(FieldName(field)) +
                    ": holds control codes; they are written as the symbols the screen shows "
                    "and read back as ?");
}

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
    // A character cut short at the end of the text takes only the bytes there are.
    len = std::min(len, line.size() - i);
    if (used + len > limit) {
      out += "\r\n ";
      // The leading blank counts towards the 75, so 100 ASCII characters give a line of 75, then a
      // blank and the other 25.
      used = 1;
    }
    out.append(line.substr(i, len));
    used += len;
    i += len;
  }
  out += "\r\n";
  return out;
}

std::string ProdId() { return std::string("-//orvan//orvan-cards ") + ORVAN_VERSION + "//EN"; }

bool IsOwnProdId(std::string_view prodid) {
  return prodid.rfind("-//orvan//orvan-cards ", 0) == 0 && prodid.size() >= 4 &&
         prodid.substr(prodid.size() - 4) == "//EN";
}

std::string CardToVcard(const CardRecord& card, std::vector<std::string>& notes, const CardIdentity* id) {
  return CardToVcard(card, notes, Today(), id);
}

std::string CardToVcard(const CardRecord& card, std::vector<std::string>& notes, Ymd today, const CardIdentity* id) {
  for (int f = 0; f < kFieldCount; ++f)
    if (!LayoutOf(f).is_integer) NoteField(card, f, notes);
  VcardOut out{card, today, {}, id};
  out.Put("BEGIN:VCARD");
  // vCard 4.0 wants VERSION right after BEGIN, so it is written ahead of the table's rows.
  out.Put("VERSION:4.0");
  for (const VcardPropertyRow& row : VcardProperties())
    if (row.write) row.write(out);
  out.Put("END:VCARD");
  return out.text;
}

std::string ListLine(int slot, const CardRecord& card) {
  // Zero bytes show as blanks, as on the screen.
  auto raw = [&](int f) { return Cp437ToUtf8(card.Text(f)); };
  char num[16];
  std::snprintf(num, sizeof num, "%4d", slot);
  // Fields go in with their padding, which keeps the columns aligned; only blanks at the end of
  // the line are cut.
  std::string line = std::string(num) + "  " + raw(kLastName) + "  " + raw(kFirstName) + "  " + raw(kMiddleInitial) +
                     "  " + raw(kHomePhone) + "  " + raw(kWorkPhone);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace orvan::formats
