// The vCard and CSV readers of orvan-cards: the first byte picks the reader,
// the rest is the file. Every card read must hold only what the card form
// can show, and must come back byte for byte through an export and a
// second import, with nothing to report.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "exchange/card_export.h"
#include "exchange/card_import.h"
#include "exchange/csv_columns.h"
#include "exchange/csv_reader.h"
#include "exchange/vcard_reader.h"
#include "fuzz/fuzz_check.h"

using namespace orvan;
using namespace orvan::exchange;

namespace {

using fuzz::Fail;

void CheckCard(const CardRecord& c) {
  for (int f = 0; f < kFieldCount; ++f) {
    if (LayoutOf(f).is_integer) continue;
    for (char b : c.Text(f)) {
      auto u = static_cast<unsigned char>(b);
      if (u < 0x20 || u == 0x7F) Fail("a control code in field " + std::to_string(f));
    }
  }
  std::vector<std::string> notes;
  const std::string vcard = CardToVcard(c, notes);
  if (!notes.empty()) Fail("an imported card has something the export cannot give back");
  std::istringstream in(vcard);
  VcardReader reader(in);
  VcardEntry e;
  if (!reader.Next(e)) Fail("the export of a card reads as no card");
  ImportedCard back = VcardToCard(e);
  if (!back.notes.empty()) Fail("the export of a card reports: " + back.notes.front());
  CardRecord a = c, b = back.card;
  a.SetRecNo(0);
  b.SetRecNo(0);
  if (!(a == b)) Fail("a card changed on its way through a vCard");

  const std::string csv = CsvHeader() + CardToCsv(c, notes);
  std::istringstream csv_in(csv);
  CsvReader rows(csv_in);
  std::vector<std::string> header, row;
  if (!rows.Next(header) || !rows.Next(row)) Fail("the CSV of a card reads as no row");
  ImportedCard from_csv = CsvLayout(header).RowToCard(row);
  CardRecord d = from_csv.card;
  d.SetRecNo(0);
  if (!from_csv.notes.empty() || !(a == d)) Fail("a card changed on its way through CSV");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::istringstream in(file);
  int cards = 0;
  if (data[0] & 1) {
    CsvReader reader(in);
    std::vector<std::string> row;
    if (!reader.Next(row)) return 0;
    CsvLayout layout(row);
    while (reader.Next(row) && ++cards < 200) CheckCard(layout.RowToCard(row).card);
  } else {
    VcardReader reader(in);
    VcardEntry e;
    while (reader.Next(e) && ++cards < 200) {
      if (e.properties.size() > VcardReader::kMaxProperties) Fail("a card past its bound");
      CheckCard(VcardToCard(e).card);
    }
  }
  return 0;
}
