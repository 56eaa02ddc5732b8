#include "locate/search_card.h"

#include <algorithm>
#include <string>

#include "cards/field_table.h"
#include "locate/match_rule.h"
#include "text/text_format.h"
#include "ui/card_screen.h"
#include "ui/field_editor.h"
#include "ui/paint.h"
#include "shell/program.h"

namespace orvan {

void SearchForm(Console& con, int16_t& insert_mode, CardRecord& criteria) {
  Screen& s = con.screen();
  DrawCardTemplate(s, false);
  int16_t go_on = -1;  // EditField clears it when the user presses ENTER
  for (;;) {
    // Each round starts with blank entry lines: the stored criteria are not shown.
    for (int f : SearchFields) {
      const FieldPlace& place = FieldTable[static_cast<size_t>(f)];
      Paint(s, place.row, place.col, colours::kBright,
            std::string(static_cast<size_t>(place.length), '_'));
    }
    con.WaitKey();  // swallowed: it only opens the first field
    s.SetColour(colours::kBright);
    for (int f : SearchFields) {
      const FieldPlace& place = FieldTable[static_cast<size_t>(f)];
      s.Locate(place.row, place.col);
      const std::string text =
          EditField(con, insert_mode, TrimRight(criteria.Text(f)), place.length, go_on);
      criteria.SetText(f, text);  // the name fields keep only what fits the record
      if (go_on == 0) return;
    }
  }
}

int16_t ScanCards(const CardTable& cards, const CardRecord& criteria, int16_t current_card,
                  int16_t card_count) {
  // Slot 1 is tested even with no cards. Counting the tests keeps the scan
  // finite should current_card ever lie outside 1..card_count.
  const int tests = std::max<int>(card_count, 1);
  const int last = std::max<int>(card_count, 1);
  int i = current_card;
  for (int n = 0; n < tests; ++n) {
    ++i;
    if (i > last || i < 1) i = 1;
    if (CardMatches(cards(i), criteria)) return static_cast<int16_t>(i);
  }
  return 0;
}

int16_t SearchCard(Program& p, int16_t current_card, int16_t card_count) {
  if (!p.CriteriaCleared) {
    for (int f : SearchFields) p.SearchCriteria.SetText(f, "");
    p.CriteriaCleared = true;
  }
  SearchForm(p.con, p.InsertMode, p.SearchCriteria);
  return ScanCards(p.Cards, p.SearchCriteria, current_card, card_count);
}

}  // namespace orvan
