/*
 * Turns UTF-16 bytes into UTF-8 and guesses the byte order of unmarked text. Decode pairs bytes
 * into units and Unit joins surrogate pairs; a half unit or a high surrogate waits in the decoder
 * between calls, so Finish must follow the last piece.
 */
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
    ++offset_;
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
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      AppendUtf8(utf8, 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00u));
      return;
    }
    // Only the waiting surrogate is replaced; the unit in hand goes on below and may itself start
    // a pair.
    AppendUtf8(utf8, kReplacement);
  }
  if (IsHigh(unit)) {
    high_ = unit;
    // `offset_` already counts both bytes of this unit.
    high_at_ = offset_ - 2;
  } else {
    AppendUtf8(utf8, IsLow(unit) ? kReplacement : unit);
  }
}

std::optional<size_t> Utf16Decoder::Finish(std::string& utf8) {
  std::optional<size_t> broken;
  // The surrogate began before any odd byte, so it is tested first; both together give one U+FFFD.
  if (high_ != 0) {
    broken = high_at_;
  } else if (odd_byte_ >= 0) {
    broken = offset_ - 1;
  }
  if (broken) AppendUtf8(utf8, kReplacement);
  high_ = 0;
  odd_byte_ = -1;
  return broken;
}

Utf16Order GuessUtf16(std::string_view head) {
  const size_t units = head.size() / 2;
  if (units < 2) return Utf16Order::kNone;
  size_t zero_first = 0, zero_second = 0;
  for (size_t u = 0; u < units; ++u) {
    const bool first = head[2 * u] == '\0', second = head[2 * u + 1] == '\0';
    if (first && second) return Utf16Order::kNone;
    zero_first += first;
    zero_second += second;
  }
  if (zero_first == 0 && 2 * zero_second >= units) return Utf16Order::kLittleEndian;
  if (zero_second == 0 && 2 * zero_first >= units) return Utf16Order::kBigEndian;
  return Utf16Order::kNone;
}

}  // namespace orvan
