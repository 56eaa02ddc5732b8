#pragma once
// The verbs of orvan-cards that put a name to a number: who and ring.
#include <string>

#include "verbs/verb_table.h"

namespace orvan::verbs {

std::string WhoUsage();
std::string RingUsage();

int RunWho(const CommandLine& line, VerbOutput& to);
int RunRing(const CommandLine& line, VerbOutput& to);

}  // namespace orvan::verbs
