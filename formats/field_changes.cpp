/*
 * Compares two cards in field order, integer fields by number and the others by stored text, and
 * writes a line only where they differ; text is converted to UTF-8 just for that line.
 */
#include "formats/field_changes.h"

#include "formats/card_export.h"
#include "formats/text_convert.h"

namespace orvan::formats {

std::vector<std::string> FieldChanges(const CardRecord& from, const CardRecord& to) {
  std::vector<std::string> out;
  for (int f = 0; f < kFieldCount; ++f) {
    std::string a, b;
    if (LayoutOf(f).is_integer) {
      if (from.Date(f) == to.Date(f)) continue;
      a = std::to_string(from.Date(f));
      b = std::to_string(to.Date(f));
    } else {
      if (from.Text(f) == to.Text(f)) continue;
      a = "\"" + FieldUtf8(from, f) + "\"";
      b = "\"" + FieldUtf8(to, f) + "\"";
    }
    out.push_back(std::string(FieldName(f)) + ": " + a + " becomes " + b);
  }
  return out;
}

}  // namespace orvan::formats
