#pragma once
// Address labels on sheets: one label per card, row by row, sheet after
// sheet.
#include <array>
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "paper/card_fonts.h"
#include "paper/pdf_document.h"
#include "paper/sheets.h"

namespace orvan::paper {

// The three lines of a card's label (the print menu's label), in UTF-8
// with what shows as blank trimmed at both ends.
using LabelText = std::array<std::string, 3>;
LabelText LabelTextOf(const CardRecord& card, bool work);

struct LabelLayout {
  Sheet sheet;
  int skip = 0;         // labels left empty at the start of the first sheet
  bool frames = false;  // a grey frame around every label, for a trial on plain paper
};

// The number of sheets `count` labels take after the skipped ones.
int SheetCount(const LabelLayout& layout, int count);

// The labels as a PDF, a page per sheet.
std::string LabelsPdf(const std::vector<LabelText>& labels, const LabelLayout& layout, const CardFonts& fonts,
                      const PdfInfo& info);

}  // namespace orvan::paper
