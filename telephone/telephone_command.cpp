// T: the telephone screen for the current card, then the card screen again.
#include <string>

#include "cards/card_file.h"
#include "form/card_screen.h"
#include "telephone/telephone_screen.h"
#include "text/text_format.h"

namespace orvan {

int16_t NameColumn(int r) { return RoundHalfEvenClamped(22.0 + (40.0 - r) / 2.0); }

void PrepareCall(const TelephoneDevices& d, ErrorTrap& trap, const CardRecord& card) {
  const std::string home(TrimBlanks(card.Text(kHomePhone)));
  const std::string work(TrimBlanks(card.Text(kWorkPhone)));
  const std::string first(TrimBlanks(card.Text(kFirstName)));
  const std::string last(TrimBlanks(card.Text(kLastName)));
  const int r = static_cast<int>(last.size() + first.size() + 1);
  const int16_t column = NameColumn(r);
  // The module arms no trap of its own: one step around the whole of it.
  trap.Step([&] { TelephoneScreen(d, home, work, first, last, column); });
}

void TelephoneCommand(const TelephoneDevices& d, ErrorTrap& trap, CardDeck& deck) {
  CardRecord work = deck.Current();
  PrepareCall(d, trap, work);
  deck.Current() = work;
  Screen& s = d.con.screen();
  RedrawCardScreen(s, deck.Current());
  long count = 0;
  if (trap.Step([&] { count = ReadCardCounter(d.folder); })) DrawMenuBar(s, count);
}

}  // namespace orvan
