#pragma once
// A field's value as a person sees it: the screen shows a blank for a space,
// a zero byte and 0xFF alike, so none of them at either end is part of it.
// Every report, label, list and choice of cards (--only) compares and shows
// this value.
#include <string>
#include <string_view>

#include "cards/card_record.h"

namespace orvan {

// The field's bytes (code page 437) without what shows as blank at its ends.
std::string_view ShownValue(const CardRecord& card, int field);
// The same, in UTF-8.
std::string ShownValueUtf8(const CardRecord& card, int field);

}  // namespace orvan
