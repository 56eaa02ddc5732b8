/*
 * Fills a card of fixed-width fields and notes what was changed on the way. Text goes through Put
 * straight into the card, while phones and addresses wait in lists, because the place one gets
 * depends on the others. The whole-name methods look at the last and first name already stored, so
 * they belong after the values that carry those. Finish comes last: it places the lists, then
 * derives the reported name from the filled card.
 */
#include "formats/card_builder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "cards/report_name.h"
#include "formats/card_export.h"
#include "formats/text_convert.h"
#include "text/text_format.h"
#include "text/utf8.h"

namespace orvan::formats {
namespace {

constexpr size_t kShownValue = 60;

std::string TwoDigits(int y) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", y);
  return buf;
}

// Field numbers of one address block, so that Finish can write either place with the same code.
struct AddressFields {
  int street, city, region, zip;
};
constexpr AddressFields kHomeFields{kHomeAddress, kHomeCity, kHomeState, kHomeZip};
constexpr AddressFields kWorkFields{kWorkAddress, kWorkCity, kWorkState, kWorkZip};

// "12 Elm St, Springfield", as a report names an address it could not keep.
std::string AddressText(const Address& a) {
  std::string out;
  for (const AddressPart* p : {&a.street, &a.city, &a.region, &a.zip}) {
    std::string_view v = TrimSpace(p->value);
    if (v.empty()) continue;
    if (!out.empty()) out += ", ";
    out += v;
  }
  return out;
}

}  // namespace

bool ImportedCard::HoldsNothing() const {
  for (int f = 0; f < kFieldCount; ++f) {
    if (LayoutOf(f).is_integer ? card.Date(f) != 0 : !TrimRight(card.Text(f)).empty()) return false;
  }
  return true;
}

bool Address::Empty() const {
  for (const AddressPart* p : {&street, &city, &region, &zip})
    if (!TrimSpace(p->value).empty()) return false;
  return true;
}

std::string Shown(std::string_view utf8) {
  bool invalid = false;
  std::u32string text = DecodeUtf8(utf8, &invalid);
  std::u32string out;
  for (char32_t c : text) {
    // Tested before the character is added: a value of 60 characters is shown whole, and a 61st
    // brings the dots instead of itself.
    if (out.size() >= kShownValue) {
      out += U"...";
      break;
    }
    out.push_back(c);
  }
  return "\"" + EncodeUtf8(out) + "\"";
}

