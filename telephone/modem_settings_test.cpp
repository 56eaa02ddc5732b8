/*
 * Checks how the three modem settings are parsed, written to TEL-OPT.DAT and read back, and which
 * error numbers the failures carry. File tests work in a temporary folder, and write failures are
 * injected through a fault hook. The last test covers the wording shown for the dial command.
 */
#include "devices/modem_settings.h"

#include <gtest/gtest.h>

#include "files/io_error.h"
#include "tests/support/temp_dir.h"

namespace orvan::test {
namespace {

TEST(ModemSettingsFile, ReadsQuotedAndUnquotedItems) {
  struct Case {
    std::string_view text;
    ModemSettings want;
  };
  // Quotes decide what belongs to an item: a comma inside them is text, while anything between the
  // closing quote and the next separator is dropped. An unquoted item keeps its trailing blanks,
  // as in "9600 ". Items after the third are ignored.
  const Case cases[] = {
      {"\"1\",\"2400\",\"ATDT\"\r\n", {"1", "2400", "ATDT"}},
      {"1,2400,ATDT\r\n", {"1", "2400", "ATDT"}},                   // hand-made, unquoted
      {"1,2400,ATDT", {"1", "2400", "ATDT"}},                       // no line end
      {"  \"2\",   9600 ,  \"ATDP\"\r\n", {"2", "9600 ", "ATDP"}},  // blanks before skipped only
      {"\"1\",\"\",\"ATDT\"\r\n", {"1", "", "ATDT"}},               // an empty speed
      {"\"1\",\"24,00\",\"ATDT\"\r\n", {"1", "24,00", "ATDT"}},     // a comma inside quotes
      {"1\r\n2400\r\nATDT\r\n", {"1", "2400", "ATDT"}},             // line ends separate too
      {"1\n2400\nATDT\n", {"1", "2400", "ATDT"}},
      {"\"1\" junk,\"2400\",\"atdt\"\r\n", {"1", "2400", "atdt"}},  // after the quote: skipped
      {"1,,ATDT\r\n", {"1", "", "ATDT"}},
      {"\"1\",\"2400\",\"ATDT\"\r\n\"2\",\"300\",\"ATDP\"\r\n", {"1", "2400", "ATDT"}},
      {"\"1\",\"2400\",\"AT DT", {"1", "2400", "AT DT"}},  // an unclosed quote runs to the end
  };
  for (const Case& c : cases) EXPECT_EQ(ParseModemSettings(c.text), c.want) << c.text;
}

TEST(ModemSettingsFile, FewerThanThreeItemsIsInputPastEnd) {
  // An empty item counts between two commas, as in "1,,ATDT", but a trailing comma starts no third
  // item, even with blanks after it.
  const std::string_view cases[] = {"", "\r\n", "\"1\",\"2400\"\r\n", "1,2400,", "1,2400,   "};
  for (std::string_view text : cases) {
    try {
      ParseModemSettings(text);
      // Reached only when the parser throws nothing, which would otherwise pass unnoticed.
      ADD_FAILURE() << "accepted \"" << text << "\"";
    } catch (const IoError& e) {
      EXPECT_EQ(e.number(), err::kInputPastEnd) << text;
      EXPECT_FALSE(IsDeviceError(e.number()));
    }
  }
}

TEST(ModemSettingsFile, WritesTheItemsInQuotesUnchanged) {
  TempDir dir;
  Folder folder(dir.path());
  WriteModemSettings(folder, {"1", "2400", "ATDT"});
  EXPECT_EQ(dir.Read("TEL-OPT.DAT"), "\"1\",\"2400\",\"ATDT\"\r\n");
  // Three quoted items of 3, 6 and 6 bytes, two commas and the line end of 2 make 19.
  EXPECT_EQ(dir.Read("TEL-OPT.DAT").size(), 19u);
  // The second text is shorter, 15 bytes, so leftovers of the first would show if the file were
  // not replaced whole.
  WriteModemSettings(folder, {"2", "", "ATDP"});
  EXPECT_EQ(dir.Read("TEL-OPT.DAT"), "\"2\",\"\",\"ATDP\"\r\n");
  EXPECT_EQ(ReadModemSettings(folder), (ModemSettings{"2", "", "ATDP"}));
}

TEST(ModemSettingsFile, AMissingFileIsAFileErrorOutsideTheDeviceGroup) {
  TempDir dir;
  Folder folder(dir.path());
  try {
    ReadModemSettings(folder);
    ADD_FAILURE() << "read a missing file";
  } catch (const IoError& e) {
    EXPECT_EQ(e.number(), err::kFileNotFound);
  }
}

TEST(ModemSettingsFile, AFailedWriteIsNeverADeviceError) {
  TempDir dir;
  Folder folder(dir.path());
  for (int errnum : {ENOSPC, EIO, EROFS, EINVAL}) {
    // Only writes to names that begin with TEL-OPT.DAT fail; a default InjectedFault lets other
    // operations through.
    SetFaultHook([&](SysOp op, const std::string& name) {
      return op == SysOp::Write && name.rfind("TEL-OPT.DAT", 0) == 0 ? InjectedFault{errnum} : InjectedFault{};
    });
    try {
      WriteModemSettings(folder, {"1", "2400", "ATDT"});
      ADD_FAILURE() << "write succeeded with errno " << errnum;
    } catch (const IoError& e) {
      EXPECT_FALSE(IsDeviceError(e.number())) << "errno " << errnum << " gave " << e.number();
    }
  }
  // The hook stays installed after the loop and refers to a loop variable that is gone, so it must
  // be removed before anything else touches files.
  SetFaultHook(nullptr);
}

TEST(ModemSettingsFile, DialMethodIsToneOnlyForExactlyATDT) {
  EXPECT_EQ(DialMethodText("ATDT"), "TONE");
  // Case and blanks count: "atdt" and "ATDT " both read as pulse.
  for (std::string_view other : {"ATDP", "atdt", "ATDT ", " ATDT", "AT DT", ""})
    EXPECT_EQ(DialMethodText(other), "PULSE") << '"' << other << '"';
}

}  // namespace
}  // namespace orvan::test
