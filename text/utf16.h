#pragma once
// UTF-16, as some programs write their vCard and CSV files.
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
  // The end of the text: what is left unfinished gives U+FFFD.
  void Finish(std::string& utf8);

 private:
  void Unit(char16_t unit, std::string& utf8);

  bool big_endian_;
  int odd_byte_ = -1;  // the first byte of a unit, waiting for the second
  char16_t high_ = 0;  // a high surrogate, waiting for its low one
};

}  // namespace orvan
