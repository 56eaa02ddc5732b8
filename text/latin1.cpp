/*
 * Turns single-byte text into UTF-8 byte by byte: each byte gives one code point, which AppendUtf8
 * encodes.
 */
#include "text/latin1.h"

#include "text/utf8.h"

namespace orvan {

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  // Without the cast a negative char would widen to a huge code point; with it 0xE9 becomes
  // U+00E9.
  for (char b : bytes) AppendUtf8(out, static_cast<unsigned char>(b));
  return out;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  // 0x80..0x9F; 0 where the code page leaves a gap (kept as the C1 code).
  static constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  for (char b : bytes) {
    auto c = static_cast<unsigned char>(b);
    char32_t ch = c;
    // 0x80 takes entry 0 and becomes U+20AC; 0x81 finds a 0 there and stays U+0081.
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0) ch = kHigh[c - 0x80];
    AppendUtf8(out, ch);
  }
  return out;
}

}  // namespace orvan