// Repeated words stay, so "Acme Acme" and "Acme" differ; case counts too.
std::vector<std::string> NameWords(std::string_view s) {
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

// Blank text counts as 0 and succeeds. On failure `out` is left as it was, so a caller's own
// default stands.
bool ParseInt16(std::string_view text, int16_t& out) {
  text = TrimSpace(text);
  if (text.empty()) {
    out = 0;
    return true;
  }
  if (text.front() == '+') text.remove_prefix(1);
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Text left over after the digits fails too, so "12a" is refused; 40000 parses as an int and
  // then fails the range.
  if (ec != std::errc() || ptr != text.data() + text.size() || v < -32768 || v > 32767) return false;
  out = static_cast<int16_t>(v);
  return true;
}

// The same fitted value is stored and described, so the note matches what the card got.
void CardBuilder::Put(int field, std::string_view utf8, const std::string& what) {
  const size_t width = static_cast<size_t>(LayoutOf(field).width);
  Fitted f = FitText(utf8, width);
  StoreText(out.card, field, f);
  std::string d = DescribeFit(f, width);
  if (!d.empty()) Note(what, d);
}

void CardBuilder::PutMiddleName(std::string_view utf8, const std::string& what) {
  std::string_view name = TrimSpace(utf8);
  if (name.empty()) return;
  std::u32string chars = DecodeUtf8(name, nullptr);
  std::string first;
  AppendUtf8(first, chars[0]);
  Put(kMiddleInitial, first, what);
  // "Q" and "Q." need no note, while "Quinn" is stored as "Q" and noted.
  std::u32string rest = chars.substr(1);
  if (!rest.empty() && rest != U".") Note(what, Shown(name) + " kept as its initial " + Shown(first));
}

void CardBuilder::PutWholeName(std::string_view utf8, const std::string& what) {
  std::string_view whole = TrimSpace(utf8);
  if (whole.empty() || !TrimRight(out.card.Text(kLastName)).empty() || !TrimRight(out.card.Text(kFirstName)).empty())
    return;
  // "Ann B. Smith" splits at its last blank into "Smith" and "Ann B."; a single word has no blank
  // and becomes the last name, with no first name.
  size_t sp = whole.find_last_of(' ');
  std::string_view last = sp == std::string_view::npos ? whole : whole.substr(sp + 1);
  std::string_view first = sp == std::string_view::npos ? std::string_view() : TrimSpace(whole.substr(0, sp));
  Put(kLastName, last, what + " last word");
  Put(kFirstName, first, what + " first words");
  Note(what,
       Shown(whole) + " taken as last name " + Shown(last) + (first.empty() ? "" : ", first name " + Shown(first)));
}

bool CardBuilder::NameWithoutPerson(std::string_view whole, const std::string& whole_what, std::string_view firm,
                                    const std::string& firm_what, const std::string& no_name) {
  if (!TrimRight(out.card.Text(kLastName)).empty() || !TrimRight(out.card.Text(kFirstName)).empty()) return false;
  whole = TrimSpace(whole);
  firm = TrimSpace(firm);
  // Without this test the firm "Acme Plumbing" would be split into last name "Plumbing" and first
  // name "Acme".
  if (!whole.empty() && !firm.empty() && NameWords(whole) == NameWords(firm)) {
    Put(kLastName, whole, whole_what);
    Note(whole_what, Shown(whole) + " taken whole as last name (the name of the firm, as " + firm_what + " gives it)");
    return true;
  }
  if (!whole.empty()) {
    PutWholeName(whole, whole_what);
    // False although a name was stored: it is taken for a person's, so the caller still reports
    // the firm as unplaced.
    return false;
  }
  if (firm.empty()) return false;
  Put(kLastName, firm, firm_what);
  Note(firm_what, Shown(firm) + " taken as last name (" + no_name + ")");
  return true;
}

void CardBuilder::PutCategory(std::string_view utf8, const std::string& what) {
  out.first_category = std::string(TrimSpace(utf8));
  // Goes to the front, so it leads even when OtherCategory was called earlier.
  out.categories.insert(out.categories.begin(), out.first_category);
  // Put does not always add a note; comparing the counts keeps an older, unrelated note from being
  // taken for the code's.
  const size_t before = out.notes.size();
  Put(kCode, utf8, what);
  if (out.notes.size() > before) out.code_note = out.notes.back();
}

void CardBuilder::OtherCategory(std::string_view utf8) { out.categories.emplace_back(TrimSpace(utf8)); }

void CardBuilder::PutBirthday(const Birthday& b, const std::string& what) {
  int year = 0;
  if (b.has_year) {
    year = b.year;
    // 1985 becomes 85 without a note; 1885 becomes 85 too, but is noted, being outside 1900 to
    // 2099. 2000 becomes 0, the value a date without a year also gets, which the check below
    // reports.
    if (year >= 100) {
      year %= 100;
      if (b.year < 1900 || b.year > 2099)
        Note(what, "year " + std::to_string(b.year) + " kept as its last two digits, " + TwoDigits(year));
    }
    if (year == 0)
      Note(what, "year " + std::to_string(b.year) + " kept as 00, which the card cannot tell from no year");
  }
  if (b.month == 0) Note(what, "only a year, which the card does not show without a month");
  out.card.SetDate(kBirthMonth, static_cast<int16_t>(b.month));
  out.card.SetDate(kBirthDay, static_cast<int16_t>(b.day));
  out.card.SetDate(kBirthYear, static_cast<int16_t>(year));
}

void CardBuilder::AddPhone(PhoneKind kind, std::string_view number, const std::string& what) {
  // Trimmed only for the test; the number itself is kept with its blanks.
  if (!TrimSpace(number).empty()) phones_.push_back({kind, std::string(number), what});
}

void CardBuilder::AddAddress(Address a) {
  if (!a.Empty()) addresses_.push_back(std::move(a));
}

void CardBuilder::Finish() {
  // Addresses: the first home and work ones in their places, any other in
  // a place left free.
  bool home = false, work = false;
  std::vector<bool> placed(addresses_.size(), false);
  auto put = [&](const Address& a, const AddressFields& f) {
    Put(f.street, a.street.value, a.street.what);
    Put(f.city, a.city.value, a.city.what);
    Put(f.region, a.region.value, a.region.what);
    Put(f.zip, a.zip.value, a.zip.what);
  };
  for (size_t i = 0; i < addresses_.size(); ++i) {
    const Place p = addresses_[i].place;
    // For kOther this refers to `work`, but the next line skips that address before anything is
    // set through it.
    bool& taken = p == Place::kHome ? home : work;
    if (p == Place::kOther || taken) continue;
    put(addresses_[i], p == Place::kHome ? kHomeFields : kWorkFields);
    taken = placed[i] = true;
  }
  // A second pass, so that an address of another kind cannot take a place that a later home or
  // work one claims. With other, home, other, the second goes to home first, then the first to
  // work, and the third is noted as not kept.
  for (size_t i = 0; i < addresses_.size(); ++i) {
    if (placed[i]) continue;
    if (home && work) {
      Note(addresses_[i].what, Shown(AddressText(addresses_[i])) + " not kept (home and work addresses are taken)");
      continue;
    }
    put(addresses_[i], !home ? kHomeFields : kWorkFields);
    (!home ? home : work) = true;
  }
  PlacedPhones phones = PlacePhones(out.card, phones_, as_written);
  out.notes.insert(out.notes.end(), phones.notes.begin(), phones.notes.end());
  out.name = ReportedName(out.card);
}

}  // namespace orvan::formats
