/*
 * Parses a comma list once into two parallel forms, code page 437 for comparing with a card's code
 * and UTF-8 for comparing with names, both upper-cased so that each query is a plain equality
 * test.
 */
#include "cards/code_choice.h"

#include "cards/shown_value.h"
#include "text/cp437.h"
#include "text/text_format.h"

namespace orvan {

CodeChoice::CodeChoice(std::string_view list, bool longer_names) : text_(TrimSpace(list)) {
  if (text_.empty()) throw CodeChoiceError("no look-up code given");
  const size_t width = static_cast<size_t>(LayoutOf(kCode).width);
  size_t at = 0;
  for (;;) {
    const size_t comma = text_.find(',', at);
    // For the last entry comma is npos, and substr cuts the oversized count at the end.
    const std::string_view entry = TrimSpace(std::string_view(text_).substr(at, comma - at));
    if (entry.empty()) throw CodeChoiceError("an empty look-up code in \"" + text_ + "\"");
    const std::string code = Cp437FromUtf8(entry);
    // Measured after conversion, one byte a character: "été" is 5 bytes in UTF-8 but 3 here.
    if (code.size() > width && !longer_names)
      throw CodeChoiceError(std::string(entry) + ": a look-up code has at most " + std::to_string(width) +
                            " characters");
    codes_.push_back(UpperAZ(TrimShownBlanks(code)));
    names_.push_back(UpperAZ(entry));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
}

bool CodeChoice::Chooses(const CardRecord& card) const {
  const std::string shown = UpperAZ(ShownValue(card, kCode));
  for (const std::string& c : codes_)
    if (c == shown) return true;
  return false;
}

bool CodeChoice::ChoosesName(std::string_view utf8) const {
  const std::string name = UpperAZ(TrimSpace(utf8));
  for (const std::string& n : names_)
    if (n == name) return true;
  return false;
}

}  // namespace orvan
