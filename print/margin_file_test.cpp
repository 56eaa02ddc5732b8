#include "print/margin_file.h"

#include <gtest/gtest.h>

#include "files/io_error.h"
#include "tests/support/temp_dir.h"

namespace orvan::test {
namespace {

TEST(MarginFile, WritesTheNumberLine) {
  TempDir dir;
  Folder folder(dir.path());
  WriteLeftMargin(folder, 5);
  EXPECT_EQ(dir.Read("L-MARGIN.DAT"), " 5 \r\n");
  WriteLeftMargin(folder, 10);
  EXPECT_EQ(dir.Read("L-MARGIN.DAT"), " 10 \r\n");
  EXPECT_EQ(ReadLeftMargin(folder), 10);
}

TEST(MarginFile, ReadsWhateverTheFileHoldsWithoutFailing) {
  struct Case {
    std::string bytes;
    int16_t margin;
  };
  const Case cases[] = {
      {" 5 \r\n", 5},
      {"\r\n  7", 7},  // blanks and line ends before the number are skipped
      {"3 9\r\n", 3},  // the first number only
      {"-4\r\n", -4},
      {"2.5", 2},  // rounded, halves to even
      {"ABC", 0},  // no number reads as 0
      {"99999", 32767},
      {"-99999", -32768},
      {std::string(5000, '9'), 32767},  // past any double: still held at 16 bits
      {std::string("\x01\xff", 2), 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("L-MARGIN.DAT", c.bytes);
    Folder folder(dir.path());
    EXPECT_EQ(ReadLeftMargin(folder), c.margin) << c.bytes.substr(0, 20);
  }
}

TEST(MarginFile, MissingOrEmptyFileIsAFileError) {
  TempDir dir;
  Folder folder(dir.path());
  try {
    ReadLeftMargin(folder);
    FAIL() << "read a missing file";
  } catch (const IoError& e) {
    EXPECT_EQ(e.number(), err::kFileNotFound);
  }
  dir.Write("L-MARGIN.DAT", " \r\n");
  try {
    ReadLeftMargin(folder);
    FAIL() << "read a number from an empty file";
  } catch (const IoError& e) {
    EXPECT_EQ(e.number(), err::kInputPastEnd);
  }
}

}  // namespace
}  // namespace orvan::test
