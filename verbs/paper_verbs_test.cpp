/*
 * Checks how the command lines of the labels and book verbs turn into PaperOptions, and with which
 * words a bad one is refused. ParsePaperOptions takes a line through the real parser and then the
 * verb's own options function, so a test sees what both steps make of it together. Nothing is
 * printed or written: the tests stop at the options. Defaults depend on the process environment,
 * so the tests that compare a default paper or a warning set the variables first, and the values
 * hold until the end of the test's scope.
 */
#include "verbs/paper_verbs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scoped_env.h"

namespace orvan::verbs {
namespace {

using paper::PaperOptions;

// The options of `verb` with `args` after it, as the command line gives them.
PaperOptions ParsePaperOptions(const std::string& verb, const std::vector<std::string>& args) {
  std::vector<std::string> line = {verb};
  line.insert(line.end(), args.begin(), args.end());
  // Both this step and the next may refuse the line with a UsageError; it passes through to the
  // caller, which need not know which of them threw.
  const CommandLine parsed = ParseCommandLine(line, OptionsOfVerb);
  // Any verb other than "labels" is read as book, so a misspelt verb in a test is not caught here.
  return verb == "labels" ? LabelsOptions(parsed) : BookOptions(parsed);
}

TEST(PaperOptions, WhatEachVerbTakes) {
  // Fixes the paper behind the defaults below, l7160 for labels and a4 for book, whatever the
  // machine running the test has set.
  test::ScopedEnv a4("PAPERSIZE", "a4");
  const PaperOptions l = ParsePaperOptions(
      "labels", {"--sheet=avery5163", "--address", "work", "--only", "XMAS", "--skip", "9", "--frames", "-o", "x.pdf"});
  EXPECT_EQ(l.sheet.name, "avery5163");
  EXPECT_EQ(l.address, PaperOptions::Address::kWork);
  // ASSERT, not EXPECT: the next line dereferences the value and must not run without one.
  ASSERT_TRUE(l.only);
  EXPECT_EQ(l.only->text(), "XMAS");
  EXPECT_EQ(ParsePaperOptions("labels", {"--address=either", "--print"}).address, PaperOptions::Address::kEither);
  EXPECT_EQ(ParsePaperOptions("labels", {"--print"}).address, PaperOptions::Address::kHome);
  EXPECT_EQ(l.skip, 9);
  EXPECT_TRUE(l.frames);
  EXPECT_EQ(l.output, "x.pdf");
  EXPECT_EQ(ParsePaperOptions("labels", {"--print"}).sheet.name, "l7160");  // the paper's default
  // The option wins over the a4 of the environment, and "Letter" is matched without regard to
  // case, giving the name "letter".
  const PaperOptions b = ParsePaperOptions("book", {"--paper", "Letter", "--print", "-d", "office"});
  EXPECT_EQ(b.paper.name, "letter");
  EXPECT_TRUE(b.print);
  EXPECT_EQ(b.printer, "office");
  EXPECT_EQ(ParsePaperOptions("book", {"-o", "-"}).paper.name, "a4");
}

// The paper of the environment warns where it gives no size for the verb,
// and only where no option gives the paper.
TEST(PaperOptions, AnUnknownPaperOfTheEnvironmentIsNamedWithThePaperUsed) {
  // The other variables are pinned too, so that the a4 in the warning does not hang on the locale
  // or paper settings of the machine.
  test::ScopedEnv b5("PAPERSIZE", "b5"), no_all("LC_ALL", std::nullopt), c_paper("LC_PAPER", "C"),
      conf("PAPERCONF", "/nonexistent");
  const std::string warning =
      "PAPERSIZE=b5: not a paper size known here (letter, legal, a4, a5 or WxH with a unit); a4 used";
  EXPECT_EQ(ParsePaperOptions("book", {"-o", "-"}).warnings, std::vector<std::string>{warning});
  EXPECT_EQ(ParsePaperOptions("labels", {"-o", "-"}).warnings, std::vector<std::string>{warning});
  // For labels it is --sheet that silences the warning, since that verb takes no --paper.
  EXPECT_EQ(ParsePaperOptions("book", {"--paper", "letter", "-o", "-"}).warnings, std::vector<std::string>{});
  EXPECT_EQ(ParsePaperOptions("labels", {"--sheet", "l7160", "-o", "-"}).warnings, std::vector<std::string>{});
  // Replaces b5 for the rest of the test. 10x10mm does parse as a size, but lies under the 100 mm
  // the book needs, so the book falls back to a4 with another warning, while labels accepts it
  // without one.
  test::ScopedEnv small("PAPERSIZE", "10x10mm");
  const PaperOptions b = ParsePaperOptions("book", {"-o", "-"});
  EXPECT_EQ(b.paper.name, "a4");
  EXPECT_EQ(b.warnings,
            std::vector<std::string>{"PAPERSIZE=10x10mm: the phone list needs paper of 100 to 1000 mm each way; a4 used"});
  EXPECT_EQ(ParsePaperOptions("labels", {"-o", "-"}).warnings, std::vector<std::string>{}) << "a size, not Letter";
}

TEST(PaperOptions, UsageErrorsSayWhatIsWrong) {
  struct Case {
    const char* verb;
    std::vector<std::string> args;
    const char* reason;
  };
  // Each reason is only a part of the message, so the wording around it may change. Rows about
  // other options carry --print, or the missing output could be the error reported instead. An
  // option's value is taken even when it starts with a dash: "-d -x" fails as a printer name,
  // "--skip -1" as a number. Skipping 30 labels on a sheet of 30 is refused, as none would be
  // left.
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
      {"labels", {"--print", "--address", "office"}, "home, work or either"},
      {"labels", {"--print", "--sheet", "avery1"}, "unknown sheet"},
      {"labels", {"--print", "--sheet", "custom:columns=3"}, "are needed"},
      {"labels", {"--print", "--only", "TOOLONG"}, "at most 5 characters"},
      {"book", {"--print", "--only", "XMAS,TOOLONG"}, "--only TOOLONG: a look-up code has at most 5 characters"},
      {"book", {"--print", "--only", "XMAS,"}, "--only an empty look-up code in \"XMAS,\""},
      {"labels", {"--print", "--only="}, "--only needs a look-up code"},
      {"labels", {"--print", "--paper", "a4"}, "unknown option --paper for labels"},
      {"book", {"--print", "--sheet", "l7160"}, "unknown option --sheet for book"},
      {"book", {"--print", "--paper", "b5"}, "b5: not a paper size (letter, legal, a4, a5 or WxH with a unit)"},
      {"book", {"--print", "--paper", "tabloid"}, "tabloid: not a paper size (letter, legal, a4, a5 or WxH"},
      {"book", {"--print", "--paper", "50x50mm"}, "100 to 1000 mm"},
      {"book", {"--print", "--print=yes"}, "takes no value"},
      {"book", {"--print", "stray"}, "unexpected argument stray"},
  };
  for (const Case& c : cases) {
    try {
      ParsePaperOptions(c.verb, c.args);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << c.verb << " " << ::testing::PrintToString(c.args) << " was taken";
    } catch (const UsageError& e) {
      EXPECT_NE(e.text.find(c.reason), std::string::npos) << ::testing::PrintToString(c.args) << ": " << e.text;
    }
  }
}

}  // namespace
}  // namespace orvan::verbs
