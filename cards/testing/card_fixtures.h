#pragma once
// Cards and card-file bytes for the tests.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cards/card_record.h"

namespace orvan::test {

// Builds a card with the given text fields; dates default to 0.
CardRecord MakeCard(std::initializer_list<std::pair<int, std::string_view>> fields, int16_t month = 0, int16_t day = 0,
                    int16_t year = 0);
// The bytes of a card file holding `cards` in order.
std::string CardFileBytes(const std::vector<CardRecord>& cards);
// The records of a card file's bytes (a partial record at the end ignored).
std::vector<CardRecord> RecordsOf(std::string_view bytes);

}  // namespace orvan::test
