// orvan-cards as a program: run as a process of its own, and beside orvan,
// which reads what it wrote and is refused while it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "files/files.h"
#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"
#include "text/testing/utf16_bytes.h"
#include "text/text_format.h"
#include "verbs/command.h"

namespace orvan::test {
namespace {

struct Result {
  int status;
  std::string err;
};

Result Import(const TempDir& dir, const std::string& file) {
  std::ostringstream out, err;
  const int status = verbs::RunCommand({"--dir", dir.path(), "import", file}, out, err);
  return {status, err.str()};
}

TEST(ImportedCards, TheProgramShowsThem) {
  TempDir dir;
  ASSERT_EQ(Import(dir, std::string(ORVAN_SOURCE_DIR) + "/formats/testdata/qp21.vcf").status, 0);
  Session s(RecordsOf(dir.Read(kCardFileName)));
  AddStartKeys(s.con);
  s.Run();
  EXPECT_EQ(s.program().deck.CardCount(), 2);
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 13, "M\x81ller"));
  EXPECT_TRUE(ShowsAt(s.screen(), 10, 39, "J\x94rg"));
  EXPECT_TRUE(ShowsAt(s.screen(), 7, 11, "555-201-3344"));
}

TEST(ImportedCards, AFileFilledToTheLoadLimitLoadsWhole) {
  TempDir dir, src;
  std::vector<CardRecord> have;
  for (int n = 0; n < 124; ++n) have.push_back(MakeCard({{kLastName, "Have" + std::to_string(n)}}));
  dir.Write(kCardFileName, CardFileBytes(have));
  dir.Write(kCounterFileName, " 124 \r\n");
  src.Write("two.csv", "LastName\r\nA\r\nB\r\n");
  ASSERT_EQ(Import(dir, src.File("two.csv")).status, 0);
  Session s(RecordsOf(dir.Read(kCardFileName)));
  AddStartKeys(s.con);
  s.Run();
  EXPECT_EQ(s.program().deck.CardCount(), 126);
}

// An orvan started while the import writes the counter is refused: the
// counter is written under the card file's lock, before the lock is let go.
TEST(ImportedCards, TheCounterIsWrittenWhileTheCardFileIsLocked) {
  TempDir dir, src;
  dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "Have"}}), MakeCard({{kLastName, "Also"}})}));
  dir.Write(kCounterFileName, " 2 \r\n");
  src.Write("three.csv", "LastName\r\nNew0\r\nNew1\r\nNew2\r\n");
  struct FaultGuard {
    ~FaultGuard() { SetFaultHook(nullptr); }
  } guard;
  bool reached = false;
  std::optional<int> second;
  std::string said;
  SetFaultHook([&](SysOp op, const std::string& name) {
    if (op == SysOp::Rename && name == kCounterFileName && !reached) {
      reached = true;
      PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.path()));
      second = run.Wait(std::chrono::seconds(20));
      said = run.errors();
    }
    return InjectedFault{};
  });
  Result r = Import(dir, src.File("three.csv"));
  SetFaultHook(nullptr);
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(reached);
  EXPECT_EQ(second, 1);
  EXPECT_NE(said.find("in use by another program"), std::string::npos) << said;
  EXPECT_EQ(RecordsOf(dir.Read(kCardFileName)).size(), 5u);
  EXPECT_EQ(dir.Read(kCounterFileName), " 5 \r\n");
}

// The exit status of the shell command `args` runs orvan-cards with, in
// `dir`.
int RunCards(const TempDir& dir, const std::string& args) {
  const std::string cmd = std::string(ORVAN_CARDS_BINARY) + " --dir " + dir.path() + " " + args;
  const int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc)) << cmd;
  return WEXITSTATUS(rc);
}

TEST(OrvanCardsProcess, ImportReadsUtf16FromStandardInput) {
  TempDir dir, src;
  src.Write("in.vcf", Utf16Bytes("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Caf\xc3\xa9;Zo\xc3\xab;;;\r\n"
                                 "TEL;TYPE=home:555-0100\r\nEND:VCARD\r\n",
                                 false));
  EXPECT_EQ(RunCards(dir, "import - < " + src.File("in.vcf") + " > " + src.File("out.txt") + " 2>&1"), 0)
      << src.Read("out.txt");
  const std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(TrimBlanks(cards[0].Text(kLastName)), "Caf\x82");
}

// Standard input, which cannot be read twice, is told from Windows-1252 as
// a file is.
TEST(OrvanCardsProcess, ImportReadsWindows1252FromStandardInput) {
  TempDir dir;
  const std::string csv = std::string(ORVAN_SOURCE_DIR) + "/formats/testdata/outlook-1252.csv";
  EXPECT_EQ(RunCards(dir, "import --format csv - < " + csv + " > " + dir.File("out") + " 2>&1"), 0) << dir.Read("out");
  EXPECT_EQ(dir.Read("out").rfind("standard input: 3 cards read (Outlook CSV, not UTF-8: read as Windows-1252)", 0), 0u)
      << dir.Read("out");
  const std::vector<CardRecord> cards = RecordsOf(dir.Read(kCardFileName));
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(TrimBlanks(cards[1].Text(kFirstName)), "Zo\x89");
}

// What list and export write to standard output is checked like a file: a
// closed descriptor fails the command, with its reason.
TEST(OrvanCardsProcess, ListAndExportWithStandardOutputClosedFail) {
  TempDir dir;
  dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "Smith"}})}));
  for (const char* verb : {"list", "export"}) {
    SCOPED_TRACE(verb);
    EXPECT_EQ(RunCards(dir, std::string(verb) + " >&- 2>" + dir.File("err.txt")), 1);
    EXPECT_EQ(dir.Read("err.txt"), "orvan-cards: standard output: write: Bad file descriptor\n");
  }
  EXPECT_EQ(RecordsOf(dir.Read(kCardFileName)).size(), 1u);
}

}  // namespace
}  // namespace orvan::test
