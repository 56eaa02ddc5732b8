/*
 * Puts imported text into the fields of a card and keeps an account of what was changed on the
 * way. Put fits a value to its field's width and notes what DescribeFit says of it; PutPhone first
 * tries a shorter spelling and otherwise falls back on Put.
 */
#include "exchange/card_builder.h"

#include <charconv>

#include "exchange/text_convert.h"
#include "text/text_format.h"
#include "text/utf8.h"

namespace orvan::exchange {
namespace {

constexpr size_t kShownValue = 60;
constexpr size_t kPhoneWidth = 12;

}  // namespace

// Counts decoded characters, not bytes, so the cut cannot split a UTF-8 sequence: 60 characters
// come back whole, 61 become 60 and "...".
std::string Shown(std::string_view utf8) {
  bool invalid = false;
  std::u32string text = DecodeUtf8(utf8, &invalid);
  std::u32string out;
  for (char32_t c : text) {
    if (out.size() >= kShownValue) {
      out += U"...";
      break;
    }
    out.push_back(c);
  }
  return "\"" + EncodeUtf8(out) + "\"";
}

// Blank text reads as 0 and succeeds. "12x" and "40000" fail and leave `out` alone; the range is
// checked in an int, before the narrowing.
bool ParseInt16(std::string_view text, int16_t& out) {
  text = TrimSpace(text);
  if (text.empty()) {
    out = 0;
    return true;
  }
  if (text.front() == '+') text.remove_prefix(1);
  int v = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size() || v < -32768 || v > 32767) return false;
  out = static_cast<int16_t>(v);
  return true;
}

void CardBuilder::Put(int field, std::string_view utf8, const std::string& what) {
  const size_t width = static_cast<size_t>(LayoutOf(field).width);
  Fitted f = FitText(utf8, width);
  StoreText(out.card, field, f);
  std::string d = DescribeFit(f, width);
  if (!d.empty()) Note(what, d);
}

void CardBuilder::PutPhone(int field, std::string_view utf8, const std::string& what) {
  bool invalid = false;
  if (DecodeUtf8(utf8, &invalid).size() > kPhoneWidth) {
    std::string digits;
    for (char c : utf8)
      if (c >= '0' && c <= '9') digits.push_back(c);
    if (digits.size() == 11 && digits[0] == '1') digits.erase(0, 1);
    bool only_number =
        utf8.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos;
    // "+1 (212) 555-0134" gives 11 digits, loses the leading 1 and becomes "212-555-0134", exactly
    // 12 characters. A letter, as in "ext 5", sends the value to Put as written.
    if (digits.size() == 10 && only_number) {
      std::string v = digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6);
      out.card.SetText(field, v);
      Note(what, "longer than 12 characters (" + Shown(utf8) + "), written as \"" + v + "\"");
      return;
    }
  }
  Put(field, utf8, what);
}

}  // namespace orvan::exchange
