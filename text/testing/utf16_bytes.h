#pragma once
// Text for the tests of UTF-16 input: UTF-8 as UTF-16 bytes behind their
// byte order mark.
#include <string>

#include "text/utf8.h"

namespace orvan::test {

inline std::string Utf16Bytes(const std::string& utf8, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto unit = [&](char32_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{hi, lo} : std::string{lo, hi};
  };
  for (char32_t ch : DecodeUtf8(utf8, nullptr)) {
    if (ch < 0x10000) {
      unit(ch);
    } else {
      unit(0xD800 + ((ch - 0x10000) >> 10));
      unit(0xDC00 + ((ch - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace orvan::test
