/*
 * Runs a locate from prompt to result. LocateCommand paints the prompt and calls SearchCard, which
 * has SearchForm edit the criteria and then ScanCards walk the table, asking CardMatches about
 * each card. The criteria live in the caller's SearchState, so what was typed for one search is
 * still there at the next. Cards are numbered from 1, which leaves 0 free to mean that none
 * matched.
 */
#include "locate/locate.h"

#include <algorithm>
#include <string>

#include "form/card_form.h"
#include "form/card_screen.h"
#include "text/text_format.h"
#include "ui/dialogue.h"
#include "ui/paint.h"
#include "ui/sounds.h"

namespace orvan {

void SearchForm(FieldEditor& editor, CardRecord& criteria) {
  Console& con = editor.console();
  Screen& s = con.screen();
  DrawCardTemplate(s, false);
  for (;;) {
    // Each round starts with blank entry lines: the stored criteria are not shown.
    for (int f : SearchFields) {
      const FieldPlace& place = FieldTable[static_cast<size_t>(f)];
      Paint(s, place.row, place.col, colours::kBright, std::string(static_cast<size_t>(place.length), '_'));
    }
    con.WaitKey();  // swallowed: it only opens the first field
    s.SetColour(colours::kBright);
    for (int f : SearchFields) {
      const FieldPlace& place = FieldTable[static_cast<size_t>(f)];
      // The edit starts from the stored text although the line on screen shows only underscores,
      // so a field passed over unchanged keeps its earlier criterion.
      const FieldEdit edit = editor.Edit(place.row, place.col, TrimRight(criteria.Text(f)), place.length);
      criteria.SetText(f, edit.text);  // the name fields keep only what fits the record
      if (edit.end == EditEnd::kEnter) return;
    }
  }
}

int16_t ScanCards(const CardTable& cards, const CardRecord& criteria, int16_t current_card, int16_t card_count) {
  // Slot 1 is tested even with no cards. Counting the tests keeps the scan
  // finite should current_card ever lie outside 1..card_count.
  const int tests = std::max<int>(card_count, 1);
  const int last = std::max<int>(card_count, 1);
  int i = current_card;
  for (int n = 0; n < tests; ++n) {
    // With 5 cards and current card 4, the slots tested are 5, 1, 2, 3 and 4.
    ++i;
    // This also brings a stray start into range: current card 7 of 3 steps to 8 and becomes 1.
    if (i > last || i < 1) i = 1;
    if (CardMatches(cards(i), criteria)) return static_cast<int16_t>(i);
  }
  return 0;
}

int16_t SearchCard(FieldEditor& editor, SearchState& search, const CardTable& cards, int16_t current_card,
                   int16_t card_count) {
  // Only the first search blanks the fields; doing it each time would lose the criteria kept from
  // the search before.
  if (!search.CriteriaCleared) {
    for (int f : SearchFields) search.SearchCriteria.SetText(f, "");
    search.CriteriaCleared = true;
  }
  SearchForm(editor, search.SearchCriteria);
  return ScanCards(cards, search.SearchCriteria, current_card, card_count);
}

namespace {
using namespace colours;

// Must stay defined above kNoMatch, which uses it: objects in one file are initialised in the
// order of their definitions.
const std::string kMissFrame = StarFrame(24);

constexpr RowPrompt kLocatePrompt{9, "USE TAB TO REACH SEARCH FIELD - THEN ENTER EXACT INFO FOR SEARCH", "", 27,
                                  "ORVAN MODE: LOCATING A CARD"};

const PaintStep kNoMatch[] = {
    {1, 28, kBlink, kMissFrame},
    {1, 30, kBright, "CAN NOT LOCATE A MATCH"},
};
}  // namespace

void LocateCommand(FieldEditor& editor, CardDeck& deck, SearchState& search) {
  Console& con = editor.console();
  Screen& s = con.screen();
  PaintRowPrompt(s, kLocatePrompt);
  Chirp(con);
  const int16_t found = SearchCard(editor, search, deck.Cards(), deck.CurrentCard(), deck.CardCount());
  // On a miss the deck is left alone, so the user stays on the card they started from.
  if (found != 0) {
    deck.SetCurrentCard(found);
    ClearMessageRow(s);
  } else {
    Beep(con);
    ClearMessageRow(s);
    Paint(s, kNoMatch);
    Warble(con);
  }
  s.ShowCursor(false);
  DrawSelectHelp(s);
}

bool FieldMatches(std::string_view criterion, std::string_view value) {
  // Trimming comes before the empty test, so a criterion of nothing but blanks also matches
  // anything.
  const std::string wanted = UpperAZ(TrimRight(criterion));
  return wanted.empty() || UpperAZ(TrimRight(value)) == wanted;
}

bool CardMatches(const CardRecord& card, const CardRecord& criteria) {
  for (int f : SearchFields)
    if (!FieldMatches(criteria.Text(f), card.Text(f))) return false;
  return true;
}

}  // namespace orvan
