#include "paper/paper_size.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "paper/sheets.h"
#include "tests/harness.h"
#include "tests/pdf_reader.h"

namespace orvan::paper {
namespace {

TEST(PaperSize, ChosenFromTheEnvironmentInItsOrder) {
  struct Case {
    const char* what;
    PaperSources sources;
    const char* paper;
  };
  const Case cases[] = {
      {"nothing said", {}, "a4"},
      {"PAPERSIZE first", {"Letter", std::string("de_DE.UTF-8"), 210, 297, "a4\n"}, "letter"},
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

TEST(PaperSize, PapersByNameAndBySize) {
  EXPECT_NEAR(NamedPaper("Letter")->width, 612, 0.01);
  EXPECT_NEAR(NamedPaper("A4")->height, 841.89, 0.01);
  EXPECT_FALSE(NamedPaper("b5"));
  EXPECT_EQ(ParsePaper("210x297mm")->name, "");
  EXPECT_NEAR(ParsePaper("8.5x11in")->height, 792, 1e-6);
  for (const char* bad : {"", "x", "210x297", "210mmx297mm", "ax4mm", "210x-mm"}) EXPECT_FALSE(ParsePaper(bad)) << bad;
  EXPECT_NEAR(*ParseLength("1in"), 72, 1e-9);
  EXPECT_NEAR(*ParseLength("2.54CM"), 72, 1e-9);
  EXPECT_FALSE(ParseLength("12"));
  EXPECT_FALSE(ParseLength("mm"));
  EXPECT_EQ(MediaName(*NamedPaper("letter")), "Letter");
  EXPECT_EQ(MediaName(*NamedPaper("a4")), "A4");
  EXPECT_EQ(MediaName(*ParsePaper("100x150mm")), "Custom.100.0x150.0mm");
}

TEST(PaperSize, TheDefaultOfThisProcess) {
  using test::ScopedEnv;
  test::TempDir dir;
  ScopedEnv no_size("PAPERSIZE", std::nullopt), no_all("LC_ALL", std::nullopt), no_lang("LANG", std::nullopt);
  ScopedEnv c_paper("LC_PAPER", "C");
  dir.Write("papersize", "letter\n");
  {
    ScopedEnv conf("PAPERCONF", dir.File("papersize"));
    EXPECT_EQ(DefaultPaper().name, "letter") << "from PAPERCONF";
    ScopedEnv size("PAPERSIZE", "a4");
    EXPECT_EQ(DefaultPaper().name, "a4") << "PAPERSIZE first";
  }
  {
    ScopedEnv conf("PAPERCONF", dir.File("none"));
    EXPECT_EQ(DefaultPaper().name, "a4") << "no file";
  }
}

// A real Letter locale, made with localedef into a folder of the test, for
// orvan-cards to find through LOCPATH. (The program runs in a process of
// its own without the leak check: glibc's newlocale keeps a copy of LOCPATH
// it never frees.)
TEST(PaperSize, TheLocalesPaperPicksTheSheet) {
  test::TempDir dir;
  int status = -1;
  const std::string made =
      test::RunShell("localedef -i en_US -f UTF-8 " + test::ShellQuote(dir.File("en_US.UTF-8")) + " 2>&1", &status);
  ASSERT_LE(status, 1) << "localedef (Debian: locales): " << made;
  dir.Write("DBASE-01.REC", test::CardFileBytes({test::MakeCard({{kLastName, "Smith"}, {kHomeCity, "Springfield"}})}));
  struct Case {
    const char* environment;
    const char* sheet;
    double page_width;
  };
  const Case cases[] = {
      {"LC_PAPER=en_US.UTF-8", "avery5160", 612},
      {"LANG=en_US.UTF-8", "avery5160", 612},
      {"LANG=en_US.UTF-8 LC_PAPER=C PAPERCONF=/nonexistent", "l7160", 595.28},
      {"LANG=en_US.UTF-8 PAPERSIZE=a4", "l7160", 595.28},
  };
  for (const Case& c : cases) {
    const std::string err = test::RunShell(
        "cd " + test::ShellQuote(dir.path()) +
            " && env -u LC_ALL -u LANG -u LC_PAPER -u PAPERSIZE LOCPATH=" + test::ShellQuote(dir.path()) +
            " ASAN_OPTIONS=detect_leaks=0 " + c.environment + " " + ORVAN_CARDS_BINARY + " labels -o labels.pdf 2>&1",
        &status);
    EXPECT_EQ(status, 0) << c.environment << ": " << err;
    EXPECT_NE(err.find("1 label on 1 sheet of " + std::string(c.sheet)), std::string::npos)
        << c.environment << ": " << err;
    const std::vector<test::PdfPage> pages = test::ReadPdfWords(dir.File("labels.pdf"));
    ASSERT_EQ(pages.size(), 1u) << c.environment;
    EXPECT_NEAR(pages[0].width, c.page_width, 0.01) << c.environment;
  }
}

}  // namespace
}  // namespace orvan::paper
