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
    in.out.notes.emplace_back("VERSION: missing, read as 3.0");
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

bool IsBlank(const CardRecord& card, int field) { return TrimRight(card.Text(field)).empty(); }

// The name where N gives none: no N, or an empty one, as vCard 3.0
// exporters write for a firm. It comes from FN: a firm's name (FN says what
// ORG says) whole as the last name, else the last word of FN as the last
// name and the words before it as the first; with no FN, from ORG. Where N
// gives the name, a word is said when FN says more. An ORG that does not
// name the card has no place on it.
void NameFromFnOrOrg(VcardIn& in) {
  std::string_view f = TrimSpace(in.fn);
  // N names the card with a last or a first name, or with all that FN says
  // (an initial alone, as an export writes it, with FN the initial).
  const bool n_names = in.have_n && (!(IsBlank(in.out.card, kLastName) && IsBlank(in.out.card, kFirstName)) ||
                                     (!f.empty() && Words(in.fn) == Words(in.n_words)));
  const std::string no_n = in.have_n ? "N gives no name" : "no N";
  std::vector<std::string> org;
  if (in.org)
    for (const std::string& part : SplitComponents(in.org->value)) org.push_back(DecodeText(*in.org, part).utf8);
  const std::string org_name = org.empty() ? std::string() : std::string(TrimSpace(org[0]));
  bool names_firm = false;
  if (!n_names && !f.empty() && !org_name.empty() && Words(f) == Words(org_name)) {
    in.Put(kLastName, f, "FN");
    in.Note("FN", no_n + "; the name is taken from FN " + Shown(in.fn) + ", the name of the firm (ORG), whole");
    names_firm = true;
  } else if (!n_names && !f.empty()) {
    size_t sp = f.find_last_of(' ');
    std::string_view last = sp == std::string_view::npos ? f : f.substr(sp + 1);
    std::string_view first = sp == std::string_view::npos ? std::string_view() : TrimSpace(f.substr(0, sp));
    in.Put(kLastName, last, "FN last word");
    in.Put(kFirstName, first, "FN first words");
    in.Note("FN", no_n + "; the name is taken from FN " + Shown(in.fn));
  } else if (!n_names && !org_name.empty()) {
    in.Put(kLastName, org_name, in.org->Label());
    in.Note(in.org->Label(), no_n + " and no FN; the name is taken from ORG " + Shown(org_name));
    names_firm = true;
  } else if (in.have_fn && Words(in.fn) != Words(in.n_words)) {
    in.Note("FN", "not kept (the card keeps the name from N): " + Shown(in.fn));
  }
  if (!in.org) return;
  if (!names_firm) {
    in.NotKept(*in.org, "no place on the card");
    return;
  }
  for (size_t i = 1; i < org.size(); ++i)
    if (!TrimSpace(org[i]).empty())
      in.Note(in.org->Label(), "the unit has no place on the card, not kept: " + Shown(org[i]));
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
  NameFromFnOrOrg(in);
  std::string name(TrimSpace(in.fn));
  in.out.name = name.empty() ? CardName(in.out.card) : name;
  return in.out;
}

}  // namespace orvan::exchange
