// Crash tests: a long scripted run of adds, edits, deletes, sorts and exits is
// killed with SIGKILL at many points, chosen afresh from a printed seed
// (ORVAN_CRASH_SEED repeats a run; ORVAN_CRASH_POINTS and ORVAN_PTY_KILLS
// set how many points). After every kill the card file holds every card that
// was in use and written, the exit rewrite left the complete old or new file,
// the side file still knows every card by the UID it had, and the next
// start-up loads it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "cards/identity_file.h"
#include "tests/support/crash_script.h"
#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

uint32_t CrashSeed() {
  long seed = EnvNumber("ORVAN_CRASH_SEED", -1);
  return seed >= 0 ? static_cast<uint32_t>(seed) : std::random_device{}();
}

// The reference run of a script: the states at its browse waits, and the
// number of file operations it makes.
struct Reference {
  std::vector<BrowseState> states;
  long ops = 0;
  std::vector<long> ops_at;  // file operations done before each browse wait
  // Every content each UID had at a browse wait.
  std::map<std::string, std::set<uint64_t>> uid_contents;
};

// UIDs minted in order, the same in every run of a script.
void CountedUids() {
  SetUidSource([n = 0]() mutable { return "urn:x-test:" + std::to_string(++n); });
}

// The script's first card file and its side file.
void WriteInitialFiles(const TempDir& dir, const Script& script) {
  dir.Write("DBASE-01.REC", CardFileBytes(script.initial));
  CountedUids();
  GiveIdentities(dir);
}

// After a kill every record of the card file is a card the side file
// knows, with a UID that had these contents at some point of the run: the
// next start finds every identity and gives none anew.
std::string JudgeIdentities(const Reference& ref, const TempDir& dir) {
  // The seed record of an empty file is no card: it has no UID on disk
  // until it is first written.
  if (IsSeedFile(dir.Read("DBASE-01.REC"))) return "";
  std::vector<CardRecord> records = RecordsOf(dir.Read("DBASE-01.REC"));
  std::vector<std::string> notes;
  const std::vector<IdentityEntry> entries =
      dir.Exists("DBASE-01.UID") ? ParseIdentityFile(dir.Read("DBASE-01.UID"), notes) : std::vector<IdentityEntry>{};
  if (!notes.empty()) return "the side file is damaged: " + notes.front();
  std::vector<uint64_t> hashes;
  for (const CardRecord& c : records) hashes.push_back(ContentHash(c));
  const std::vector<int> match = MatchIdentities(hashes, entries);
  for (size_t n = 0; n < records.size(); ++n) {
    if (match[n] < 0) return "record " + std::to_string(n + 1) + " has lost its identity";
    const std::string& uid = entries[static_cast<size_t>(match[n])].identity.uid;
    auto it = ref.uid_contents.find(uid);
    if (it == ref.uid_contents.end() || !it->second.count(hashes[n]))
      return "record " + std::to_string(n + 1) + " has the UID " + uid + " of another card";
  }
  return "";
}

Reference RunReference(const Script& script) {
  Reference ref;
  TempDir dir;
  WriteInitialFiles(dir, script);
  for (const auto& [name, id] : IdentitiesByLastName(dir)) ref.uid_contents[id.uid].insert(id.hash);
  SetFaultHook([&](SysOp, const std::string&) {
    ++ref.ops;
    return InjectedFault{};
  });
  RunScript(dir.path(), script, [&](int k, Program& p) {
    EXPECT_EQ(k, static_cast<int>(ref.states.size()));
    EXPECT_EQ(p.con.screen().Text(3, 3, 17), "TO SELECT A CARD:") << "the script is out of step";
    BrowseState st;
    for (int i = 1; i <= p.deck.CardCount(); ++i) {
      st.cards.push_back(p.deck.Card(i));
      ref.uid_contents[p.file.IdentityOf(p.deck.Card(i).RecNo())->uid].insert(ContentHash(p.deck.Card(i)));
    }
    st.disk = dir.Read("DBASE-01.REC");
    ref.states.push_back(std::move(st));
    ref.ops_at.push_back(ref.ops);
  });
  SetFaultHook(nullptr);
  SetUidSource(nullptr);
  return ref;
}

