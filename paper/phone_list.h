#pragma once
// The phone list: every card's name and both numbers, sorted by last and
// first name, in two columns a page, with the date on top and page numbers
// below.
#include <string>
#include <vector>

#include "cards/card_record.h"
#include "paper/card_fonts.h"
#include "paper/paper_size.h"
#include "paper/pdf_document.h"

namespace orvan::paper {

// One card in the list, in UTF-8: "LAST, FIRST I" (the parts there are) and
// the two numbers as typed.
struct ListEntry {
  std::string name, home, work;
};
ListEntry EntryOf(const CardRecord& card);
// Whether the card has a name or a number to list.
bool HasListing(const CardRecord& card);

// The positions of `cards` in the list's order: by last name, then first
// name, as a person sorts them (text/collation.h); a card without a last name
// by its first name; cards without a name last; equal names in card order.
std::vector<size_t> ListOrder(const std::vector<CardRecord>& cards);

// The entries, in the order given, as a PDF on `paper`; `date` heads every
// page. `pages` (when given) gets the number of pages.
std::string PhoneListPdf(const std::vector<ListEntry>& entries, const PaperSize& paper, const std::string& date,
                         const CardFonts& fonts, const PdfInfo& info, int* pages = nullptr);

}  // namespace orvan::paper
