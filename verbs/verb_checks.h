#pragma once
// What the verbs check of their operands and values, alike for every verb.
#include <string>

#include "cards/code_choice.h"
#include "formats/file_format.h"
#include "verbs/command_line.h"

namespace orvan::verbs {

// The one operand of a verb that takes at most one ("" for none); a second
// is "unexpected argument X for VERB".
std::string OneOperand(const CommandLine& line);
// Refuses any operand.
void NoOperand(const CommandLine& line);
// --first N: a whole number of cards.
long CardCount(const std::string& text);
// --only CODE,CODE: the cards it chooses (cards/code_choice.h); `names`:
// an entry may be a category's name, longer than a code.
CodeChoice OnlyOption(const std::string& text, bool names);
// --format vcard|csv, Unset when not given.
formats::Format FormatOption(const CommandLine& line);
// export's --format: vcard, csv, ics or remind, Unset when not given.
formats::Format ExportFormatOption(const CommandLine& line);
// A whole number of days from 0 to `most`, for the option `name`.
int DayCount(const std::string& name, const std::string& text, int most);

}  // namespace orvan::verbs
