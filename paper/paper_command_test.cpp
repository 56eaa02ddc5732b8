/*
 * Tests the two verbs at two levels: the option parser called directly, and the built program run
 * through a shell. The parser tests compare fields, or look for part of an error's text. The
 * program tests share a fixture that writes a card file of 40 cards to a temporary folder, points
 * --dir at it and sends standard error to a file there. Each run overwrites that file, so Err()
 * has to be read before the next call of Cards().
 */
#include "paper/paper_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/paper_cards.h"
#include "tests/pdf_reader.h"

namespace orvan::paper {
namespace {

using test::ShellQuote;
using test::TempDir;

TEST(PaperOptions, WhatEachVerbTakes) {
  // Pinned so that the defaults expected below do not depend on the paper set up on the machine
  // running the test.
  test::ScopedEnv a4("PAPERSIZE", "a4");
  const PaperOptions l = ParsePaperOptions(
      "labels", {"--sheet=avery5163", "--address", "work", "--only", "XMAS", "--skip", "9", "--frames", "-o", "x.pdf"});
  EXPECT_EQ(l.sheet.name, "avery5163");
  EXPECT_TRUE(l.work);
  EXPECT_EQ(l.only, "XMAS");
  EXPECT_EQ(l.skip, 9);
  EXPECT_TRUE(l.frames);
  EXPECT_EQ(l.output, "x.pdf");
  EXPECT_EQ(ParsePaperOptions("labels", {"--print"}).sheet.name, "l7160");  // the paper's default
  const PaperOptions b = ParsePaperOptions("book", {"--paper", "Letter", "--print", "-d", "office"});
  EXPECT_EQ(b.paper.name, "letter");
  EXPECT_TRUE(b.print);
  EXPECT_EQ(b.printer, "office");
  // With no --paper given, the size comes from PAPERSIZE above; the lone dash is taken as the
  // value of -o and not as an option.
  EXPECT_EQ(ParsePaperOptions("book", {"-o", "-"}).paper.name, "a4");
}

// Each reason is only a part of the message, so the words around it can change without breaking a
// row.
TEST(PaperOptions, UsageErrorsSayWhatIsWrong) {
  struct Case {
    const char* verb;
    std::vector<std::string> args;
    const char* reason;
  };
  // The first two rows give no destination and then both, which earn the same message. A skip of
  // 30 is the edge for a sheet of 30, since it would leave no label to print on.
  const Case cases[] = {
      {"labels", {}, "needs either -o FILE or --print"},
      {"labels", {"-o", "x.pdf", "--print"}, "needs either -o FILE or --print"},
      {"labels", {"-o", ""}, "-o needs a file"},
      {"labels", {"-o"}, "-o needs a file"},
      {"book", {"-o", "x.pdf", "-d", "office"}, "-d goes with --print"},
      {"book", {"--print", "-d", "-x"}, "not a printer name"},
      {"book", {"--print", "-d", "two words"}, "not a printer name"},
      {"labels", {"--print", "--skip", "30", "--sheet", "avery5160"}, "has only 30 labels"},
      {"labels", {"--print", "--skip", "-1"}, "whole number"},
      {"labels", {"--print", "--skip", "1x"}, "whole number"},
      {"labels", {"--print", "--address", "office"}, "home or work"},
      {"labels", {"--print", "--sheet", "avery1"}, "unknown sheet"},
      {"labels", {"--print", "--sheet", "custom:columns=3"}, "are needed"},
      {"labels", {"--print", "--only", "TOOLONG"}, "at most 5 characters"},
      {"labels", {"--print", "--paper", "a4"}, "unknown option --paper for labels"},
      {"book", {"--print", "--sheet", "l7160"}, "unknown option --sheet for book"},
      {"book", {"--print", "--paper", "b5"}, "not a paper size"},
      {"book", {"--print", "--paper", "50x50mm"}, "100 to 1000 mm"},
      {"book", {"--print", "--print=yes"}, "takes no value"},
      {"book", {"--print", "stray"}, "unexpected argument stray"},
  };
  for (const Case& c : cases) {
    try {
      ParsePaperOptions(c.verb, c.args);
      // Reached only when the parser threw nothing; the failure is recorded and the loop goes on
      // with the other rows.
      ADD_FAILURE() << c.verb << " " << ::testing::PrintToString(c.args) << " was taken";
    } catch (const PaperUsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
          << ::testing::PrintToString(c.args) << ": " << e.what();
    }
  }
}

// The program itself, on a card file in a folder of its own.
class OrvanCards : public ::testing::Test {
 protected:
  // Forty cards need two sheets at 30 a sheet (30 and 10) and also at 21 a sheet (21 and 19), yet
  // fit on one page of the phone list.
  OrvanCards() {
    std::vector<CardRecord> cards;
    for (int k = 1; k <= 40; ++k) cards.push_back(test::PaperCard(k));
    dir_.Write("DBASE-01.REC", test::CardFileBytes(cards));
  }
  std::string Cards(const std::string& args, int* status) {
    // `args` goes to the shell as it stands, so callers quote any path in it. Only standard error
    // is redirected, which leaves standard output as the returned text.
    return test::RunShell(std::string(ORVAN_CARDS_BINARY) + " --dir " + ShellQuote(dir_.path()) + " " + args + " 2>" +
                              ShellQuote(dir_.File("err")),
                          status);
  }
  std::string Err() const { return dir_.Read("err"); }
  TempDir dir_;
};

TEST_F(OrvanCards, LabelsAndBookFromTheCardFile) {
  // Starts at a value that none of the checks expects, so a status that was never set cannot pass
  // for success.
  int status = -1;
  Cards("labels --sheet avery5160 -o " + ShellQuote(dir_.File("labels.pdf")), &status);
  EXPECT_EQ(status, 0) << Err();
  EXPECT_EQ(test::ReadPdfWords(dir_.File("labels.pdf")).size(), 2u);
  Cards("labels --sheet l7160 -o " + ShellQuote(dir_.File("a4.pdf")), &status);
  EXPECT_EQ(status, 0) << Err();
  EXPECT_EQ(test::ReadPdfWords(dir_.File("a4.pdf")).size(), 2u);  // 21 a sheet
  // To standard output, for a pipe.
  const std::string pdf = Cards("book --paper letter -o -", &status);
  EXPECT_EQ(status, 0) << Err();
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(Err().find("standard output: 40 cards on 1 page"), std::string::npos) << Err();
}

TEST_F(OrvanCards, RefusalsLeaveTheCardFileAlone) {
  const std::string before = dir_.Read("DBASE-01.REC");
  int status = -1;
  Cards("labels -o " + ShellQuote(dir_.File("DBASE-01.REC")), &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(Err().find("is the card file itself"), std::string::npos) << Err();
  Cards("labels --sheet avery5160 --skip 30 -o x.pdf", &status);
  // A usage error ends with 2, while a run that was understood but failed ends with 1, as in the
  // cases before and after.
  EXPECT_EQ(status, 2);
  EXPECT_NE(Err().find("a sheet of avery5160 has only 30 labels (see orvan-cards --help)"), std::string::npos) << Err();
  Cards("labels -o " + ShellQuote(dir_.File("no-folder/x.pdf")), &status);
  EXPECT_EQ(status, 1);
  // Compared after all three refused runs, so damage by any one of them shows here.
  EXPECT_EQ(dir_.Read("DBASE-01.REC"), before);
  // The help lists the sheets.
  const std::string help = Cards("labels --help", &status);
  EXPECT_EQ(status, 0);
  for (const char* sheet : {"avery5160", "avery5163", "l7160", "l7163", "custom:"})
    EXPECT_NE(help.find(sheet), std::string::npos) << sheet;
}

}  // namespace
}  // namespace orvan::paper
