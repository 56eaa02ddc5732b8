#include "formats/vcard_merge.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "cards/card_record.h"
#include "formats/card_export.h"
#include "formats/card_import.h"
#include "formats/vcard_properties.h"
#include "formats/vcard_reader.h"

namespace orvan::formats {
namespace {

struct Line {
  std::string text;  // unfolded
  VcardProperty prop;
};

struct Card {
  std::string version;
  std::vector<Line> lines;  // between BEGIN and END, VERSION left out
  bool ok = false;
};

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

Card Parse(std::string_view bytes) {
  std::vector<std::string> logical;
  while (!bytes.empty()) {
    size_t end = bytes.find('\n');
    std::string_view l = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (!l.empty() && (l.front() == ' ' || l.front() == '\t') && !logical.empty())
      logical.back() += l.substr(1);
    else
      logical.emplace_back(l);
  }
  Card c;
  bool inside = false;
  for (const std::string& l : logical) {
    VcardProperty p;
    if (!ParseContentLine(l, p)) {
      if (inside && !l.empty()) return {};  // a line this cannot place
      continue;
    }
    const std::string value = Upper(p.value);
    if (p.name == "BEGIN" && value == "VCARD") {
      if (inside) return {};
      inside = true;
    } else if (p.name == "END" && value == "VCARD" && inside) {
      c.ok = true;
      break;
    } else if (inside && p.name == "VERSION") {
      c.version = p.value;
    } else if (inside) {
      c.lines.push_back({l, std::move(p)});
    }
  }
  return c;
}

// True for a line of a property the card reads: only these can give it a
// field.
bool ReadByCard(const Line& l) { return FindVcardProperty(l.prop.name) != nullptr; }

// The card the lines make (those of properties it does not read left out:
// they give it nothing).
CardRecord Convert(const std::string& version, const std::vector<const Line*>& lines) {
  VcardEntry e;
  e.version = version;
  for (const Line* l : lines)
    if (ReadByCard(*l)) e.properties.push_back(l->prop);
  return VcardToCard(e).card;
}

std::vector<const Line*> All(const Card& c) {
  std::vector<const Line*> out;
  for (const Line& l : c.lines) out.push_back(&l);
  return out;
}

// The fields in which two cards differ, one bit each.
uint32_t Differ(const CardRecord& a, const CardRecord& b) {
  uint32_t mask = 0;
  for (int f = 0; f < kFieldCount; ++f) {
    const bool same = LayoutOf(f).is_integer ? a.Date(f) == b.Date(f) : a.Text(f) == b.Text(f);
    if (!same) mask |= 1u << f;
  }
  return mask;
}

// More lines than this of properties the card reads, and the merge goes by
// whole properties, not line by line: each line is tried against the others.
constexpr size_t kMaxLinesTried = 64;

// The fields each line of the card gives the card it makes: those that come
// out otherwise without it (none for a line of a property the card does not
// read). Empty when there are too many lines to try.
std::vector<uint32_t> FieldsOfLines(const Card& c, const CardRecord& whole) {
  std::vector<size_t> read;
  for (size_t i = 0; i < c.lines.size(); ++i)
    if (ReadByCard(c.lines[i])) read.push_back(i);
  if (read.size() > kMaxLinesTried) return {};
  std::vector<uint32_t> out(c.lines.size(), 0);
  for (size_t i : read) {
    std::vector<const Line*> without;
    for (size_t j : read)
      if (j != i) without.push_back(&c.lines[j]);
    out[i] = Differ(Convert(c.version, without), whole);
  }
  return out;
}

bool IsIdentity(const std::string& name) { return name == "UID" || name == "REV" || name == "PRODID"; }

// The fields the properties of a name can give a card. N and FN both give
// the name, BDAY and X-ORVAN-DOB both the date: they are replaced together.
uint32_t GroupFields(const std::string& name, bool& together) {
  auto range = [](int from, int to) {
    uint32_t m = 0;
    for (int f = from; f <= to; ++f) m |= 1u << f;
    return m;
  };
  together = name == "N" || name == "FN" || name == "BDAY" || name == "X-ORVAN-DOB";
  if (name == "N" || name == "FN") return range(kLastName, kMiddleInitial);
  if (name == "BDAY" || name == "X-ORVAN-DOB") return range(kBirthMonth, kBirthYear);
  if (name == "TEL") return range(kHomePhone, kWorkPhone);
  if (name == "ADR") return range(kHomeAddress, kWorkZip);
  if (name == "CATEGORIES") return 1u << kCode;
  if (name == "NOTE") return 1u << kInformation;
  return 0;
}

// How closely a try follows the fields: line by line, property by property,
// or only what the card has no place for at all.
enum class Grain { kLine, kGroup, kForeign };

// Whether a line of either card is the one to write: for the old card,
// whether it stays; for the fresh one, whether it goes in.
bool Replaced(const Line& l, uint32_t line_fields, uint32_t changed, Grain grain) {
  bool together = false;
  const uint32_t group = GroupFields(l.prop.name, together);
  if (grain == Grain::kForeign) return group != 0;
  if (grain == Grain::kGroup || together) return (group & changed) != 0;
  return (line_fields & changed) != 0;
}

std::string Write(const std::string& version, const std::vector<const Line*>& lines) {
  std::string out = FoldLine("BEGIN:VCARD") + FoldLine("VERSION:" + version);
  for (const Line* l : lines) out += FoldLine(l->text);
  return out + FoldLine("END:VCARD");
}

std::string UidOf(const Card& c) {
  for (const Line& l : c.lines)
    if (l.prop.name == "UID") return l.prop.value;
  return "";
}

}  // namespace

std::string MergeVcard(const std::string& fresh_text, std::string_view old_text) {
  const Card fresh = Parse(fresh_text);
  const Card old = Parse(old_text);
  if (!fresh.ok || !old.ok || old.version == "2.1" || old.version.empty() ||
      Upper(old_text).find("QUOTED-PRINTABLE") != std::string::npos)
    return fresh_text;
  const CardRecord card = Convert(fresh.version, All(fresh));
  const CardRecord before = Convert(old.version, All(old));
  const uint32_t changed = Differ(card, before);
  if (changed == 0 && UidOf(old) == UidOf(fresh)) return std::string(old_text);

  // Three tries, each kept only when it reads back as the card: line by
  // line, then whole properties, then the card's own lines with only what
  // it has no place for kept from the old file.
  const std::vector<uint32_t> old_fields = FieldsOfLines(old, before);
  const std::vector<uint32_t> fresh_fields = FieldsOfLines(fresh, card);
  for (Grain grain : {Grain::kLine, Grain::kGroup, Grain::kForeign}) {
    if (grain == Grain::kLine && (old_fields.empty() || fresh_fields.empty())) continue;
    std::vector<const Line*> lines;
    for (size_t i = 0; i < old.lines.size(); ++i)
      if (!IsIdentity(old.lines[i].prop.name) &&
          !Replaced(old.lines[i], grain == Grain::kLine ? old_fields[i] : 0, changed, grain))
        lines.push_back(&old.lines[i]);
    for (size_t i = 0; i < fresh.lines.size(); ++i) {
      const Line& l = fresh.lines[i];
      if (IsIdentity(l.prop.name) || Replaced(l, grain == Grain::kLine ? fresh_fields[i] : 0, changed, grain))
        lines.push_back(&l);
    }
    if (Convert(old.version, lines) == card) return Write(old.version, lines);
  }
  return fresh_text;
}

}  // namespace orvan::formats
