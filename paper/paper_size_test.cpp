/*
 * Checks how a paper is picked, parsed and named. The table tests pass ChoosePaper a hand-built
 * PaperSources, so the order of the sources and the text of the warnings are checked without
 * touching the environment; the last test sets real variables and a real file and goes through
 * DefaultPaper. Rows fill PaperSources by position ($PAPERSIZE, locale, its width and height in
 * mm, the file's text, the file's name), so reordering that struct's members breaks the tables.
 */
#include "paper/paper_size.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "paper/sheets.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace orvan::paper {
namespace {

TEST(PaperSize, ChosenFromTheEnvironmentInItsOrder) {
  struct Case {
    const char* what;
    PaperSources sources;
    // The expected name; "" for a size that has none, such as 100x150mm.
    const char* paper;
  };
  // The locale gives whole millimetres: 216 x 279 counts as letter, really 215.9 x 279.4, because
  // it is within 2 mm. The C and POSIX rows carry 210 x 297, so they would give a4 rather than the
  // file's letter if the locale were not passed over.
  const Case cases[] = {
      {"nothing said", {}, "a4"},
      {"PAPERSIZE first", {"Letter", std::string("de_DE.UTF-8"), 210, 297, "a4\n"}, "letter"},
      {"PAPERSIZE as a size", {"100x150mm", std::string("en_US.UTF-8"), 216, 279, ""}, ""},
      {"PAPERSIZE unknown: on to the locale", {"b17", std::string("en_US.UTF-8"), 216, 279, ""}, "letter"},
      {"the locale's Letter", {"", std::string("en_US.UTF-8"), 216, 279, "a4\n"}, "letter"},
      {"the locale's A4 over the file", {"", std::string("de_DE.UTF-8"), 210, 297, "letter\n"}, "a4"},
      {"the locale's legal", {"", std::string("en_CA.UTF-8"), 216, 356, ""}, "legal"},
      {"the C locale says nothing: the file", {"", std::string("C"), 210, 297, "letter\n"}, "letter"},
      {"C.UTF-8 says nothing either", {"", std::string("C.UTF-8"), 210, 297, "letter\n"}, "letter"},
      {"POSIX", {"", std::string("POSIX"), 210, 297, "# the paper\n\n  letter  \n"}, "letter"},
      {"a file of only comments", {"", std::nullopt, 0, 0, "# letter\n"}, "a4"},
      {"an unknown name in the file", {"", std::nullopt, 0, 0, "b5\n"}, "a4"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChoosePaper(c.sources).name, c.paper) << c.what;
  // A size of the locale with no name is kept as it is.
  const PaperSize odd = ChoosePaper({"", std::string("xx_XX"), 200, 250, ""});
  EXPECT_EQ(odd.name, "");
  EXPECT_NEAR(odd.width, 200 * kPointsPerMm, 1e-6);
}

// A source that gives no size the program can read, or one unfit for the
// print, is passed over with a warning that names it and the paper used;
// nothing is taken for A4 without a word.
TEST(PaperSize, ASizeThatWillNotDoIsPassedOverWithAWarning) {
  const std::string known = "not a paper size known here (letter, legal, a4, a5 or WxH with a unit)";
  // Refuses a paper narrower than 100 mm (about 283 points); 10x10mm is about 28 points wide.
  const PaperCheck book = [](const PaperSize& p) {
    return p.width < 100 * kPointsPerMm ? std::string("too small") : std::string();
  };
  struct Case {
    const char* what;
    PaperSources sources;
    PaperCheck check;
    const char* paper;
    std::vector<std::string> warnings;
  };
  // In the row "both" two sources fail, and both warnings end in "a4 used": they name the paper
  // settled on at the end, so their text depends on the sources that come later.
  const Case cases[] = {
      {"b5", {"b5", std::nullopt, 0, 0, ""}, {}, "a4", {"PAPERSIZE=b5: " + known + "; a4 used"}},
      {"tabloid, then the locale",
       {"tabloid", std::string("en_US.UTF-8"), 216, 279, ""},
       {},
       "letter",
       {"PAPERSIZE=tabloid: " + known + "; letter used"}},
      {"10x10mm is a size", {"10x10mm", std::nullopt, 0, 0, ""}, {}, "10x10mm", {}},
      {"10x10mm too small for the print",
       {"10x10mm", std::nullopt, 0, 0, "letter\n"},
       book,
       "letter",
       {"PAPERSIZE=10x10mm: too small; letter used"}},
      {"an unknown name in the file",
       {"", std::nullopt, 0, 0, "b5\n", "/etc/papersize"},
       {},
       "a4",
       {"/etc/papersize: b5: " + known + "; a4 used"}},
      {"both", {"b5", std::nullopt, 0, 0, "tabloid\n", "/etc/papersize"}, {}, "a4",
       {"PAPERSIZE=b5: " + known + "; a4 used", "/etc/papersize: tabloid: " + known + "; a4 used"}},
      {"a known name says nothing", {"A5", std::nullopt, 0, 0, ""}, {}, "a5", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    // Compared through PaperName, since the plain name of 10x10mm would be empty.
    EXPECT_EQ(PaperName(ChoosePaper(c.sources, &warnings, c.check)), c.paper) << c.what;
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
}

TEST(PaperSize, PapersByNameAndBySize) {
  EXPECT_NEAR(NamedPaper("Letter")->width, 612, 0.01);
  EXPECT_NEAR(NamedPaper("A4")->height, 841.89, 0.01);
  EXPECT_FALSE(NamedPaper("b5"));
  // Parsing a size does not look up its name, even when the measures are those of A4.
  EXPECT_EQ(ParsePaper("210x297mm")->name, "");
  EXPECT_NEAR(ParsePaper("8.5x11in")->height, 792, 1e-6);
  // Refused in turn: nothing, no numbers, no unit, a unit on both sides, a width and then a height
  // that is no number.
  for (const char* bad : {"", "x", "210x297", "210mmx297mm", "ax4mm", "210x-mm"}) EXPECT_FALSE(ParsePaper(bad)) << bad;
  EXPECT_NEAR(*ParseLength("1in"), 72, 1e-9);
  EXPECT_NEAR(*ParseLength("2.54CM"), 72, 1e-9);
  EXPECT_FALSE(ParseLength("12"));
  EXPECT_FALSE(ParseLength("mm"));
  EXPECT_EQ(MediaName(*NamedPaper("letter")), "Letter");
  EXPECT_EQ(MediaName(*NamedPaper("a4")), "A4");
  // The millimetres are worked back from points and written with one decimal.
  EXPECT_EQ(MediaName(*ParsePaper("100x150mm")), "Custom.100.0x150.0mm");
}

TEST(PaperSize, TheDefaultOfThisProcess) {
  using test::ScopedEnv;
  test::TempDir dir;
  // LC_ALL outranks LC_PAPER, and LANG stands in for it; both are cleared so that the locale of
  // the machine running the test cannot decide.
  ScopedEnv no_size("PAPERSIZE", std::nullopt), no_all("LC_ALL", std::nullopt), no_lang("LANG", std::nullopt);
  ScopedEnv c_paper("LC_PAPER", "C");
  dir.Write("papersize", "letter\n");
  {
    ScopedEnv conf("PAPERCONF", dir.File("papersize"));
    EXPECT_EQ(DefaultPaper().name, "letter") << "from PAPERCONF";
    // PAPERCONF still points at the file that says letter, so a4 can come from PAPERSIZE alone.
    ScopedEnv size("PAPERSIZE", "a4");
    EXPECT_EQ(DefaultPaper().name, "a4") << "PAPERSIZE first";
  }
  {
    ScopedEnv conf("PAPERCONF", dir.File("none"));
    EXPECT_EQ(DefaultPaper().name, "a4") << "no file";
  }
}

}  // namespace
}  // namespace orvan::paper
