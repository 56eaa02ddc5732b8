#pragma once
// The verbs of orvan-cards, one row each: its name, its options, its help
// and what runs it. A new verb is a row here, a function and its help.
#include <ostream>
#include <string>
#include <vector>

#include "transfers/report.h"
#include "verbs/command_line.h"

namespace orvan::verbs {

// Where a verb's results and reports go.
struct VerbOutput {
  std::ostream& out;
  std::ostream& err;
  transfers::Report& report;
};

struct VerbRow {
  const char* name;
  std::vector<OptionRow> options;
  std::string (*usage)();
  // Returns the exit status; throws UsageError for what the parser cannot
  // tell (a missing operand, a bad value), IoError for a failure.
  int (*run)(const CommandLine& line, VerbOutput& to);
};

const std::vector<VerbRow>& Verbs();
// nullptr for no verb of that name.
const VerbRow* FindVerb(const std::string& name);
// The options of the verb, for the parser; nullptr for no verb of that name.
const std::vector<OptionRow>* OptionsOfVerb(const std::string& name);
// "export, import, list, sync, labels or book".
std::string VerbNames();

}  // namespace orvan::verbs
