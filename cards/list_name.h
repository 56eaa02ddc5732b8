#pragma once
// A card's name as the phone list writes it, in UTF-8: "SMITH, JOHN Q", the
// parts there are (a lone first name alone, a firm's last name alone); ""
// for a card without a name. Lists of cards outside the screen use it: the
// phone list, the birthdays, who is calling.
#include <string>

#include "cards/card_record.h"

namespace orvan {

std::string ListName(const CardRecord& card);

}  // namespace orvan