// The next start-up loads the file left behind: every whole record a card.
::testing::AssertionResult NextStartUpLoads(const std::string& file) {
  Session next;
  next.dir.Write("DBASE-01.REC", file);
  AddStartKeys(next.con);
  if (next.Run() != std::nullopt) return ::testing::AssertionFailure() << "start-up ended";
  const long whole = static_cast<long>(file.size() / kRecordSize);
  if (next.program().deck.CardCount() != whole)
    return ::testing::AssertionFailure() << "loaded " << next.program().deck.CardCount() << " of " << whole
                                         << " records";
  return ::testing::AssertionSuccess();
}

// Runs the script in a child process that kills itself with SIGKILL just
// before its file operation number `kill_at`. Returns the last browse wait
// it reached (-1: none), or -2 when it did not die by the kill.
int RunKilledAt(const std::string& folder, const Script& script, long kill_at) {
  int fds[2];
  if (::pipe(fds) != 0) return -2;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    long ops = 0;
    SetFaultHook([&](SysOp, const std::string&) {
      if (++ops == kill_at) ::raise(SIGKILL);
      return InjectedFault{};
    });
    try {
      RunScript(folder, script, [&](int k, Program&) { (void)!::write(fds[1], &k, sizeof k); });
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  int last = -1, k;
  while (::read(fds[0], &k, sizeof k) == static_cast<ssize_t>(sizeof k)) last = k;
  ::close(fds[0]);
  int ws = 0;
  ::waitpid(pid, &ws, 0);
  return WIFSIGNALED(ws) && WTERMSIG(ws) == SIGKILL ? last : -2;
}

TEST(CrashTest, AKillAtAnyFileOperationLosesNoWrittenCard) {
  const uint32_t seed = CrashSeed();
  const long points = EnvNumber("ORVAN_CRASH_POINTS", 240);
  std::cout << "[crash] headless seed " << seed << " (ORVAN_CRASH_SEED=" << seed << " repeats it), " << points
            << " kill points\n";
  const Script script = MakeScript(seed, 3, 15);
  const Reference ref = RunReference(script);
  ASSERT_EQ(static_cast<int>(ref.states.size()), script.CommandCount());

  std::mt19937 rng(seed ^ 0x5bd1e995u);
  std::uniform_int_distribution<long> pick(1, ref.ops);
  int survived = 0, in_exit = 0;
  for (long i = 0; i < points; ++i) {
    const long kill_at = pick(rng);
    TempDir dir;
    WriteInitialFiles(dir, script);
    const int k = RunKilledAt(dir.path(), script, kill_at);
    SetUidSource(nullptr);
    ASSERT_NE(k, -2) << "the run was not killed at operation " << kill_at << ", seed " << seed;
    const std::string file = dir.Read("DBASE-01.REC");
    const std::string verdict = JudgeKilledFile(script, ref.states, k, file);
    EXPECT_EQ(verdict, "") << "killed at file operation " << kill_at << " after browse wait " << k << ", seed " << seed;
    EXPECT_EQ(JudgeIdentities(ref, dir), "")
        << "killed at file operation " << kill_at << " after browse wait " << k << ", seed " << seed;
    EXPECT_TRUE(NextStartUpLoads(file)) << "killed at file operation " << kill_at << ", seed " << seed;
    if (k >= 0 && script.Command(k).kind == 27) ++in_exit;
    if (verdict.empty()) ++survived;
  }
  std::cout << "[crash] headless: " << survived << " of " << points << " kill points survived with nothing lost ("
            << in_exit << " during an exit rewrite)\n";
  RecordProperty("kill_points_survived", survived);
}

// A hang-up at the card screen saves as ESC does: a kill at each file
// operation from the signal on leaves the complete old or the complete new
// card file, and the next start-up loads it.
TEST(CrashTest, AKillInTheSaveAtAHangUpLeavesTheOldOrTheNewFile) {
  const uint32_t seed = CrashSeed();
  std::cout << "[crash] hang-up seed " << seed << " (ORVAN_CRASH_SEED=" << seed << " repeats it)\n";
  Script script = MakeScript(seed, 2, 8);
  script.exit_signal = SIGHUP;
  const Reference ref = RunReference(script);
  ASSERT_EQ(static_cast<int>(ref.states.size()), script.CommandCount());
  int points = 0, survived = 0;
  for (int k = 0; k < script.CommandCount(); ++k) {
    if (script.Command(k).kind != 27) continue;
    const size_t at = static_cast<size_t>(k);
    // Unkilled, the next run starts from the cards saved at the hang-up.
    if (at + 1 < ref.states.size()) {
      const std::string& next = ref.states[at + 1].disk;
      EXPECT_TRUE(next == CardFileBytes(ref.states[at].cards) || (ref.states[at].cards.empty() && IsSeedFile(next)))
          << "not saved at the hang-up";
    }
    const long last = at + 1 < ref.ops_at.size() ? ref.ops_at[at + 1] : ref.ops;
    for (long kill_at = ref.ops_at[at] + 1; kill_at <= last; ++kill_at) {
      TempDir dir;
      WriteInitialFiles(dir, script);
      const int reached = RunKilledAt(dir.path(), script, kill_at);
      SetUidSource(nullptr);
      ASSERT_EQ(reached, k) << "the run was not killed after the hang-up, at operation " << kill_at << ", seed "
                            << seed;
      const std::string file = dir.Read("DBASE-01.REC");
      const std::string verdict = JudgeKilledFile(script, ref.states, k, file);
      EXPECT_EQ(verdict, "") << "killed at file operation " << kill_at << ", seed " << seed;
      EXPECT_EQ(JudgeIdentities(ref, dir), "") << "killed at file operation " << kill_at << ", seed " << seed;
      EXPECT_TRUE(NextStartUpLoads(file)) << "killed at file operation " << kill_at << ", seed " << seed;
      ++points;
      if (verdict.empty()) ++survived;
    }
  }
  EXPECT_GT(points, 0);
  std::cout << "[crash] hang-up: " << survived << " of " << points << " kill points survived with nothing lost\n";
}

// The real program on a terminal: a delete and a sort, the hang-up at the
// card screen, and a SIGKILL a random moment later, in the save or around it.
// The card file is the complete old or the complete new one.
TEST(CrashTest, TheProgramKilledInTheSaveAtAHangUpLeavesTheOldOrTheNewFile) {
  const uint32_t seed = CrashSeed();
  const long points = EnvNumber("ORVAN_PTY_KILLS", 40) / 2;
  std::cout << "[crash] terminal hang-up seed " << seed << " (ORVAN_CRASH_SEED=" << seed << " repeats it), " << points
            << " kill points\n";
  std::vector<CardRecord> cards;
  for (const char* name : {"DELTA", "ALPHA", "ECHO", "BRAVO", "CHARLIE"})
    cards.push_back(MakeCard({{kLastName, name}}));
  const std::string old_file = CardFileBytes(cards);
  std::mt19937 rng(seed ^ 0x9e3779b9u);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  int old_kept = 0, new_kept = 0;
  std::string new_file;
  for (long i = -1; i < points; ++i) {
    TempDir dir;
    dir.Write("DBASE-01.REC", old_file);
    PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.path()));
    run.Send(" S ");
    ASSERT_TRUE(run.WaitForOutput("SELECT A CARD", 10s)) << run.errors();
    run.Send("DY");
    run.Send("S\t\t\r");
    ASSERT_TRUE(run.WaitUntilIdle(10s));
    ::kill(run.pid(), SIGHUP);
    if (i < 0) {
      // Unkilled: the reference, saved as ESC saves.
      ASSERT_EQ(run.Wait(10s), 128 + SIGHUP) << run.errors();
      new_file = dir.Read("DBASE-01.REC");
      ASSERT_NE(new_file, old_file) << "the hang-up saved nothing";
      continue;
    }
    const auto delay = std::chrono::microseconds(delay_us(rng));
    std::this_thread::sleep_for(delay);
    run.Kill();
    const std::string file = dir.Read("DBASE-01.REC");
    EXPECT_TRUE(file == old_file || file == new_file)
        << "killed " << delay.count() << " us after the hang-up, seed " << seed << ": " << file.size() << " bytes";
    old_kept += file == old_file;
    new_kept += file == new_file;
  }
  std::cout << "[crash] terminal hang-up: " << old_kept + new_kept << " of " << points << " kill points survived ("
            << old_kept << " before the rename, " << new_kept << " after)\n";
}

