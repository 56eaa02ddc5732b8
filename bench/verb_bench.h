#pragma once
// The companion's verbs on the benchmark's cards, each timed from exec to
// exit beside a peer that does the same work where there is one (khard for
// the list), and beside the exec of a static program that does nothing
// worth timing (the floor of any command).
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct VerbFigures {
  std::string what;    // the command, as a user types it
  double ms = -1;      // median; -1: not run
  int status = 0;      // of the last run
  std::string peer;    // the peer's command, empty when none
  double peer_ms = -1;
  std::string goal;    // as the table prints it
  std::string note;    // why a row did not run
};

// `cards` is a folder of the program with its cards; `frame` any small
// file for the floor (`floor_program FILE`, which writes it out and exits).
// Every file the verbs make goes under `work`. The commands run in turn,
// one run of each a round, `rounds` rounds.
std::vector<VerbFigures> MeasureVerbs(const std::string& orvan_cards, const std::string& floor_program,
                                      const std::filesystem::path& cards, const std::filesystem::path& frame,
                                      const std::filesystem::path& work, int rounds, double& floor_ms);

}  // namespace bench
