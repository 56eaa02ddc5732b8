#pragma once
// The texts of the print menu: the menu name, the address label with its
// margin and the one-line listing. Pure functions of a card and a margin.
#include <cstdint>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "cards/label_lines.h"

namespace orvan {

// The name as the menu shows it: shortened to the first letter of the first
// name when the parts come to 25 columns or more, so it fits the menu box.
std::string MenuName(const PrintValues& v);

// The number of blanks actually printed for a margin. The program writes only
// 1 to 10, but L-MARGIN.DAT may have been edited by hand: a value outside is
// brought into 0 to 10 (negative prints no blanks, more than 10 prints 10),
// and the tab columns of the listing follow the clamped margin.
int PrintedMargin(int16_t left_margin);

// Six lines: name, address, city/state/ZIP and three empty lines. The empty
// lines carry no margin.
std::vector<std::string> LabelLines(const CardRecord& card, const PrintValues& v, bool work, int16_t left_margin);
// The listing and the empty line after it. A name part too long for the tab
// to column m + 30 puts the phones on a line of their own.
std::vector<std::string> ListingLines(const PrintValues& v, int16_t left_margin);

// The printer's tab: pads the last line with blanks so that the next
// character lands in `column` (counted from 1); a line already past
// column - 1 is ended and a new one is started with column - 1 blanks.
void TabToColumn(std::vector<std::string>& lines, int column);

}  // namespace orvan
