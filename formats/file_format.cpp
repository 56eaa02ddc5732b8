/*
 * Tells a file's format from the end of its name alone, ignoring case; any other ending, .ics
 * included, gives Unset.
 */
#include "formats/file_format.h"

#include "text/text_format.h"

namespace orvan::formats {
namespace {

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && EqualNoCase(s.substr(s.size() - suffix.size()), suffix);
}

}  // namespace

Format FormatOfName(std::string_view name) {
  if (EndsWithNoCase(name, ".csv")) return Format::Csv;
  if (EndsWithNoCase(name, ".vcf") || EndsWithNoCase(name, ".vcard")) return Format::Vcard;
  return Format::Unset;
}

}  // namespace orvan::formats
