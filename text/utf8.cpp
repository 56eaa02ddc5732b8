/*
 * Encodes code points as UTF-8 and decodes UTF-8 strictly. ReadUtf8Char holds the rules for a
 * valid character; DecodeUtf8 calls it at each position and, where it returns 0, puts one U+FFFD
 * and skips the broken sequence. AppendUtf8 does not check its input, so its callers must pass a
 * valid code point.
 */
#include "text/utf8.h"

#include <algorithm>

namespace orvan {
namespace {

// The length a lead byte announces: 2 to 4, 0 for a byte no character starts with.
size_t Utf8LengthOfLead(unsigned char c) {
  return (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  char b[4];
  size_t n;
  if (c < 0x800) {
    b[0] = static_cast<char>(0xC0 | (c >> 6));
    n = 2;
  } else if (c < 0x10000) {
    b[0] = static_cast<char>(0xE0 | (c >> 12));
    b[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<char>(0xF0 | (c >> 18));
    b[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    b[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    n = 4;
  }
  // The last byte holds the low six bits at every length: U+20AC gives E2 82 AC.
  b[n - 1] = static_cast<char>(0x80 | (c & 0x3F));
  out.append(b, n);
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t ch : text) AppendUtf8(out, ch);
  return out;
}

size_t ReadUtf8Char(std::string_view s, size_t i, char32_t& ch) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ch = c;
    return 1;
  }
  const size_t len = Utf8LengthOfLead(c);
  char32_t cp = len == 2 ? c & 0x1Fu : len == 3 ? c & 0x0Fu : c & 0x07u;
  // The smallest code that needs this length; C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  const char32_t min = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
  if (len == 0 || i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  ch = cp;
  return len;
}

std::u32string DecodeUtf8(std::string_view s, bool* invalid) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    if (size_t len = ReadUtf8Char(s, i, cp)) {
      out.push_back(cp);
      i += len;
      continue;
    }
    // The flag is only ever set, so the caller must clear it first.
    if (invalid) *invalid = true;
    out.push_back(0xFFFD);
    // Skip the lead byte and any continuation bytes that belong to it.
    const size_t len = Utf8LengthOfLead(static_cast<unsigned char>(s[i]));
    // At least one byte is skipped, or the loop would not end. E2 82 41 loses two bytes to one
    // U+FFFD, and the 41 is then read as "A".
    ++i;
    for (size_t n = 1;
         n < std::max<size_t>(len, 1) && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++n)
      ++i;
  }
  return out;
}

}  // namespace orvan
