#pragma once
// Every kind of run that writes files in the card folder, each from a
// folder that holds only what its `setup` puts there: the card program (its
// start-up files, a card added, the settings changed, the exit rewrite) and
// each verb of orvan-cards that writes (import, export to files and to a
// vdir, sync, the PDFs). An input comes from a folder of its own; the
// outputs a run names (`outputs`) go into the card folder.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace orvan::test {

struct WritingRun {
  const char* what;
  std::function<void(const TempDir& dir)> setup;
  std::function<void(Session& s, const TempDir& in)> run;
  std::vector<std::string> outputs;  // the files and folders it was told to write, not the folder's own
};
const std::vector<WritingRun>& WritingRuns();
// The input folder of a run: in.csv, one card.
void WriteRunInput(const TempDir& in);

}  // namespace orvan::test
