#include "text/utf16.h"

#include "text/utf8.h"

namespace orvan {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void Utf16Decoder::Decode(std::string_view bytes, std::string& utf8) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (odd_byte_ < 0) {
      odd_byte_ = b;
      continue;
    }
    const auto first = static_cast<unsigned>(odd_byte_);
    odd_byte_ = -1;
    Unit(static_cast<char16_t>(big_endian_ ? first << 8 | b : b << 8 | first), utf8);
  }
}

void Utf16Decoder::Unit(char16_t unit, std::string& utf8) {
  if (high_ != 0) {
    const char16_t high = high_;
    high_ = 0;
    if (IsLow(unit)) {
      AppendUtf8(utf8, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00u));
      return;
    }
    AppendUtf8(utf8, kReplacement);
  }
  if (IsHigh(unit))
    high_ = unit;
  else
    AppendUtf8(utf8, IsLow(unit) ? kReplacement : unit);
}

void Utf16Decoder::Finish(std::string& utf8) {
  if (high_ != 0 || odd_byte_ >= 0) AppendUtf8(utf8, kReplacement);
  high_ = 0;
  odd_byte_ = -1;
}

}  // namespace orvan
