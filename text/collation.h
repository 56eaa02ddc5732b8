#pragma once
// The order a person expects of names in code page 437: a letter with an
// accent sorts with its plain letter (é with e, ñ with n, æ as ae, ß as ss),
// capitals with small letters, apostrophes, hyphens and other punctuation
// are passed over, a blank comes before any letter. Accents, then case, then
// the punctuation and the bytes themselves only break ties, in that order.
#include <initializer_list>
#include <string>
#include <string_view>

namespace orvan {

// A key for code page 437 texts taken in the order given (last name, then
// first name): two keys compare as plain strings in the order of their texts.
// What shows as blank at either end (text_format.h) does not count.
std::string CollationKey(std::initializer_list<std::string_view> texts);

}  // namespace orvan
