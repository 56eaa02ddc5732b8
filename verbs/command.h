#pragma once
// orvan-cards: cards of DBASE-01.REC out to vCard or CSV, cards of a vCard
// or CSV file in, and a list of the cards.
#include <ostream>
#include <string>
#include <vector>

namespace orvan::verbs {

// Runs the command with its arguments (without the program name). Reports
// go to `err`, results to `out`. Returns the exit status: 0 done, 1 refused
// or failed with the card file as it was, 2 a usage error, 3 an import whose
// cards are in the card file but a later step failed.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvan::verbs
