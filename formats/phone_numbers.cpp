/*
 * Turns telephone numbers into card text and shares them out between the two phone fields and
 * INFORMATION. PlacePhones works in passes: the first home and first work number, then the
 * remaining voice numbers, then the rest. Each try for a phone field goes through Placer::Put,
 * which asks PhoneFieldText for a form that fits whole. Numbers left without a field are queued
 * with their reason and written to INFORMATION only at the end, so the order of the queue is the
 * order of the text there.
 */
#include "formats/phone_numbers.h"

#include <algorithm>
#include <array>

#include "formats/card_builder.h"
#include "formats/text_convert.h"
#include "text/phone_number.h"
#include "text/text_format.h"
#include "text/utf8.h"

namespace orvan::formats {
namespace {

constexpr size_t kPhoneWidth = 12;

// Measured in code page 437 characters, not UTF-8 bytes: an "ö" counts once though it takes two
// bytes.
bool Fits(std::string_view utf8, size_t width) { return !FitText(utf8, width).cut; }

std::string WithoutSeparators(std::string_view utf8) {
  std::u32string out;
  for (char32_t c : DecodeUtf8(utf8, nullptr))
    if (!IsPhoneSeparator(c)) out.push_back(c);
  return EncodeUtf8(out);
}

// These must stay the kinds whose no_place is null in kKindWords: PlacePhones puts no_place into a
// message for every other kind.
bool IsVoice(PhoneKind k) {
  return k == PhoneKind::kHome || k == PhoneKind::kWork || k == PhoneKind::kCell || k == PhoneKind::kVoice;
}

// The word before a number in INFORMATION, and why it is not on a phone
// place when its kind has none.
struct KindWords {
  PhoneKind kind;
  const char* word;
  const char* no_place;
};
constexpr KindWords kKindWords[] = {
    {PhoneKind::kHome, "home", nullptr},
    {PhoneKind::kWork, "work", nullptr},
    {PhoneKind::kCell, "cell", nullptr},
    {PhoneKind::kVoice, "tel", nullptr},
    {PhoneKind::kFax, "fax", "no phone place for a fax number"},
    {PhoneKind::kPager, "pager", "no phone place for a pager number"},
    {PhoneKind::kDevice, "tel", "no phone place for a number of this kind"},
};

// Each PhoneKind needs a row in the table, since the result of the search is used without a check.
const KindWords& WordsOf(PhoneKind k) {
  return *std::find_if(std::begin(kKindWords), std::end(kKindWords), [&](const KindWords& w) { return w.kind == k; });
}

// The words that say what a number is for, the first of the table that a
// number has deciding.
constexpr PhoneWord kPhoneWords[] = {
    {"fax", PhoneKind::kFax},      {"pager", PhoneKind::kPager},   {"textphone", PhoneKind::kDevice},
    {"video", PhoneKind::kDevice}, {"modem", PhoneKind::kDevice},  {"isdn", PhoneKind::kDevice},
    {"bbs", PhoneKind::kDevice},   {"telex", PhoneKind::kDevice},  {"tty", PhoneKind::kDevice},
    {"mobile", PhoneKind::kCell},  {"cell", PhoneKind::kCell},     {"home", PhoneKind::kHome},
    {"work", PhoneKind::kWork},    {"business", PhoneKind::kWork},
};

// Points into the vector given to PlacePhones, which must stay unchanged until the queue is
// written out.
struct Waiting {
  const Phone* phone;
  const char* why;
};

class Placer {
 public:
  Placer(CardRecord& card, bool as_written) : card_(card), as_written_(as_written) {}

  // Puts the number on `field`; false when it cannot go there whole.
  bool Put(int field, const Phone& p) {
    std::optional<std::string> text = PhoneFieldText(p.number, as_written_);
    if (!text) return false;
    // The form fits by now; this pass makes the card's bytes and finds the characters that had to
    // be replaced, which DescribeFit then reports.
    Fitted f = FitText(*text, kPhoneWidth);
    StoreText(card_, field, f);
    if (std::string d = DescribeFit(f, kPhoneWidth); !d.empty()) out.notes.push_back(p.what + " " + d);
    return true;
  }

