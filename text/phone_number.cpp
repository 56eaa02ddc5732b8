/*
 * Recognises North American telephone numbers: it collects the digits, refuses any character that
 * is neither digit nor separator, then decides by the digit count and the leading digits. Code
 * page 437 text is first turned into characters and goes through the same check.
 */
#include "text/phone_number.h"

#include "text/cp437.h"

namespace orvan {

bool IsPhoneSeparator(char32_t c) {
  return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/' || c == 0xA0 || c == 0x202F ||
         (c >= 0x2010 && c <= 0x2015);
}

namespace {
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<std::string> NorthAmericanNumber(std::u32string_view number) {
  std::string digits;
  bool plus = false;
  bool blanks_only = true;  // nothing but blanks so far: a + may come
  for (char32_t c : number) {
    if (IsDigit(c)) {
      digits.push_back(static_cast<char>(c));
    } else if (c == '+' && blanks_only) {
      plus = true;
    } else if (!IsPhoneSeparator(c)) {
      return std::nullopt;
    }
    // A bracket, a digit or the + itself ends the place for a +, so "(+1" and "++1" are refused.
    if (c != ' ') blanks_only = false;
  }
  auto area_ok = [](char c) { return c >= '2' && c <= '9'; };
  std::string ten;
  if (plus) {
    // "+508 555 0191" has only ten digits, so ten stays empty and the number is refused.
    if (digits.size() == 11 && digits[0] == '1') ten = digits.substr(1);
  } else if (digits.size() == 10 && area_ok(digits[0])) {
    ten = digits;
  } else if (digits.size() == 11 && digits[0] == '1' && area_ok(digits[1])) {
    ten = digits.substr(1);
  }
  if (ten.empty()) return std::nullopt;
  return ten.substr(0, 3) + "-" + ten.substr(3, 3) + "-" + ten.substr(6);
}

std::optional<std::string> NorthAmericanNumberCp437(std::string_view bytes) {
  std::u32string text;
  for (char b : bytes) text.push_back(Cp437ToUnicode(static_cast<uint8_t>(b)));
  return NorthAmericanNumber(text);
}

}  // namespace orvan
