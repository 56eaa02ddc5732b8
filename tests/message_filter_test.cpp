// Every line either program writes on standard error shows the control
// characters of what came from outside (a folder's name, TERM, a card's
// field, a look-up code typed) as plain characters, through the one filter
// of orvan-cards' reports: nothing in a message acts on the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "verbs/command.h"
#include "tests/support/harness.h"
#include "tests/support/pty_runner.h"
#include "text/utf8.h"

namespace orvan::test {
namespace {

using namespace std::chrono_literals;

// ESC, an xterm title and a bell, and CSI both as a C1 character and as a
// lone byte.
const std::string kHostile = "\x1b[2J\x1b]0;owned\x07\xc2\x9b" "31m\x9b" "1m";
const std::string kShown = "^[[2J^[]0;owned^G\\x9b31m\\x9b1m";

// True when `text` holds no control character but the line ends, no C1
// character and nothing that is not UTF-8.
::testing::AssertionResult NothingActs(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    char32_t ch = 0;
    const size_t len = ReadUtf8Char(text, i, ch);
    if (len == 0) return ::testing::AssertionFailure() << "a stray byte at " << i << " of " << text;
    if ((ch < 0x20 && ch != '\n') || (ch >= 0x7F && ch <= 0x9F))
      return ::testing::AssertionFailure() << "control character " << static_cast<unsigned>(ch) << " at " << i;
    i += len;
  }
  return ::testing::AssertionSuccess();
}

// orvan's own lines: a folder by a name full of control characters, missing
// and not a folder, and an option of them.
TEST(MessageFilter, TheCardProgramShowsAFoldersNameAndAnOptionAsText) {
  TempDir dir;
  dir.Write("file" + kHostile, "not a folder");
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {{"-C", "missing" + kHostile}, "orvan: missing" + kShown + ": No such file or directory\n"},
      {{"--dir=file" + kHostile}, "orvan: file" + kShown + ": not a folder\n"},
      {{"--x" + kHostile}, "orvan: unknown option '--x" + kShown + "'\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {ORVAN_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    PtyProcess run(argv, QuietRunIn(dir.path()));
    EXPECT_TRUE(run.Wait(10s).has_value());
    const std::string errors = run.errors();
    EXPECT_EQ(errors.substr(0, errors.find('\n') + 1), c.line);
    EXPECT_TRUE(NothingActs(errors));
  }
}

// A card whose last name holds ESC and CSI: the identity note orvan writes
// at its end names it, and so do orvan-cards' notes; a look-up code and an
// output's name typed with them are shown alike.
TEST(MessageFilter, ACardsFieldAndWhatIsTypedAreShownAsText) {
  TempDir dir;
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kLastName, "\x1b[2J\x9b"}, {kHomeAddress, "1 MAIN ST"}})}));
  dir.Write("DBASE-01.UID", "ORVAN CARD IDENTITIES 1\r\n");  // without the card: a note names it
  PtyProcess run({ORVAN_BINARY}, QuietRunIn(dir.path()));
  run.Send(" S ");
  ASSERT_TRUE(run.WaitForOutput("TO SELECT A CARD", 10s)) << run.errors();
  run.Send("\x1b");
  ASSERT_TRUE(run.WaitForOutput("T H E   E N D", 10s));
  run.Send(" ");
  EXPECT_EQ(run.Wait(10s), 0);
  const std::string errors = run.errors();
  // The card's bytes as the screen shows them (code page 437): ESC is an
  // arrow, 0x9B a cent sign.
  EXPECT_NE(errors.find("card 1 (\u2190[2J\u00a2)"), std::string::npos) << errors;
  EXPECT_TRUE(NothingActs(errors));

  struct Case {
    std::vector<std::string> args;
    std::string part;  // of standard error
  };
  const Case cases[] = {
      {{"labels", "--address", "work", "--print"}, "card 1 (\u2190[2J\u00a2): no work address; left out"},
      {{"labels", "--only", "\x1b[2J", "-o", dir.File("x.pdf")}, "no card has the look-up code \"^[[2J\""},
      {{"labels", "-o", dir.File("x" + kHostile + ".pdf")}, "x" + kShown + ".pdf: 1 label on 1 sheet"},
      {{"book", "-o", dir.File("missing" + kHostile + "/x.pdf")}, "missing" + kShown + "/x.pdf"},
      {{"--dir", dir.File("missing" + kHostile), "list"}, "missing" + kShown},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    if (args[0] != "--dir") args.insert(args.begin(), {"--dir", dir.path()});
    std::ostringstream out, err;
    verbs::RunCommand(args, out, err);
    EXPECT_NE(err.str().find(c.part), std::string::npos) << err.str();
    EXPECT_TRUE(NothingActs(err.str())) << c.args[0];
  }
}

}  // namespace
}  // namespace orvan::test
