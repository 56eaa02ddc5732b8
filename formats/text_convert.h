#pragma once
// Text between the card file's code page 437 and the UTF-8 of vCard and CSV
// files, with an account of every character that did not survive.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cards/card_record.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace orvan::formats {

// A text field of a card as UTF-8, trailing blanks left off. Zero bytes read
// as blanks (the form shows them so); *zero_bytes tells that there were some.
std::string FieldUtf8(const CardRecord& card, int field, bool* zero_bytes = nullptr);

// What happened to a value on its way into a text field.
struct Fitted {
  std::string bytes;  // code page 437, at most the field's width
  // Characters with no code page 437 form, each once, and what went in for
  // them: a plain-letter form where there is one ("L" for "Ł"), else "?".
  std::vector<std::pair<char32_t, std::string>> unmapped;
  bool invalid_utf8 = false;
  bool line_breaks = false;  // line breaks or tabs written as blanks
  bool cut = false;          // longer than the field
  size_t length = 0;         // characters in the value before cutting
};
Fitted FitText(std::string_view utf8, size_t width);
// A one-line account of a Fitted value ("" when it went in whole): what
// was kept and why: kept as "Lodz" (no code page 437 form: Ł as L, ź as z).
std::string DescribeFit(const Fitted& f, size_t width);

// The plain ASCII form of a character ("L" for "Ł", "EUR" for "€"), or ""
// when there is none.
std::string PlainForm(char32_t ch);

// Stores a fitted value in a text field of the card.
void StoreText(CardRecord& card, int field, const Fitted& f);

}  // namespace orvan::formats
