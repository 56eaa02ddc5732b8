#include "formats/card_import.h"

#include <algorithm>
#include <vector>

#include "formats/card_export.h"
#include "formats/vcard_properties.h"
#include "text/text_format.h"

namespace orvan::formats {
namespace {

// A missing VERSION is read as 3.0 without a word: nothing is lost by it.
void NoteVersion(VcardIn& in, const std::string& version) {
  if (!version.empty() && version != "2.1" && version != "3.0" && version != "4.0")
    in.Note("VERSION", Shown(version) + " unknown, read as 4.0");
}

// Each property by its row; a property with no row has no place on the card.
void ReadProperties(VcardIn& in, const std::vector<VcardProperty>& properties) {
  const auto rows = VcardProperties();
  std::vector<bool> seen(rows.size(), false);
  for (const VcardProperty& p : properties) {
    const VcardPropertyRow* row = FindVcardProperty(p.name);
    bool read = true;
    if (!row) {
      in.Unplaced(p.name);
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

// True when every word of FN is a word of N, or the initial of one
// ("Q." for "Quinlan"): then FN says nothing that N does not.
bool SaysNoMore(const std::string& fn, const std::string& n) {
  std::vector<std::string> left = NameWords(n);
  for (const std::string& w : NameWords(fn)) {
    auto same = std::find(left.begin(), left.end(), w);
    if (same == left.end() && w.size() == 2 && w[1] == '.')
      same = std::find_if(left.begin(), left.end(), [&](const std::string& l) { return l[0] == w[0]; });
    if (same == left.end()) return false;
    left.erase(same);
  }
  return true;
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
                                     (!f.empty() && SaysNoMore(in.fn, in.n_words)));
  std::vector<std::string> org;
  if (in.org)
    for (const std::string& part : SplitComponents(in.org->value)) org.push_back(DecodeText(*in.org, part).utf8);
  const std::string org_name = org.empty() ? std::string() : std::string(TrimSpace(org[0]));
  bool names_firm = false;
  if (!n_names) {
    names_firm = in.NameWithoutPerson(in.fn, "FN", org_name, in.org ? in.org->Label() : std::string("ORG"),
                                      "neither N nor FN gives a name");
  } else if (in.have_fn && !SaysNoMore(in.fn, in.n_words)) {
    in.Note("FN", Shown(in.fn) + " not kept (the name is taken from N)");
  }
  if (!in.org) return;
  if (!names_firm) {
    in.Unplaced(in.org->name);
    return;
  }
  for (size_t i = 1; i < org.size(); ++i)
    if (!TrimSpace(org[i]).empty()) in.Unplaced(in.org->name + " unit");
}

}  // namespace

ImportedCard VcardToCard(const VcardEntry& entry) {
  VcardIn in;
  in.out.notes = entry.notes;
  NoteVersion(in, entry.version);
  for (const VcardProperty& p : entry.properties)
    if (p.name == kDobProperty && !in.dob) in.dob = &p;
  ReadProperties(in, entry.properties);
  NameFromFnOrOrg(in);
  in.Finish();
  return in.out;
}

}  // namespace orvan::formats
