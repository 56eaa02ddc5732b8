#pragma once
// The verbs of orvan-cards that move cards: export, import, list, sync, merge.
#include <string>

#include "verbs/verb_table.h"

namespace orvan::verbs {

std::string ExportUsage();
std::string ImportUsage();
std::string ListUsage();
std::string SyncUsage();
std::string MergeUsage();

int RunExport(const CommandLine& line, VerbOutput& to);
int RunImport(const CommandLine& line, VerbOutput& to);
int RunList(const CommandLine& line, VerbOutput& to);
int RunSync(const CommandLine& line, VerbOutput& to);
int RunMerge(const CommandLine& line, VerbOutput& to);

}  // namespace orvan::verbs
