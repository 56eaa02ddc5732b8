/*
 * Builds the text key by which two cards count as the same, from the name and home phone or,
 * without a name, from every field.
 */
#include "transfers/card_sameness.h"

#include <algorithm>

#include "text/text_format.h"

namespace orvan::transfers {

Sameness SamenessOf(const CardRecord& c) {
  auto text = [&](int f) {
    std::string v(c.Text(f));
    // Zero bytes count as blanks, so a name of nothing else is no name.
    std::replace(v.begin(), v.end(), '\0', ' ');
    return v;
  };
  const bool named = !TrimRight(text(kLastName)).empty() || !TrimRight(text(kFirstName)).empty();
  Sameness s{named ? "" : "\x1e", named ? "last name, first name and home phone" : "every field (it has no name)"};
  for (int f = 0; f < kFieldCount; ++f) {
    if (named && f != kLastName && f != kFirstName && f != kHomePhone) continue;
    s.key += LayoutOf(f).is_integer ? std::to_string(c.Date(f)) : text(f);
    // Ends each field, so that "AB", "C" and "A", "BC" give different keys.
    s.key.push_back('\x1f');
  }
  return s;
}

}  // namespace orvan::transfers
