#pragma once
// The verbs of orvan-cards that put the cards on paper: labels and book.
#include <string>

#include "paper/paper_command.h"
#include "verbs/verb_table.h"

namespace orvan::verbs {

// The options of the verb as paper/ takes them. Throws UsageError.
paper::PaperOptions LabelsOptions(const CommandLine& line);
paper::PaperOptions BookOptions(const CommandLine& line);

std::string LabelsUsage();
std::string BookUsage();

int RunLabels(const CommandLine& line, VerbOutput& to);
int RunBook(const CommandLine& line, VerbOutput& to);

}  // namespace orvan::verbs
