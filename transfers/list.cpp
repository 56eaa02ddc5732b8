/*
 * Builds the numbered list of cards from either an import source or the card file, and writes it
 * as one text after the last card is read.
 */
#include "transfers/list.h"

#include <optional>
#include <vector>

#include "formats/card_export.h"
#include "transfers/card_source.h"
#include "transfers/import.h"

namespace orvan::transfers {

using namespace formats;

int List(const ListRequest& r, Report& report) {
  std::string text;
  int slot = 0;
  if (!r.input.empty()) {
    ImportRequest source;
    source.dir = r.dir;
    source.input = r.input;
    source.format = r.format;
    std::optional<std::vector<ImportedCard>> cards = ReadImportSource(source, report, "listed");
    // ReadImportSource has reported the reason by now, and no part of a list has been written.
    if (!cards) return 1;
    for (const ImportedCard& c : *cards) text += ListLine(++slot, c.card) + "\n";
  } else {
    for (const CardRecord& c : CardsToExport(r.dir, report)) text += ListLine(++slot, c) + "\n";
  }
  report.Output(text);
  report.FinishOutput();
  return 0;
}

}  // namespace orvan::transfers
