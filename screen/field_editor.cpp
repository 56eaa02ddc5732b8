// Placeholder until the field editor lands: returns the text unchanged.
#include "screen/field_editor.h"

namespace orvan {

std::string EditField(Console&, int16_t&, std::string_view InitialText, int, int16_t& TabContinue) {
  TabContinue = 0;
  return std::string(InitialText);
}

}  // namespace orvan
