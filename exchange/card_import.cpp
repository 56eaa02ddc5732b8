#include "exchange/card_import.h"

#include <algorithm>
#include <vector>

#include "exchange/card_export.h"
#include "exchange/vcard_properties.h"
#include "text/text_format.h"

namespace orvan::exchange {
namespace {

void NoteVersion(VcardIn& in, const std::string& version) {
  if (version.empty())
    in.out.notes.push_back("VERSION: missing, read as 3.0");
  else if (version != "2.1" && version != "3.0" && version != "4.0")
    in.out.notes.push_back("VERSION: " + Shown(version) + " unknown, read as 4.0");
}

// Each property by its row; a property with no row has no place on the card.
void ReadProperties(VcardIn& in, const std::vector<VcardProperty>& properties) {
  const auto rows = VcardProperties();
  std::vector<bool> seen(rows.size(), false);
  for (const VcardProperty& p : properties) {
    const VcardPropertyRow* row = FindVcardProperty(p.name);
    bool read = true;
    if (!row) {
      in.NotKept(p, "no place on the card");
    } else if (auto n = static_cast<size_t>(row - rows.data()); row->once && seen[n]) {
      in.NotKept(p, std::string("a second ") + row->name);
      read = false;
    } else {
      seen[n] = true;
      read = row->read(in, p);
    }
    if (read && p.Param("CHARSET")) {
      DecodedText d = DecodeText(p, "");
      if (!d.charset_note.empty()) in.Note(p.Label(), d.charset_note);
    }
  }
}

// Words of a name, for telling whether FN says more than N.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == ',' || c == '\t' || c == '\n') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  std::sort(out.begin(), out.end());
  return out;
}

// The name from FN where N gives none; a word where FN says more than N.
void NameFromFn(VcardIn& in) {
  std::string_view f = TrimSpace(in.fn);
  if (!in.have_n && !f.empty()) {
    // No structured name: the last word of FN is the last name.
    size_t sp = f.find_last_of(' ');
    std::string_view last = sp == std::string_view::npos ? f : f.substr(sp + 1);
    std::string_view first = sp == std::string_view::npos ? std::string_view() : TrimSpace(f.substr(0, sp));
    in.Put(kLastName, last, "FN last word");
    in.Put(kFirstName, first, "FN first words");
    in.Note("FN", "no N; the name is taken from FN " + Shown(in.fn));
  } else if (in.have_n && in.have_fn && Words(in.fn) != Words(in.n_words)) {
    in.Note("FN", "not kept (the card keeps the name from N): " + Shown(in.fn));
  }
}

}  // namespace

ImportedCard VcardToCard(const VcardEntry& entry) {
  VcardIn in;
  in.out.notes = entry.notes;
  NoteVersion(in, entry.version);
  for (const VcardProperty& p : entry.properties)
    if (p.name == kDobProperty && !in.dob) in.dob = &p;
  ReadProperties(in, entry.properties);
  PlaceTheOthers(in);
  NameFromFn(in);
  std::string name(TrimSpace(in.fn));
  in.out.name = name.empty() ? CardName(in.out.card) : name;
  return in.out;
}

}  // namespace orvan::exchange
