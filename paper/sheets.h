#pragma once
// Label sheets: the layouts of the common sheets of address labels, and one
// given by its numbers. Lengths are in points, from the top left corner of
// the page.
#include <string>
#include <string_view>
#include <vector>

#include "paper/paper_size.h"

namespace orvan::paper {

struct Sheet {
  std::string name;
  std::string description;
  PaperSize paper;
  int columns = 0, rows = 0;
  double label_width = 0, label_height = 0;
  double pitch_x = 0, pitch_y = 0;  // from one label's left (top) edge to the next one's
  double left = 0, top = 0;         // the first label's left and top edge
  int PerPage() const { return columns * rows; }
};

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
};

// Label `index` of a page (from 0), counted row by row.
Rect LabelRect(const Sheet& sheet, int index);

// The built-in sheets, in the order the usage lists them.
const std::vector<Sheet>& BuiltInSheets();
// avery5160 on Letter paper, l7160 on any other.
const Sheet& DefaultSheet(const PaperSize& paper);

// A built-in sheet by name (case ignored), or a layout given as
// "custom:KEY=VALUE,..." with columns, rows, width and height, and
// optionally paper (a name or WxH with a unit; default `paper`), hpitch and
// vpitch (default the label's width and height: no gap), left and top
// (default: the labels centred on the page). A length is a number with mm,
// cm, in or pt. Throws PaperError with the reason.
Sheet SheetByName(std::string_view name, const PaperSize& paper);

}  // namespace orvan::paper
