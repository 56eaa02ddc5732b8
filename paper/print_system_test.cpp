/*
 * Checks printing from a paper verb down to the lp process, with shell scripts in place of lp in a
 * directory at the head of PATH. The fixture makes forty cards and runs RunPaper on them, and the
 * tests look at the status, the messages and what the script stored. The time limit and the
 * printer names are tested on the functions themselves.
 */
#include "paper/print_system.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <sstream>

#include "paper/paper_command.h"
#include "paper/paper_error.h"
#include "paper/testing/paper_cards.h"
#include "paper/testing/paper_options.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace orvan::paper {
namespace {

using test::ScopedEnv;
using test::TempDir;

class PrintSystemTest : public ::testing::Test {
 protected:
  // bin_ is declared before path_, so its directory exists when PATH is built from it. The fixed
  // SOURCE_DATE_EPOCH keeps the clock out of the comparison of a printed document with a filed
  // one.
  PrintSystemTest() : path_("PATH", bin_.path() + ":/usr/bin:/bin"), epoch_("SOURCE_DATE_EPOCH", "1700000000") {
    for (int k = 1; k <= 40; ++k) cards_.push_back(test::PaperCard(k));
  }

  struct Result {
    int status;
    std::string out, err;
  };
  // To the print system, on printer `printer` ("" for lp's default).
  Result Print(PaperOptions o, const std::string& printer = "") {
    o.print = true;
    o.printer = printer;
    return Run(o);
  }
  Result Run(const PaperOptions& o) {
    std::ostringstream out, err;
    const int status = RunPaper(o, cards_, out_.File("DBASE-01.REC"), out, err);
    return {status, out.str(), err.str()};
  }

  TempDir bin_;
  TempDir out_;
  ScopedEnv path_;
  ScopedEnv epoch_;
  std::vector<CardRecord> cards_;
};

TEST_F(PrintSystemTest, TheDocumentGoesToLpWhole) {
  // printf puts each argument on a line of its own, so a title split at its blank would show as
  // two lines; cat keeps standard input as it came.
  bin_.WriteScript("lp", "printf '%s\\n' \"$@\" > '" + out_.File("argv") + "'\ncat > '" + out_.File("job.pdf") + "'");
  const Result printed = Print(test::LabelsOn("avery5160"), "office");
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_NE(printed.err.find("sent to the print system: 40 labels on 2 sheets"), std::string::npos) << printed.err;
  // lp runs without a shell: the arguments one by one, the title and the
  // paper for the job, at the actual size.
  EXPECT_EQ(out_.Read("argv"), "-s\n-t\nAddress labels\n-d\noffice\n-o\nmedia=Letter\n-o\nprint-scaling=none\n");
  // The same bytes as the file.
  PaperOptions to_file = test::LabelsOn("avery5160");
  to_file.output = out_.File("file.pdf");
  ASSERT_EQ(Run(to_file).status, 0);
  EXPECT_EQ(out_.Read("job.pdf"), out_.Read("file.pdf"));
  // Forty labels at 30 to a sheet fill one page and put ten on a second.
  EXPECT_EQ(test::ReadPdfWords(out_.File("job.pdf")).size(), 2u);

  // The phone list on A4, to lp's own default printer.
  ASSERT_EQ(Print(test::BookOn("a4")).status, 0);
  EXPECT_EQ(out_.Read("argv"), "-s\n-t\nPhone list\n-o\nmedia=A4\n");
  EXPECT_TRUE(test::QpdfCheck(out_.File("job.pdf")).ok);
}

TEST_F(PrintSystemTest, LpsOwnErrorIsShown) {
  // The script reads all its input first, so the run fails by lp's status and not by a broken
  // pipe.
  bin_.WriteScript("lp", "cat > /dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1");
  const Result r = Print(test::BookOn(), "nowhere");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("orvan-cards: lp failed (status 1): lp: The printer or class does not exist.; nothing printed"),
            std::string::npos)
      << r.err;
}

TEST_F(PrintSystemTest, NoLpIsNamed) {
  ScopedEnv only_bin("PATH", bin_.path());  // no lp in it
  const Result r = Print(test::LabelsOn());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("lp could not be started: No such file or directory (lp comes with Debian's cups-client)"),
            std::string::npos)
      << r.err;
}

TEST_F(PrintSystemTest, AHungLpIsStoppedAtTheLimitAndReaped) {
  // exec puts sleep in the shell's place, so the process that gets stopped is the sleeper itself.
  bin_.WriteScript("lp", "exec sleep 30");
  const auto start = std::chrono::steady_clock::now();
  try {
    SendToPrintSystem("%PDF-1.5\n", PrintJob{"", "t", {}}, std::chrono::milliseconds(300));
    ADD_FAILURE() << "a hung lp passed";
  } catch (const PaperError& e) {
    EXPECT_NE(std::string(e.what()).find("did not finish within 300 ms"), std::string::npos) << e.what();
  }
  // Roomy for a slow machine, yet far below the 30 s of the script. The waitpid below gives -1
  // when no child is left; a running one would give 0.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Nothing is left to reap: the stopped lp was waited for.
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(PrinterName, OnlyNamesLpTakesAsADestination) {
  for (const char* good : {"office", "Office_Laser-2", "labels/instance", "imprimante-é"})
    EXPECT_TRUE(IsPrinterName(good)) << good;
  for (const char* bad : {"", "-h", "two words", "tab\there", "line\nbreak", "del\x7f"})
    EXPECT_FALSE(IsPrinterName(bad)) << bad;
  // Refused for its length alone.
  EXPECT_FALSE(IsPrinterName(std::string(128, 'p')));
}

}  // namespace
}  // namespace orvan::paper
