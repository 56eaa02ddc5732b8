#pragma once
// UTF-16, as some programs write their vCard and CSV files.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvan {

// UTF-16 bytes in, UTF-8 out, in pieces of any length: a character cut
// between two pieces is completed by the next. An unpaired surrogate, or a
// byte left alone at the end, gives U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

  // Appends the characters that `bytes` completes to `utf8`.
  void Decode(std::string_view bytes, std::string& utf8);
  // The end of the text: what is left unfinished gives U+FFFD. Returns
  // where that broken last unit began (a byte left alone, or a high
  // surrogate without its low one), counted in bytes from the first byte
  // given to Decode; nullopt when the text ended whole.
  std::optional<size_t> Finish(std::string& utf8);

 private:
  void Unit(char16_t unit, std::string& utf8);

  bool big_endian_;
  int odd_byte_ = -1;  // the first byte of a unit, waiting for the second
  char16_t high_ = 0;  // a high surrogate, waiting for its low one
  size_t offset_ = 0;  // the bytes taken so far
  size_t high_at_ = 0;  // where `high_` began
};

// Whether text without a byte order mark is UTF-16, told from its first
// bytes: ASCII text in UTF-16 has a zero byte in every second place (the
// second of each unit little-endian, the first big-endian), which no UTF-8
// or Windows-1252 text has. At least half the units of `head` must show it,
// and no unit may be zero as a whole (UTF-32 and binary files have such).
enum class Utf16Order { kNone, kLittleEndian, kBigEndian };
Utf16Order GuessUtf16(std::string_view head);

}  // namespace orvan
