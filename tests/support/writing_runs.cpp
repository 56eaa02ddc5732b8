/*
 * Holds a table of runs that write files, each pairing a setup for the card folder with a step
 * that works on a Session. The step either queues keys on the console before it calls Run, or goes
 * through Cards, which calls the verbs directly with their output caught. A failure shows up as a
 * failed expectation inside the step.
 */
#include "tests/support/writing_runs.h"

#include <filesystem>
#include <sstream>

#include "verbs/command.h"

namespace orvan::test {
namespace {

void Cards(const Session& s, std::vector<std::string> args) {
  // --dir goes in front of the verb, so each command works on the session's folder.
  args.insert(args.begin(), {"--dir", s.dir.path()});
  std::ostringstream out, err;
  EXPECT_EQ(verbs::RunCommand(args, out, err), 0) << err.str();
}

void CardFileOfTwo(const TempDir& dir) {
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "SMITH"}, {kHomeAddress, "1 MAIN ST"}}),
                                           MakeCard({{kLastName, "JONES"}, {kHomeCity, "SPRINGFIELD"}})}));
  // The folder is made for all the runs with this setup, even those that do not use it, which is
  // why each of them lists "vd" in its outputs.
  std::filesystem::create_directory(dir.File("vd"));
}

}  // namespace

// A name that neither card of CardFileOfTwo has.
void WriteRunInput(const TempDir& in) { in.Write("in.csv", "LastName,FirstName\nBROWN,ANN\n"); }

const std::vector<WritingRun>& WritingRuns() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<WritingRun> runs = {
      {"the card program's first run, a card added, the exit",
       [](const TempDir&) {},
       [](Session& s, const TempDir&) {
         AddStartKeys(s.con);
         AddCardKeys(s.con, "JONES");
         // ESC on the card screen saves and ends; the blank answers the closing screen.
         s.con.AddText("\x1b ");
         EXPECT_EQ(s.Run(), 0);
       },
       {}},
      {"the margin and the modem settings changed",
       CardFileOfTwo,
       [](Session& s, const TempDir&) {
         AddStartKeys(s.con);
         s.con.AddText("PR7\rE");
         s.con.AddText("TS2  9600  \rp\x1b");
         s.con.AddText("\x1b ");
         EXPECT_EQ(s.Run(), 0);
       },
       {"vd"}},
      {"an import into an empty folder",
       [](const TempDir&) {},
       [](Session& s, const TempDir& in) { Cards(s, {"import", in.File("in.csv")}); },
       {}},
      {"an import beside cards (the copy DBASE-01.BAK)",
       CardFileOfTwo,
       [](Session& s, const TempDir& in) { Cards(s, {"import", in.File("in.csv")}); },
       {"vd"}},
      {"exports to files (the UIDs given)",
       CardFileOfTwo,
       [](Session& s, const TempDir&) {
         Cards(s, {"export", "-o", s.dir.File("cards.vcf")});
         Cards(s, {"export", "-o", s.dir.File("cards.csv")});
       },
       {"vd", "cards.vcf", "cards.csv"}},
      {"an export to a vdir",
       CardFileOfTwo,
       [](Session& s, const TempDir&) { Cards(s, {"export", "--vdir", s.dir.File("vd")}); },
       {"vd"}},
      {"a sync",
       CardFileOfTwo,
       [](Session& s, const TempDir&) { Cards(s, {"sync", s.dir.File("vd")}); },
       {"vd"}},
      {"the labels and the phone list",
       CardFileOfTwo,
       [](Session& s, const TempDir&) {
         Cards(s, {"labels", "-o", s.dir.File("labels.pdf")});
         Cards(s, {"book", "-o", s.dir.File("book.pdf")});
       },
       {"vd", "labels.pdf", "book.pdf"}},
  };
  return runs;
}

}  // namespace orvan::test
