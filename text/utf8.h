#pragma once
// UTF-8, the text of the terminal and of the files outside the card file.
#include <cstddef>
#include <string>
#include <string_view>

namespace orvan {

// The bytes of one character in UTF-8.
inline size_t Utf8Length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }
void AppendUtf8(std::string& out, char32_t c);
std::string EncodeUtf8(std::u32string_view text);
// The character that starts at s[i] (i < s.size()): its length in bytes, 1
// to 4, with the character in `ch`; 0 when the bytes there are not a
// character as DecodeUtf8 reads them.
size_t ReadUtf8Char(std::string_view s, size_t i, char32_t& ch);
// Decodes UTF-8 strictly: an overlong form, a surrogate, a code past
// U+10FFFF or a cut sequence gives U+FFFD and sets *invalid (when given).
std::u32string DecodeUtf8(std::string_view bytes, bool* invalid);

}  // namespace orvan
