#pragma once
// The two file formats of orvan-cards.
#include <string_view>

namespace orvan::formats {

enum class Format { Unset, Vcard, Csv };

// The format a file name says (.csv, .vcf, .vcard, any case), or Unset.
Format FormatOfName(std::string_view name);

}  // namespace orvan::formats
