#pragma once
// Code page 437, the character set of the screen and of the card files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvan {

// The Unicode character a code page 437 byte shows as.
char32_t Cp437ToUnicode(uint8_t byte);
// The same character in UTF-8.
std::string_view Cp437Utf8(uint8_t byte);
// Code page 437 bytes as UTF-8, each byte as the character the screen shows.
std::string Cp437ToUtf8(std::string_view bytes);
// The byte for a typed character: printable ASCII, the characters of
// 0x80-0xFF and a few look-alikes; nothing for the others, and never a
// control code.
std::optional<uint8_t> UnicodeToCp437(char32_t ch);
// Converts UTF-8 text (the program's own literals) to code page 437 bytes.
std::string Cp437FromUtf8(std::string_view utf8);

}  // namespace orvan
