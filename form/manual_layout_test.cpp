// The manual pages describe the record and the fields the way the program
// lays them out: orvan(5)'s record table and orvan(1)'s field table are read
// and held against the record layout and the field table.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "form/card_form.h"

namespace orvan {
namespace {

std::string ReadPage(const std::string& name) {
  std::ifstream in(std::string(ORVAN_SOURCE_DIR) + "/man/" + name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines of the first .EX block after the line `section`.
std::vector<std::string> Example(const std::string& page, const std::string& section) {
  std::vector<std::string> lines;
  std::istringstream in(page);
  std::string line;
  bool in_section = false, in_example = false;
  while (std::getline(in, line)) {
    if (line == section) in_section = true;
    if (!in_section) continue;
    if (line == ".EX") {
      in_example = true;
    } else if (line == ".EE" && in_example) {
      break;
    } else if (in_example) {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(ManualLayout, TheRecordTableOfTheFileFormatsPageIsTheRecord) {
  const auto lines = Example(ReadPage("orvan.5"), ".SH DBASE\\-01.REC");
  ASSERT_EQ(lines.size(), 1u + 1u + kFieldCount) << "a heading, RecNo and the 18 fields";
  int next_offset = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream row(lines[i]);
    int offset = -1, width = -1;
    std::string name, kind;
    row >> offset >> width >> name >> kind;
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(offset, next_offset) << "the fields follow one another without gaps";
    next_offset = offset + width;
    if (i == 1) {
      EXPECT_EQ(name, "RecNo");
      EXPECT_EQ(offset, 0);
      EXPECT_EQ(width, 2);
      EXPECT_EQ(kind, "integer");
      continue;
    }
    const FieldLayout& f = LayoutOf(static_cast<int>(i - 2));
    EXPECT_EQ(offset, f.offset);
    EXPECT_EQ(width, f.width);
    EXPECT_EQ(kind, f.is_integer ? "integer" : "text");
  }
  EXPECT_EQ(next_offset, static_cast<int>(kRecordSize));
}

TEST(ManualLayout, TheFieldTableOfTheProgramPageIsTheForm) {
  const auto lines = Example(ReadPage("orvan.1"), ".SH FIELDS");
  ASSERT_EQ(lines.size(), 1u + kFieldCount) << "a heading and the 18 fields";
  for (int field = 0; field < kFieldCount; ++field) {
    const std::string& line = lines[static_cast<size_t>(field) + 1];
    SCOPED_TRACE(line);
    // "name words  typed  stored  remark": typed is the first number.
    std::istringstream row(line);
    std::string word, stored;
    int typed = -1;
    while (row >> word) {
      if (word.find_first_not_of("0123456789") == std::string::npos) {
        typed = std::stoi(word);
        row >> stored;
        break;
      }
    }
    EXPECT_EQ(typed, FieldTable[static_cast<size_t>(field)].length);
    const FieldLayout& f = LayoutOf(field);
    EXPECT_EQ(stored, f.is_integer ? "number" : std::to_string(f.width));
  }
}

}  // namespace
}  // namespace orvan