  // After INFORMATION: "...; cell +46 70 123 45 67".
  void ToInformation(const Waiting& w) {
    const Phone& p = *w.phone;
    const size_t width = static_cast<size_t>(LayoutOf(kInformation).width);
    std::string info(TrimRight(card_.Text(kInformation)));
    const std::string number(TrimSpace(p.number));
    // The form with separators is preferred; the compact one is tried only when that finds no
    // room.
    for (const std::string& form : {number, WithoutSeparators(number)}) {
      Fitted f = FitText(std::string(WordsOf(p.kind).word) + " " + form, width);
      std::string joined = info.empty() ? f.bytes : info + "; " + f.bytes;
      // The cut flag is needed beside the length: in an empty INFORMATION a cut form is just as
      // long as the field and would pass the length test.
      if (!f.cut && joined.size() <= width) {
        card_.SetText(kInformation, joined);
        out.notes.push_back(p.what + " " + Shown(number) + " put into INFORMATION (" + w.why + ")");
        return;
      }
    }
    out.notes.push_back(p.what + " " + Shown(number) + " not kept (" + w.why + "; no room in INFORMATION)");
  }

  PlacedPhones out;

 private:
  CardRecord& card_;
  bool as_written_;
};

}  // namespace

// Tries the forms from best to shortest. "+46 70 123 45 67" has 16 characters and is too long, but
// without its four blanks it is "+46701234567", exactly 12.
std::optional<std::string> PhoneFieldText(std::string_view number, bool as_written) {
  std::string_view t = TrimSpace(number);
  if (as_written) {
    if (Fits(number, kPhoneWidth)) return std::string(number);
  } else if (std::optional<std::string> kept = NorthAmericanNumber(DecodeUtf8(t, nullptr))) {
    return kept;
  }
  if (Fits(t, kPhoneWidth)) return std::string(t);
  std::string compact = WithoutSeparators(t);
  if (Fits(compact, kPhoneWidth)) return compact;
  return std::nullopt;
}

std::span<const PhoneWord> PhoneWords() { return kPhoneWords; }

PhoneKind PhoneKindOfLabel(std::string_view label) {
  const std::string lower = LowerAZ(label);
  // The word may stand anywhere in the label, even inside a longer one: "cellular" gives kCell.
  for (const PhoneWord& w : kPhoneWords)
    if (lower.find(w.word) != std::string::npos) return w.kind;
  return PhoneKind::kVoice;
}

PlacedPhones PlacePhones(CardRecord& card, const std::vector<Phone>& phones, bool as_written) {
  Placer placer(card, as_written);
  std::array<bool, 2> taken{false, false};  // home, work
  std::vector<bool> placed(phones.size(), false);
  std::vector<Waiting> waiting;
  constexpr const char* kTooLong = "longer than a phone field";
  // The first home and the first work number in their places.
  for (auto [kind, slot] : {std::pair{PhoneKind::kHome, 0}, std::pair{PhoneKind::kWork, 1}}) {
    for (size_t i = 0; i < phones.size(); ++i) {
      if (phones[i].kind != kind) continue;
      // Marked even when Put fails, so that the next pass does not queue the number a second time.
      // The field then stays free for another voice number.
      placed[i] = true;
      if (placer.Put(slot == 0 ? kHomePhone : kWorkPhone, phones[i]))
        taken[static_cast<size_t>(slot)] = true;
      else
        waiting.push_back({&phones[i], kTooLong});
      break;
    }
  }
  // The other voice numbers in a place left free; a second home number
  // on the work place (or the other way) is told.
  for (size_t i = 0; i < phones.size(); ++i) {
    if (placed[i] || !IsVoice(phones[i].kind)) continue;
    placed[i] = true;
    // The home place is filled first, so finding this slot taken means that both are.
    const size_t slot = !taken[0] ? 0 : 1;
    if (taken[slot]) {
      waiting.push_back({&phones[i], "home and work phones are taken"});
    } else if (!placer.Put(slot == 0 ? kHomePhone : kWorkPhone, phones[i])) {
      waiting.push_back({&phones[i], kTooLong});
    } else {
      taken[slot] = true;
      if (phones[i].kind == (slot == 0 ? PhoneKind::kWork : PhoneKind::kHome))
        placer.out.notes.push_back(phones[i].what + " " + Shown(TrimSpace(phones[i].number)) +
                                   (slot == 0 ? " kept as the home phone (the work phone is taken)"
                                              : " kept as the work phone (the home phone is taken)"));
    }
  }
  // Only fax, pager and device numbers are still unplaced here, so no_place is not null.
  for (size_t i = 0; i < phones.size(); ++i)
    if (!placed[i]) waiting.push_back({&phones[i], WordsOf(phones[i].kind).no_place});
  for (const Waiting& w : waiting) placer.ToInformation(w);
  return placer.out;
}

}  // namespace orvan::formats