// The real program on a terminal, killed after a random key and a random
// delay: the card file must match one of the states the run went through.
TEST(CrashTest, TheProgramKilledOnATerminalLosesNoWrittenCard) {
  const uint32_t seed = CrashSeed();
  const long points = EnvNumber("ORVAN_PTY_KILLS", 40);
  std::cout << "[crash] terminal seed " << seed << " (ORVAN_CRASH_SEED=" << seed << " repeats it), " << points
            << " kill points\n";
  const Script script = MakeScript(seed, 2, 10);
  const Reference ref = RunReference(script);
  ASSERT_EQ(static_cast<int>(ref.states.size()), script.CommandCount());

  // Every key of the script with the command it belongs to.
  struct Step {
    size_t segment;
    int command;
    Key key;
  };
  std::vector<Step> steps;
  int base = 0;
  for (size_t s = 0; s < script.segments.size(); ++s) {
    const auto& cmds = script.segments[s].commands;
    for (size_t c = 0; c < cmds.size(); ++c)
      for (Key key : cmds[c].keys) steps.push_back({s, base + static_cast<int>(c), key});
    base += static_cast<int>(cmds.size());
  }

  std::mt19937 rng(seed ^ 0x27d4eb2du);
  std::uniform_int_distribution<size_t> pick(0, steps.size() - 1);
  std::uniform_int_distribution<int> delay_ms(0, 30);
  int survived = 0;
  // The first pass runs to the end unkilled: the program on the terminal must
  // then have followed the script exactly, or the kills prove nothing.
  for (long i = -1; i < points; ++i) {
    const size_t kill_after = i < 0 ? steps.size() : pick(rng);
    const auto delay = std::chrono::milliseconds(delay_ms(rng));
    TempDir dir;
    dir.Write("DBASE-01.REC", CardFileBytes(script.initial));
    PtyOptions opt = QuietRunIn(dir.path());
    size_t next = 0;
    bool killed = false;
    for (size_t s = 0; s < script.segments.size() && !killed; ++s) {
      PtyProcess run({ORVAN_BINARY}, opt);
      run.Send(" S ");
      if (!run.WaitForOutput("SELECT A CARD", 10s)) {
        ADD_FAILURE() << "the card screen did not come; output: " << run.output().substr(0, 400)
                      << " errors: " << run.errors();
        return;
      }
      for (; next < steps.size() && steps[next].segment == s; ++next) {
        run.Send(TerminalBytes(steps[next].key));
        // A lone ESC: read on its own and taken as ESC (the program waits
        // for a key again with nothing held back) before the next key goes
        // out, however slowly a loaded machine runs the program.
        if (steps[next].key.IsChar(27)) run.WaitUntilIdle(10s);
        if (next == kill_after) {
          std::this_thread::sleep_for(delay);
          run.Kill();
          killed = true;
          break;
        }
      }
      if (!killed) {
        auto status = run.Wait(10s);
        ASSERT_EQ(status, 0) << "segment " << s << ": " << run.errors();
      }
    }
    const std::string file = dir.Read("DBASE-01.REC");
    if (i < 0) {
      ASSERT_EQ(file, CardFileBytes(ref.states.back().cards)) << "the unkilled run went astray";
      continue;
    }
    const int kmax = steps[kill_after].command;
    bool matched = false;
    std::string verdict;
    for (int k = kmax; k >= -1 && !matched; --k) {
      verdict = JudgeKilledFile(script, ref.states, k, file);
      matched = verdict.empty();
    }
    EXPECT_TRUE(matched) << "killed after key " << kill_after << " (command " << kmax << ") + " << delay.count()
                         << " ms, seed " << seed << ": " << verdict;
    EXPECT_TRUE(NextStartUpLoads(file)) << "killed after key " << kill_after << ", seed " << seed;
    if (matched) ++survived;
  }
  std::cout << "[crash] terminal: " << survived << " of " << points << " kill points survived with nothing lost\n";
  RecordProperty("pty_kill_points_survived", survived);
}

}  // namespace
}  // namespace orvan::test
