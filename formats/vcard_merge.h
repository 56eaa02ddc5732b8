#pragma once
// A card written over the vCard file that held it before, losing nothing of
// that file the card did not change.
#include <string>
#include <string_view>

namespace orvan::formats {

// `fresh` is the card's own vCard (CardToVcard with its identity), `old` the file's bytes.
// Every property of the old card that the card has no place for (an e-mail
// address, a photo, a third number) or that holds only fields the card did
// not change stays as it was, in its place; the properties of the fields
// that changed, and PRODID, UID and REV, come from `fresh`. When the card
// is what the old file says already, the old file comes back unchanged. An
// old file that this cannot take apart safely (vCard 2.1, quoted-printable,
// no card) gives `fresh`. The result always reads back as the card.
std::string MergeVcard(const std::string& fresh, std::string_view old);

}  // namespace orvan::formats
