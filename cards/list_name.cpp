#include "cards/list_name.h"

#include "cards/shown_value.h"
#include "text/cp437.h"

namespace orvan {
namespace {

// `part` after `text`, with `separator` between when both have something.
void Join(std::string& text, std::string_view separator, std::string_view part) {
  if (part.empty()) return;
  if (!text.empty()) text.append(separator);
  text.append(part);
}

}  // namespace

std::string ListName(const CardRecord& card) {
  std::string name(ShownValue(card, kLastName));
  std::string given(ShownValue(card, kFirstName));
  Join(given, " ", ShownValue(card, kMiddleInitial));
  Join(name, ", ", given);
  return Cp437ToUtf8(name);
}

}  // namespace orvan
