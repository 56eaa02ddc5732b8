#pragma once
// North American telephone numbers as people write them: "(508) 555-0191",
// "+1 508 555 0191", "508.555.0191". The card import and the card editor
// both keep such a number as NNN-NNN-NNNN, by this one rule.
#include <optional>
#include <string>
#include <string_view>

namespace orvan {

// What may stand between the digits of a number: blanks, hyphens, dots,
// brackets and slashes, also the no-break blanks and Unicode hyphens that
// some programs write.
bool IsPhoneSeparator(char32_t c);

// The number as NNN-NNN-NNNN when it is North American: only digits and
// separators (IsPhoneSeparator) after an
// optional leading +; ten digits with an area code that starts with 2 to
// 9, or eleven with the country code 1 first (after a + the area code is
// not checked: +1 says North America). Otherwise nullopt.
std::optional<std::string> NorthAmericanNumber(std::u32string_view number);
// The same for code page 437 text, as a card field holds it.
std::optional<std::string> NorthAmericanNumberCp437(std::string_view bytes);

}  // namespace orvan
