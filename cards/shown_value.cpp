/*
 * Trims the stored bytes before converting them, since the blanks are told by their code page 437
 * bytes.
 */
#include "cards/shown_value.h"

#include "text/cp437.h"
#include "text/text_format.h"

namespace orvan {

std::string_view ShownValue(const CardRecord& card, int field) { return TrimShownBlanks(card.Text(field)); }

std::string ShownValueUtf8(const CardRecord& card, int field) { return Cp437ToUtf8(ShownValue(card, field)); }

}  // namespace orvan
