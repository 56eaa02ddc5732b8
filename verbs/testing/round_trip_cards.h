#pragma once
// The cards the round-trip tests of export and import move out and back.
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "cards/testing/card_fixtures.h"

namespace orvan::test {

// The bytes of each card after RecNo, which a load renumbers anyway.
inline std::vector<std::string> Contents(const std::vector<CardRecord>& cards) {
  std::vector<std::string> out;
  for (const CardRecord& c : cards)
    out.emplace_back(reinterpret_cast<const char*>(c.bytes.data()) + 2, kRecordSize - 2);
  return out;
}

inline CardRecord FullWidth(char ch) {
  CardRecord c = CardRecord::Blank();
  for (int f = 0; f < kFieldCount; ++f)
    if (!LayoutOf(f).is_integer) c.SetText(f, std::string(static_cast<size_t>(LayoutOf(f).width), ch));
  c.SetDate(kBirthMonth, 12);
  c.SetDate(kBirthDay, 31);
  c.SetDate(kBirthYear, 99);
  return c;
}

// Cards that must come back byte for byte: full width, code page 437
// letters and box characters, the characters vCard and CSV escape, leading
// blanks, empty fields, and dates of every kind the record can hold; and
// last a card with every field blank, which an import never writes.
inline std::vector<CardRecord> RoundTripCards() {
  std::vector<CardRecord> cards;
  cards.push_back(FullWidth('W'));
  cards.push_back(FullWidth('\x82'));  // é: two UTF-8 octets each, folded mid-line
  cards.push_back(MakeCard({{kLastName,
                             "Nu\xa4"
                             "ez"},
                            {kFirstName, "J\x81rgen"},
                            {kHomeAddress, "\xda\xc4\xc4\xbf \xb3 box \xc0\xc4\xd9 \xb0\xb1\xb2\xdb"},
                            {kInformation, "a,b;c\\d \"quoted\" 50% \xe1\xe6\xf1"}},
                           7, 4, 76));
  cards.push_back(MakeCard({{kLastName, "  Lead"}, {kCode, " x,y"}, {kWorkPhone, "555-0100"}}, -5, -9, -1));
  cards.push_back(MakeCard({{kFirstName, "OnlyFirst"}}, 0, 0, 0));
  cards.push_back(MakeCard({{kMiddleInitial, "Q"}}, 0, 0, 0));  // FN and N the initial alone
  cards.push_back(MakeCard({{kLastName, "Month"}}, 3, 0, 0));
  cards.push_back(MakeCard({{kLastName, "Wild"}}, 300, -32768, 32767));
  cards.push_back(MakeCard({{kLastName, "Y2K"}}, 2, 29, 0));
  cards.push_back(MakeCard({}, 0, 0, 0));  // every field blank
  return cards;
}

}  // namespace orvan::test
