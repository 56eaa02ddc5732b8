// The whole program printing to the file ORVAN_PRINTER names, the way a
// user at a terminal would: two labels, a listing, margin 10, a listing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "devices/system_devices.h"
#include "tests/support/harness.h"

namespace orvan::test {
namespace {

// Runs a whole Program on scripted keys but with the real system printer, then compares the
// printed file with the exact bytes expected. One card goes through both labels and two listings,
// with the margin changed between the listings, so the second listing shows the new margin taking
// effect.
TEST(PrintToFile, LabelsAndListingsArriveByteForByte) {
  TempDir dir;
  // Of the work fields only the city is filled, so the work label has to print blanks and the
  // listing has to say NONE  LISTED.
  dir.Write("DBASE-01.REC", CardFileBytes({MakeCard({{kFirstName, "JOHN"},
                                                     {kMiddleInitial, "Q"},
                                                     {kLastName, "SMITH"},
                                                     {kHomePhone, "555-1234"},
                                                     {kHomeAddress, "12 MAIN ST"},
                                                     {kHomeCity, "SPRINGFIELD"},
                                                     {kHomeState, "IL"},
                                                     {kHomeZip, "62701"},
                                                     {kWorkCity, "CHICAGO"}})}));
  const std::string out = dir.File("printer.txt");
  ::setenv("ORVAN_PRINTER", out.c_str(), 1);
  // The variable is unset right after this call, before anything prints, so the printer must take
  // the file name while it is being made.
  auto printer = MakeSystemPrinter();
  ::unsetenv("ORVAN_PRINTER");

  HeadlessConsole con;
  FakeSerialPorts serial;
  Folder folder(dir.path());
  Program program(con, folder, *printer, serial);
  AddStartKeys(con);
  // P opens the print menu, each space answers the printer prompt, R10 and Enter set the margin,
  // and E leaves the menu.
  con.AddText("PH W L R10\rL E");
  EXPECT_THROW(program.Run(), KeysExhausted);  // back on the card screen

  const std::string b5(5, ' ');
  // Blank fields keep their width: "12 MAIN ST" plus 43 spaces is 53 columns, the same as the
  // empty work address.
  const std::string expected = b5 + "JOHN Q. SMITH\r\n" + b5 + "12 MAIN ST" + std::string(43, ' ') + "\r\n" + b5 +
                               "SPRINGFIELD, IL 62701\r\n\r\n\r\n\r\n" +  //
                               b5 + "JOHN Q. SMITH\r\n" + b5 + std::string(53, ' ') + "\r\n" + b5 + "CHICAGO,    " +
                               std::string(5, ' ') + "\r\n\r\n\r\n\r\n" +  //
                               b5 + "SMITH, JOHN Q" + std::string(16, ' ') + "H = 555-1234" + std::string(8, ' ') +
                               "W = NONE  LISTED\r\n\r\n" +  //
                               std::string(10, ' ') + "SMITH, JOHN Q" + std::string(16, ' ') + "H = 555-1234" +
                               std::string(8, ' ') + "W = NONE  LISTED\r\n\r\n";
  // The printer object is still alive here, so the text must reach the file without waiting for
  // its destruction.
  EXPECT_EQ(dir.Read("printer.txt"), expected);
  EXPECT_EQ(dir.Read("L-MARGIN.DAT"), " 10 \r\n");
  EXPECT_TRUE(ShowsAt(con.screen(), 6, 32, " PHONE BOOK ORVAN "));
}

}  // namespace
}  // namespace orvan::test
