#include "exchange/card_import.h"

#include <algorithm>
#include <vector>

#include "exchange/card_export.h"
#include "exchange/vcard_properties.h"
#include "text/text_format.h"

namespace orvan::exchange {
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

// True when every word of FN is a word of N, or the initial of one
// ("Q." for "Quinlan"): then FN says nothing that N does not.
bool SaysNoMore(const std::string& fn, const std::string& n) {
  std::vector<std::string> left = Words(n);
  for (const std::string& w : Words(fn)) {
    auto same = std::find(left.begin(), left.end(), w);
    if (same == left.end() && w.size() == 2 && w[1] == '.')
      same = std::find_if(left.begin(), left.end(), [&](const std::string& l) { return l[0] == w[0]; });
    if (same == left.end()) return false;
    left.erase(same);
  }
  return true;
}

// The name from FN where N gives none; a word where FN says more than N.
void NameFromFn(VcardIn& in) {
  if (!in.have_n)
    in.PutWholeName(in.fn, "FN");
  else if (in.have_fn && !SaysNoMore(in.fn, in.n_words))
    in.Note("FN", Shown(in.fn) + " not kept (the name is taken from N)");
}

}  // namespace

ImportedCard VcardToCard(const VcardEntry& entry) {
  VcardIn in;
  in.out.notes = entry.notes;
  NoteVersion(in, entry.version);
  for (const VcardProperty& p : entry.properties)
    if (p.name == kDobProperty && !in.dob) in.dob = &p;
  ReadProperties(in, entry.properties);
  NameFromFn(in);
  in.Finish();
  return in.out;
}

}  // namespace orvan::exchange
