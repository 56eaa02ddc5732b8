/*
 * Tests the orvan-cards command from two sides: whole runs through Cards or RunCommand, and the
 * parser alone through ParseCommandLine. A whole run is judged by its exit status, its two output
 * texts and the card file left in a temporary folder: 0 is success, 1 a run that failed, 2 a
 * command line that was wrong. The parser tests pass OptionsOfVerb, so they depend on the options
 * the verbs really have, and renaming an option or its value text changes what they expect.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cards/card_file.h"
#include "cards/testing/card_fixtures.h"
#include "files/files.h"
#include "formats/card_export.h"
#include "formats/csv_columns.h"
#include "tests/support/temp_dir.h"
#include "transfers/import.h"
#include "verbs/command_line.h"
#include "verbs/testing/cards_run.h"
#include "verbs/testing/full_disk.h"
#include "verbs/testing/round_trip_cards.h"
#include "verbs/verb_table.h"

namespace orvan::verbs {
namespace {

using namespace formats;
using namespace transfers;

using cards_test::Cards;
using cards_test::Field;
using cards_test::Fixture;
using cards_test::Result;
using test::CardFileBytes;
using test::FullDisk;
using test::MakeCard;
using test::RecordsOf;
using test::TempDir;

// What list and export write to standard output is checked like a file:
// a full disk or a closed descriptor fails the command, with its reason.
TEST(ExchangeCommand, AWriteErrorOnStandardOutputFails) {
  TempDir dir;
  dir.Write(kCardFileName, CardFileBytes({MakeCard({{kLastName, "Smith"}})}));
  // The first element spells out its type because the braced lists after it give the compiler
  // nothing to deduce one from. The last list names standard output as "-", which must be checked
  // like the default.
  for (std::vector<std::string> verb :
       {std::vector<std::string>{"list"}, {"export"}, {"export", "--format", "csv"}, {"export", "-o", "-"}}) {
    SCOPED_TRACE(verb.front() + " " + std::to_string(verb.size()));
    std::vector<std::string> args = {"--dir", dir.path()};
    args.insert(args.end(), verb.begin(), verb.end());
    // Buffer and stream are made anew for each verb, since a stream that has failed stays failed
    // and would spoil the next round. RunCommand is called directly because it takes the output
    // stream as an argument.
    FullDisk full;
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(RunCommand(args, out, err), 1);
    EXPECT_EQ(err.str(), "orvan-cards: standard output: write: No space left on device\n");
  }
  // A failed write to standard output must leave the card file with its one record.
  EXPECT_EQ(RecordsOf(dir.Read(kCardFileName)).size(), 1u);
}

// These command lines are wrong in themselves, so they must end in status 2. The second half runs
// well-formed commands that fail on their files and must end in status 1.
TEST(ExchangeCommand, UsageErrorsAreStatusTwoAndOneLine) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                               {"frobnicate"},
                                               {"import"},
                                               {"export", "--format", "xml"},
                                               {"list", "-o", "x"},
                                               {"import", "a", "b"},
                                               {"--dir"}}) {
    Result r = Cards(args);
    EXPECT_EQ(r.status, 2) << r.err;
    // One newline in the error text means one message on one line, without the usage text after
    // it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // The text is compared whole, so a change to the verbs it lists, or to their order, has to be
  // made here too.
  EXPECT_EQ(Cards({}).err,
            "orvan-cards: no verb given (export, import, list, sync, merge, labels, book, birthdays, who or ring) (see "
            "orvan-cards --help)\n");
  EXPECT_EQ(Cards({"--help"}).status, 0);
  // The folder is empty, so list has no card file to read and its error must name the one it
  // looked for.
  TempDir dir;
  Result missing = Cards({"--dir", dir.path(), "list"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("DBASE-01.REC"), std::string::npos) << missing.err;
  Result no_input = Cards({"--dir", dir.path(), "import", dir.File("none.vcf")});
  EXPECT_EQ(no_input.status, 1);
  EXPECT_EQ(std::count(no_input.err.begin(), no_input.err.end(), '\n'), 1) << no_input.err;
  // An import that cannot open its input must not leave a new card file behind.
  EXPECT_FALSE(dir.Exists(kCardFileName));
}

// Every verb of the table has its help, before or after its options, and
// the version is told wherever --version stands.
TEST(ExchangeCommand, EveryVerbHasItsHelpAndTheVersionIsToldAnywhere) {
  // The verbs come from the table itself, so a verb added there is tested here without a change.
  for (const VerbRow& verb : Verbs()) {
    SCOPED_TRACE(verb.name);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{verb.name, "--help"}, {"--help", verb.name}, {verb.name, "-h"}}) {
      Result r = Cards(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, verb.usage());
      // rfind with position 0 finds the text only at the very start. The blank after the name
      // keeps a verb from passing with the usage of a longer name that begins the same way.
      EXPECT_EQ(r.out.rfind(std::string("Usage: orvan-cards [--dir DIR] ") + verb.name + " ", 0), 0u) << r.out;
    }
    Result v = Cards({verb.name, "--version"});
    EXPECT_EQ(v.status, 0) << v.err;
    EXPECT_EQ(v.out.rfind("orvan-cards ", 0), 0u) << v.out;
  }
}

// The command line as the parser reads it: the same for `--opt=value` and
// `--opt value`, options after operands, `--` ending the options.
TEST(CommandLine, OptionsTakeTheirValueEitherWayAndDoubleDashEndsThem) {
  struct Case {
    std::vector<std::string> args;
    std::string dir;
    std::map<std::string, std::vector<std::string>> options;
    std::vector<std::string> operands;
  };
  // Options are filed under their long name, so -v is expected as --verbose, while -o of labels
  // and book has no long name and stays -o. A value is cut off at the first equals sign:
  // --code=Work=WRK gives "Work=WRK". A lone dash is an operand, and so is --only=X once the
  // double dash has passed.
  const Case cases[] = {
      {{"import", "--only=FRND", "in.vcf"}, ".", {{"--only", {"FRND"}}}, {"in.vcf"}},
      {{"import", "--only", "FRND", "in.vcf"}, ".", {{"--only", {"FRND"}}}, {"in.vcf"}},
      {{"import", "in.vcf", "--dry-run", "-v"}, ".", {{"--dry-run", {""}}, {"--verbose", {""}}}, {"in.vcf"}},
      {{"import", "--", "-x.vcf"}, ".", {}, {"-x.vcf"}},
      {{"import", "--first=3", "--", "--only=X"}, ".", {{"--first", {"3"}}}, {"--only=X"}},
      {{"import", "-"}, ".", {}, {"-"}},
      {{"--dir=/d", "list"}, "/d", {}, {}},
      {{"list", "--dir", "/d", "x.csv"}, "/d", {}, {"x.csv"}},
      {{"labels", "-oout.pdf", "--only=WORK"}, ".", {{"-o", {"out.pdf"}}, {"--only", {"WORK"}}}, {}},
      {{"import", "--code", "Holiday Cards=XMAS", "--only=A", "--code=Work=WRK", "--only", "B", "in.csv"},
       ".",
       {{"--code", {"Holiday Cards=XMAS", "Work=WRK"}}, {"--only", {"A", "B"}}},
       {"in.csv"}},
      {{"book", "--paper=a4", "-o", "out.pdf"}, ".", {{"--paper", {"a4"}}, {"-o", {"out.pdf"}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line = ParseCommandLine(c.args, OptionsOfVerb);
    // The verb is the first argument, or the second when the list opens with --dir=/d, which is
    // one argument. A row opening with --dir and its folder as two arguments would need the third.
    EXPECT_EQ(line.verb, c.args[c.args[0].rfind("--dir", 0) == 0 ? 1 : 0]);
    EXPECT_EQ(line.dir, c.dir);
    EXPECT_EQ(line.options, c.options);
    EXPECT_EQ(line.operands, c.operands);
    // Value must give the last of several: for --only=A and --only B the map keeps A and B, and
    // Value gives B.
    for (const auto& [name, values] : c.options) EXPECT_EQ(line.Value(name), values.back());
  }
}

TEST(CommandLine, EachMistakeHasOneFormOfError) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // An option before the verb is reported without "for import", as no verb is known yet. The
  // options are looked up verb by verb, so --format, good for export, is unknown to sync. What
  // follows "needs" is the value text of the option's row.
  const Case cases[] = {
      {{"--bogus", "list"}, "unknown option --bogus"},
      {{"import", "--bogus=1", "x"}, "unknown option --bogus for import"},
      {{"import", "-x"}, "unknown option -x for import"},
      {{"sync", "--format", "csv", "v"}, "unknown option --format for sync"},
      {{"import", "x", "--only"}, "--only needs a look-up code"},
      {{"labels", "-o"}, "-o needs a file"},
      {{"--dir"}, "--dir needs a folder"},
      {{"book", "--print=yes"}, "--print takes no value"},
      {{"frobnicate"}, "unknown verb frobnicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    try {
      ParseCommandLine(c.args, OptionsOfVerb);
      // Reached when the parser threw nothing; without it a wrong command line that was accepted
      // would pass the test.
      ADD_FAILURE() << "taken";
    } catch (const UsageError& e) {
      EXPECT_EQ(e.text, c.error);
    }
  }
}

// What the parser promises, through whole runs: --only= for import as for
// labels, and an input whose name starts with a dash after `--`.
TEST(ExchangeCommand, EqualsValuesAndADashedFileNameReachTheVerbs) {
  // The first folder holds the input and the cards of the filtered import, the second the cards of
  // an unfiltered one.
  TempDir dir, all;
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:%;;;;\r\nFN:%\r\nCATEGORIES:@\r\n"
      "ADR;TYPE=HOME:;;1 Main St;Springfield;IL;62701;\r\nEND:VCARD\r\n";
  // Fills the template: the name goes in for each percent sign, in N and in FN, and the code for
  // the one at sign. The loop runs until no percent sign is left, so a name containing one would
  // never end it.
  auto vcard = [&](const std::string& name, const std::string& code) {
    std::string v = card;
    for (size_t at; (at = v.find('%')) != std::string::npos;) v.replace(at, 1, name);
    return v.replace(v.find('@'), 1, code);
  };
  dir.Write("-x.vcf", vcard("One", "FRND") + vcard("Two", "WORK"));
  // The file name begins with a dash only when given without its folder, so the run has to happen
  // inside that folder. With no --dir the cards land there too. The current folder belongs to the
  // whole process and is put back before the ASSERT, which may leave the test early.
  const std::string here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Result imported = Cards({"import", "--only=FRND", "--", "-x.vcf"});
  std::filesystem::current_path(here);
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(Cards({"--dir", dir.path(), "list"}).out, "   1  One\n");

  ASSERT_EQ(Cards({"--dir", all.path(), "import", dir.File("-x.vcf")}).status, 0);
  Result labels = Cards({"--dir", all.path(), "labels", "--only=FRND", "-o", all.File("l.pdf")});
  EXPECT_EQ(labels.status, 0) << labels.err;
  // This folder holds both cards, One and Two, so a single label shows that --only=FRND reached
  // the labels verb.
  EXPECT_NE(labels.err.find(": 1 label on 1 sheet"), std::string::npos) << labels.err;
}

}  // namespace
}  // namespace orvan::verbs
