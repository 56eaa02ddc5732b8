#pragma once
// A long scripted run of the program for the crash tests: segments of adds,
// edits, deletes, sorts and moves, each ended by the ESC command, drawn from
// a seed. A reference run of the script records, at every wait of the
// browse loop, the cards in use and the card file; a run killed at any point
// is judged against those records.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "shell/program.h"
#include "terminal/console.h"

namespace orvan::test {

struct ScriptCommand {
  char kind;  // 'A' add, 'E' edit, 'D' delete, 'S' sort, 'M' move, 27 exit
  std::vector<Key> keys;
};

// One run of the program: start-up keys, commands, ESC and the farewell key.
struct ScriptSegment {
  std::vector<ScriptCommand> commands;  // the last one is the exit
};

struct Script {
  std::vector<CardRecord> initial;  // the card file the script starts from
  std::vector<ScriptSegment> segments;
  // Non-zero: each segment ends with this signal at the card screen in
  // place of ESC (the save is the same; the status 128 + the signal).
  int exit_signal = 0;
  // The command with global index k (counted over all segments).
  const ScriptCommand& Command(int k) const;
  int CommandCount() const;
};

Script MakeScript(uint32_t seed, int segments, int commands_per_segment);

// The state at one wait of the browse loop.
struct BrowseState {
  std::vector<CardRecord> cards;  // slots 1..CardCount
  std::string disk;               // DBASE-01.REC
};

// Runs the script headless in `folder`, calling `at_browse` with the global
// command index at each wait of the browse loop before that command's first
// key. Throws when a segment does not end with status 0.
void RunScript(const std::string& folder, const Script& script, const std::function<void(int, Program&)>& at_browse);

// The bytes of each key as a terminal under TERM=xterm-256color sends them.
std::string TerminalBytes(Key k);

// The card file the start-up of an empty one leaves (the seed record alone).
bool IsSeedFile(const std::string& file);

// Checks a card file left by a run that was killed after browse wait `k`
// (-1: before the first), against the reference states; "" when it holds
// every card that was in use and written, else what is wrong.
std::string JudgeKilledFile(const Script& script, const std::vector<BrowseState>& ref, int k, const std::string& file);

}  // namespace orvan::test
