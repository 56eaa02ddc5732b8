// The command line of the real program: -C DIR and --dir DIR start it on the
// card files of DIR, a folder that is not there is refused without being
// made, and a wrong option is named before the usage.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// The start, the card screen, then ESC and a key at the farewell screen.
void StartAndLeave(PtyProcess& run, const std::string& what) {
  run.Send(" S ");
  // A failed ASSERT leaves just this helper, not the test that called it, so the caller's checks
  // on the files still run.
  ASSERT_TRUE(run.WaitForOutput("BAKER", 10s)) << what << ": the card screen did not show the "
                                               << "folder's first card; errors: " << run.errors();
  run.Send("\x1b");
  // Waiting for the farewell screen keeps the space from arriving right behind ESC, so the two are
  // read as separate keys.
  ASSERT_TRUE(run.WaitForOutput("T H E   E N D", 10s)) << what;
  run.Send(" ");
  EXPECT_EQ(run.Wait(10s), 0) << what << ": " << run.errors();
}

TEST(CommandLine, AFolderOptionRunsOnTheCardFilesOfThatFolder) {
  const std::vector<std::string> spellings[] = {{"-C", "cards"}, {"--dir", "cards"}, {"--dir=cards"}};
  for (const auto& options : spellings) {
    const std::string what = options[0];
    TempDir cards_parent;
    // The folder has to be there before the start, as the program refuses a missing one and does
    // not make it.
    std::filesystem::create_directory(cards_parent.File("cards"));
    // The names are out of alphabetical order on purpose of the check: BAKER on the screen means
    // the first record was shown.
    cards_parent.Write("cards/DBASE-01.REC",
                       CardFileBytes({MakeCard({{kLastName, "BAKER"}}), MakeCard({{kLastName, "ADAMS"}})}));
    std::vector<std::string> argv = {ORVAN_BINARY};
    for (const std::string& o : options) argv.push_back(o);
    // A relative DIR is taken from the folder the program is started in.
    PtyProcess run(argv, QuietRunIn(cards_parent.path()));
    StartAndLeave(run, what);
    // The test never writes this file, so finding it here shows that the program worked in this
    // folder. Two records give a count of 2.
    EXPECT_EQ(cards_parent.Read("cards/FILE-NUM.DAT"), " 2 \r\n") << what;
    EXPECT_TRUE(cards_parent.Exists("cards/L-MARGIN.DAT")) << what;
    // These catch a program that reads its cards from DIR but puts files into the folder it was
    // started in.
    EXPECT_FALSE(cards_parent.Exists("DBASE-01.REC")) << what << ": a card file in the start folder";
    EXPECT_FALSE(cards_parent.Exists("FILE-NUM.DAT")) << what;
  }
}

TEST(CommandLine, WithoutAFolderOptionTheStartFolderHoldsTheCards) {
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "BAKER"}})}));
  PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.path()));
  StartAndLeave(run, "no option");
  EXPECT_EQ(dir.Read("FILE-NUM.DAT"), " 1 \r\n");
}

// Status 2 goes with a command line that cannot be understood and is followed by the usage. Status
// 1 goes with a well-formed line whose folder cannot be used, and there the message stands alone.
struct Refusal {
  std::vector<std::string> args;
  int status;
  const char* first_line;  // the whole first line on standard error
  bool usage_follows;
};

TEST(CommandLine, AWrongCommandLineIsRefusedAndNothingIsMade) {
  // The row with "-x" before a valid folder shows that a good option does not make up for a bad
  // one. The row with "missing/deeper" has a missing parent as well.
  const Refusal cases[] = {
      {{"--bogus"}, 2, "orvan: unknown option '--bogus'", true},
      {{"-x", "--dir", "."}, 2, "orvan: unknown option '-x'", true},
      {{"--dir"}, 2, "orvan: option '--dir' needs a folder", true},
      {{"-C"}, 2, "orvan: option '-C' needs a folder", true},
      {{"cards"}, 2, "orvan: unexpected argument 'cards'", true},
      {{"--dir", "missing"}, 1, "orvan: missing: No such file or directory", false},
      {{"-C", "missing/deeper"}, 1, "orvan: missing/deeper: No such file or directory", false},
      {{"--dir=missing"}, 1, "orvan: missing: No such file or directory", false},
      {{"-C", "a-file"}, 1, "orvan: a-file: not a folder", false},
  };
  for (const Refusal& c : cases) {
    // A new folder for each case, so that a file made in one cannot spoil the checks of the next.
    TempDir dir;
    dir.Write("a-file", "not a folder\n");
    std::vector<std::string> argv = {ORVAN_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    PtyProcess run(argv, QuietRunIn(dir.path()));
    EXPECT_EQ(run.Wait(10s), c.status) << what;
    const std::string errors = run.errors();
    // Without a newline find gives npos and the whole text is compared.
    EXPECT_EQ(errors.substr(0, errors.find('\n')), c.first_line) << what;
    const size_t usage = errors.find("Usage: orvan");
    if (c.usage_follows) {
      // The usage must start directly after the first newline. For '-x' the message is 26
      // characters long, so its newline is at index 26 and the usage at 27.
      EXPECT_EQ(usage, errors.find('\n') + 1) << what << ": " << errors;
    } else {
      EXPECT_EQ(usage, std::string::npos) << what << ": " << errors;
      // The first newline is also the last character, so nothing follows the message.
      EXPECT_EQ(errors.find('\n'), errors.size() - 1) << what << ": more than one line";
    }
    EXPECT_FALSE(dir.Exists("missing")) << what << ": the folder was made";
    EXPECT_FALSE(dir.Exists("DBASE-01.REC")) << what;
    // ESC and "[" begin the terminal's control sequences. Their absence shows that the program
    // refused before it set up the screen.
    EXPECT_EQ(run.output().find("\x1b["), std::string::npos) << what << ": the screen was used";
  }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  // Both runs share this folder, so the single check at the end covers them together.
  TempDir dir;
  {
    PtyProcess run({ORVAN_BINARY, "--help"}, QuietRunIn(dir.path()));
    EXPECT_EQ(run.Wait(10s), 0);
    EXPECT_NE(run.output().find("Usage: orvan [-C DIR | --dir DIR]"), std::string::npos);
    // A newcomer learns how to end the program and where the rest is told.
    EXPECT_NE(run.output().find("ESC there saves every card and ends"), std::string::npos) << run.output();
    EXPECT_NE(run.output().find("man orvan"), std::string::npos) << run.output();
    EXPECT_EQ(run.errors(), "");
  }
  {
    PtyProcess run({ORVAN_BINARY, "--version"}, QuietRunIn(dir.path()));
    EXPECT_EQ(run.Wait(10s), 0);
    // A search from the back limited to position 0 can match only at the very start, so this tests
    // for a prefix and leaves the version itself open.
    EXPECT_EQ(run.output().rfind("orvan ", 0), 0u) << run.output();
  }
  EXPECT_FALSE(dir.Exists("DBASE-01.REC"));
}

}  // namespace
}  // namespace orvan::test
