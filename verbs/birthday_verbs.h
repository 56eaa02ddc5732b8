/*
 * Declares the usage text and the run function of the birthdays verb.
 */
#pragma once
// orvan-cards birthdays.
#include <string>

#include "verbs/verb_table.h"

namespace orvan::verbs {

std::string BirthdaysUsage();
int RunBirthdays(const CommandLine& line, VerbOutput& to);

}  // namespace orvan::verbs
