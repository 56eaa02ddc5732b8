// The vCard and CSV readers of orvan-cards: the first byte picks the reader,
// the rest is the file (UTF-16 too, behind its byte order mark). Every card
// read must hold only what the card form can show, and must come back byte
// for byte through an export and a second import, with nothing to report.
// Every report line made of the input, and the input itself through the
// report's filter, must hold no control character but the line ends.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "cards/report_name.h"
#include "formats/card_export.h"
#include "formats/card_import.h"
#include "formats/csv_columns.h"
#include "formats/csv_layouts.h"
#include "formats/csv_reader.h"
#include "formats/input_text.h"
#include "formats/vcard_reader.h"
#include "fuzz/fuzz_check.h"
#include "text/show_controls.h"
#include "text/utf8.h"

using namespace orvan;
using namespace orvan::formats;

namespace {

using fuzz::Fail;

// What a terminal would act on: a control character other than a line
// end, or bytes that are not UTF-8.
void CheckShown(const std::string& text) {
  bool invalid = false;
  for (char32_t ch : DecodeUtf8(text, &invalid))
    if ((ch < 0x20 && ch != '\n') || (ch >= 0x7F && ch <= 0x9F)) Fail("a control character reaches the terminal");
  if (invalid) Fail("bytes that are not UTF-8 reach the terminal");
}

// The lines an import reports of a card and of the file, as they are shown.
void CheckNotes(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) CheckShown(ShowControls(note));
}

void CheckReport(const CardRecord& card, const std::vector<std::string>& notes) {
  CheckShown(ShowControls(ReportName(1, card)));
  CheckNotes(notes);
}

void CheckCard(const CardRecord& c) {
  for (int f = 0; f < kFieldCount; ++f) {
    if (LayoutOf(f).is_integer) continue;
    for (char b : c.Text(f)) {
      auto u = static_cast<unsigned char>(b);
      if (u < 0x20 || u == 0x7F) Fail("a control code in field " + std::to_string(f));
    }
  }
  std::vector<std::string> notes;
  // Written as an export writes it: with the program's PRODID, by which
  // its numbers are read back exactly as the card held them.
  const CardIdentity id{"urn:uuid:00000000-0000-4000-8000-000000000000", "20240101T000000Z"};
  const std::string vcard = CardToVcard(c, notes, &id);
  if (!notes.empty()) Fail("an imported card has something the export cannot give back");
  std::istringstream in(vcard);
  VcardReader reader(in);
  VcardEntry e;
  if (!reader.Next(e)) Fail("the export of a card reads as no card");
  ImportedCard back = VcardToCard(e);
  if (!back.notes.empty()) Fail("the export of a card reports: " + back.notes.front());
  if (!back.unplaced.empty()) Fail("the export of a card has what a card has no place for: " + back.unplaced.front());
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
  if (from_csv.HasPoints() || !(a == d)) Fail("a card changed on its way through CSV");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::istringstream raw(file);
  InputText text(*raw.rdbuf());  // UTF-16 behind its byte order mark read as UTF-8
  std::istream in(&text);
  CheckShown(ShowControls(file));
  int cards = 0;
  if (data[0] & 1) {
    CsvReader reader(in);
    std::vector<std::string> row;
    if (!reader.Next(row)) return 0;
    CsvLayout layout(row);
    CheckNotes(layout.notes());
    while (reader.Next(row) && ++cards < 200) {
      ImportedCard card = layout.RowToCard(row);
      CheckReport(card.card, card.notes);
      CheckCard(card.card);
    }
  } else {
    VcardReader reader(in);
    VcardEntry e;
    while (reader.Next(e) && ++cards < 200) {
      if (e.properties.size() > VcardReader::kMaxProperties) Fail("a card past its bound");
      ImportedCard card = VcardToCard(e);
      CheckReport(card.card, card.notes);
      CheckCard(card.card);
    }
    CheckNotes(reader.OutsideNotes());
  }
  return 0;
}
