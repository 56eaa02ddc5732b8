/*
 * Makes cards for tests and turns them into card-file bytes and back. CardFileBytes lays the raw
 * records end to end with nothing between, and RecordsOf cuts that layout apart again.
 */
#include "cards/testing/card_fixtures.h"

#include <algorithm>

namespace orvan::test {

CardRecord MakeCard(std::initializer_list<std::pair<int, std::string_view>> fields, int16_t month, int16_t day,
                    int16_t year) {
  CardRecord c = CardRecord::Blank();
  for (const auto& [field, text] : fields) c.SetText(field, text);
  c.SetDate(kBirthMonth, month);
  c.SetDate(kBirthDay, day);
  c.SetDate(kBirthYear, year);
  return c;
}

std::string CardFileBytes(const std::vector<CardRecord>& cards) {
  std::string out;
  for (const CardRecord& c : cards) out.append(reinterpret_cast<const char*>(c.bytes.data()), kRecordSize);
  return out;
}

std::vector<CardRecord> RecordsOf(std::string_view bytes) {
  std::vector<CardRecord> out;
  // A whole record must still fit: two and a half records give two cards, empty input none.
  for (size_t off = 0; off + kRecordSize <= bytes.size(); off += kRecordSize) {
    CardRecord c;
    std::copy_n(bytes.data() + off, kRecordSize, reinterpret_cast<char*>(c.bytes.data()));
    out.push_back(c);
  }
  return out;
}

}  // namespace orvan::test
