/*
 * Rewrites text one character at a time so that control characters and broken UTF-8 appear as
 * plain ASCII, and copies the rest unchanged.
 */
#include "text/show_controls.h"

#include "text/utf8.h"

namespace orvan {
namespace {

void AppendHex(std::string& out, unsigned value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out.push_back(kDigits[(value >> 4) & 0xF]);
  out.push_back(kDigits[value & 0xF]);
}

}  // namespace

std::string ShowControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t ch = 0;
    const size_t len = ReadUtf8Char(text, i, ch);
    // No character could be read here. Only one byte is passed over, so a good character right
    // behind it is still found.
    if (len == 0) {
      AppendHex(out, static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (ch < 0x20 || ch == 0x7F) {
      out.push_back('^');
      // Flipping bit 0x40 turns 0x1B into '[' and 0x7F into '?'.
      out.push_back(static_cast<char>(ch ^ 0x40));
    } else if (ch >= 0x80 && ch <= 0x9F) {
      AppendHex(out, static_cast<unsigned>(ch));
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

}  // namespace orvan
