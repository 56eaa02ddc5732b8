#pragma once
// The options of labels and book for the tests of paper/, as the command
// line of orvan-cards would make them: the sheet or the paper by its name,
// the rest set by the test.
#include <string_view>

#include "paper/paper_command.h"
#include "paper/paper_size.h"
#include "paper/sheets.h"

namespace orvan::test {

// labels on `sheet` (the default sheet of the system's paper for "").
inline paper::PaperOptions LabelsOn(std::string_view sheet = "") {
  paper::PaperOptions o;
  o.verb = "labels";
  const paper::PaperSize system = paper::DefaultPaper();
  o.sheet = sheet.empty() ? paper::DefaultSheet(system) : paper::SheetByName(sheet, system);
  return o;
}

// book on `size` (the system's paper for "").
inline paper::PaperOptions BookOn(std::string_view size = "") {
  paper::PaperOptions o;
  o.verb = "book";
  o.paper = size.empty() ? paper::DefaultPaper() : paper::ParsePaper(size).value();
  return o;
}

}  // namespace orvan::test
