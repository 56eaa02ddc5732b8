// The pictures of the user's guide (doc/guide/labels.md): the first page of the labels and of the phone
// list of a small card file, made from the PDFs with pdftoppm. They go to
// the build folder (paper-pictures/), or to ORVAN_PICTURES_DIR, which
// scripts/paper-pictures.sh sets to doc/ to make the committed ones again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cards/testing/card_fixtures.h"
#include "paper/paper_command.h"
#include "paper/testing/paper_options.h"
#include "tests/support/pdf_reader.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "text/cp437.h"

namespace orvan::paper {
namespace {

using test::ShellQuote;

// The 31 cards are one more than a sheet of 30 holds, so the first page of labels comes out full
// and the last card falls on a second sheet that is not pictured. The rows are not in strict
// alphabetical order: labels keep the order given here, while the phone list sorts its entries.
std::vector<CardRecord> SampleCards() {
  // All columns are of one type and are filled by position, so two swapped values in a row would
  // compile and only show in the picture. An empty string stands for a detail the person lacks,
  // such as a middle initial or a work number.
  struct Person {
    const char *last, *first, *initial, *home, *work, *street, *city, *state, *zip;
  };
  const Person people[] = {
      {"Abbott", "Grace", "L", "212-555-0143", "212-555-0190", "14 Orchard Lane", "Albany", "NY", "12203"},
      {"Ångström", "Åsa", "", "617-555-0101", "", "9 Beacon Street", "Boston", "MA", "02108"},
      {"Baker", "Thomas", "J", "312-555-0178", "312-555-0111", "2210 North Halsted Street", "Chicago", "IL", "60614"},
      {"Castillo", "María", "E", "305-555-0122", "305-555-0164", "801 Brickell Avenue", "Miami", "FL", "33131"},
      {"Chen", "Wei", "", "415-555-0187", "415-555-0100", "77 Jackson Street", "San Francisco", "CA", "94111"},
      {"Dubois", "Hélène", "M", "504-555-0133", "", "1400 Esplanade Avenue", "New Orleans", "LA", "70116"},
      {"Edwards", "Carl", "R", "206-555-0176", "206-555-0119", "3 Pike Place", "Seattle", "WA", "98101"},
      {"Éclair", "Émile", "", "802-555-0150", "", "42 Maple Street", "Burlington", "VT", "05401"},
      {"Fitzgerald", "Nora", "K", "617-555-0108", "617-555-0188", "18 Commonwealth Avenue", "Boston", "MA", "02116"},
      {"García", "José", "A", "512-555-0166", "512-555-0145", "600 Congress Avenue", "Austin", "TX", "78701"},
      {"Hoffmann", "Jürgen", "", "215-555-0131", "215-555-0172", "250 South 18th Street", "Philadelphia", "PA",
       "19103"},
      {"Ibsen", "Kari", "S", "612-555-0194", "", "1015 Nicollet Mall", "Minneapolis", "MN", "55403"},
      {"Jackson", "Ruth", "A", "404-555-0127", "404-555-0181", "55 Peachtree Street", "Atlanta", "GA", "30303"},
      {"Kowalski", "Piotr", "", "773-555-0158", "773-555-0102", "4800 West Belmont Avenue", "Chicago", "IL", "60641"},
      {"Lefèvre", "Anaïs", "C", "212-555-0117", "", "310 West 72nd Street", "New York", "NY", "10023"},
      {"Martin", "Paul", "D", "303-555-0139", "303-555-0163", "1600 Champa Street", "Denver", "CO", "80202"},
      {"Müller", "Anna", "K", "414-555-0125", "414-555-0170", "700 North Water Street", "Milwaukee", "WI", "53202"},
      {"Muller", "Zoe", "", "608-555-0184", "", "12 Langdon Street", "Madison", "WI", "53703"},
      {"Nakamura", "Yuki", "", "808-555-0148", "808-555-0121", "2255 Kalakaua Avenue", "Honolulu", "HI", "96815"},
      {"Nuñez", "Sofía", "I", "602-555-0136", "602-555-0159", "401 West Van Buren Street", "Phoenix", "AZ", "85003"},
      {"O'Brien", "Siobhán", "", "617-555-0113", "617-555-0197", "26 Dorchester Avenue", "Boston", "MA", "02127"},
      {"Olsen", "Erik", "T", "701-555-0182", "", "300 Broadway", "Fargo", "ND", "58102"},
      {"Patel", "Priya", "", "732-555-0161", "732-555-0105", "90 Church Street", "New Brunswick", "NJ", "08901"},
      {"Quinn", "Declan", "F", "401-555-0174", "401-555-0128", "1 Benefit Street", "Providence", "RI", "02904"},
      {"Rossi", "Marco", "", "718-555-0115", "718-555-0193", "2105 Arthur Avenue", "Bronx", "NY", "10457"},
      {"Schmidt", "Lena", "B", "314-555-0140", "", "4100 Lindell Boulevard", "St. Louis", "MO", "63108"},
      {"Smith", "John", "Q", "212-555-0100", "212-555-0199", "12 Elm Street", "Springfield", "IL", "62701"},
      {"Weiß", "Greta", "", "651-555-0152", "651-555-0134", "75 West 5th Street", "St. Paul", "MN", "55102"},
      {"Thompson", "Alice", "M", "615-555-0169", "615-555-0186", "501 Broadway", "Nashville", "TN", "37203"},
      {"Walker", "Henry", "G", "503-555-0195", "", "1120 NW Couch Street", "Portland", "OR", "97209"},
      {"Zorn", "Anna", "", "907-555-0107", "907-555-0144", "425 G Street", "Anchorage", "AK", "99501"},
  };
  std::vector<CardRecord> cards;
  // Only the two names are converted to code page 437, as the other columns hold plain ASCII,
  // which is the same in both encodings. An accented street or city added to the table would need
  // the same conversion.
  for (const Person& p : people)
    cards.push_back(test::MakeCard({{kLastName, Cp437FromUtf8(p.last)},
                                    {kFirstName, Cp437FromUtf8(p.first)},
                                    {kMiddleInitial, p.initial},
                                    {kHomePhone, p.home},
                                    {kWorkPhone, p.work},
                                    {kHomeAddress, p.street},
                                    {kHomeCity, p.city},
                                    {kHomeState, p.state},
                                    {kHomeZip, p.zip}}));
  return cards;
}

// Calls RunPaper in this process, turns page 1 of each PDF into a PNG and checks only the
// signature and size of the image. What the page looks like is not compared, so a changed layout
// still passes and has to be judged by eye.
TEST(PaperPictures, OnePageOfEachOutput) {
  const char* to = std::getenv("ORVAN_PICTURES_DIR");
  // A variable that is set but empty counts as not set; otherwise the pictures would be written at
  // the root of the file system.
  const std::string folder = to && *to ? to : std::string(ORVAN_BUILD_DIR) + "/paper-pictures";
  // A folder that already exists is no error, so a repeated run writes its pictures over the
  // earlier ones.
  std::filesystem::create_directories(folder);
  test::TempDir dir;
  // Holds the clock still, so that pictures made again on another day do not differ merely by the
  // date on the phone list.
  test::ScopedEnv date("SOURCE_DATE_EPOCH", "1735689600");  // 2025-01-01
  const std::vector<CardRecord> cards = SampleCards();
  struct Picture {
    const char* verb;
    PaperOptions options;
    const char* name;
  };
  // Frames are off by default in PaperOptions, so they are switched on here, for the picture of
  // the labels alone.
  PaperOptions framed = test::LabelsOn("avery5160");
  framed.frames = true;
  const Picture pictures[] = {
      {"labels", framed, "labels"},
      {"book", test::BookOn("letter"), "phone-list"},
  };
  for (const Picture& p : pictures) {
    // A copy, because the table is const and the output path is known only at run time. Both
    // rounds use the same out.pdf, which works because each PDF is converted before the next one
    // replaces it.
    PaperOptions o = p.options;
    o.output = dir.File("out.pdf");
    std::ostringstream out, err;
    // The cards come from the vector; the card file named here is never created and its path
    // serves only the check on the output's folder. The assertion stops the test, since without a
    // PDF the steps below have nothing to work on.
    ASSERT_EQ(RunPaper(o, cards, dir.File("DBASE-01.REC"), out, err), 0) << err.str();
    // Has no extension: pdftoppm adds .png itself, and -singlefile keeps it from adding a page
    // number, so the file is found below as `png` + ".png".
    const std::string png = folder + "/" + p.name;
    int status = -1;
    // Error output is joined to standard output so that `said` can explain a failure.
    const std::string said = test::RunShell("pdftoppm -r 60 -png -singlefile -f 1 -l 1 " +
                                                ShellQuote(dir.File("out.pdf")) + " " + ShellQuote(png) + " 2>&1",
                                            &status);
    ASSERT_EQ(status, 0) << "pdftoppm (Debian: poppler-utils): " << said;
    // A PNG of the Letter page at 60 dots an inch: 510 x 660.
    const std::string bytes = test::RunShell("head -c 24 " + ShellQuote(png + ".png"));
    // The first 24 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type, then
    // width and height at 4 each. A shorter file has to stop the test here, because be32 reads up
    // to the last of them.
    ASSERT_EQ(bytes.size(), 24u) << png;
    // The signature starts with a byte that is not a letter, so the name begins at 1.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // PNG stores numbers with the high byte first. Each char is made unsigned before the shift,
    // since a signed one would turn 0xFE negative: a width of 510 is stored as 00 00 01 FE, that
    // is 256 + 254.
    auto be32 = [&](size_t at) {
      return (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
             (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
    };
    // Letter is 8.5 by 11 inches, so 8.5 x 60 gives 510 here and 11 x 60 gives 660 below. Both
    // pictures are held to this size, so a switch of either to another paper fails.
    EXPECT_EQ(be32(16), 510) << png;
    EXPECT_EQ(be32(20), 660) << png;
  }
}

}  // namespace
}  // namespace orvan::paper
