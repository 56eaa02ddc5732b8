#pragma once
// What an import tells a person: one summary line first, then one line for
// each loss shared by more than a few cards, then one line for each card
// added that lost or changed something else, with that card's points
// together. Cards skipped or left out are counted in the summary and listed
// only when asked (--verbose), which also keeps every loss on its card's line.
#include <string>
#include <vector>

#include "formats/card_builder.h"

namespace orvan::transfers {

// How the cards of the input fared, for the summary.
struct ImportTally {
  std::string input;   // as the report names it
  std::string source;  // "Google Contacts CSV, separated by ;", or ""
  long read = 0;
  long added = 0;
  long updated = 0;    // cards of the file updated by the same UID
  long unchanged = 0;  // matched by UID, and equal already
  long duplicates = 0;
  long maybe_same = 0;  // the name of one card of the file, not added
  long repeated = 0;    // a UID given before in the input
  long holding_nothing = 0;
  long not_chosen = 0;  // by --only
  long past_first = 0;  // by --first
  std::string only;
  long first = -1;
  bool dry_run = false;
  long total = 0;      // cards in the card file after the import
  std::string backup;  // the copy of the card file as it was, if one was made
};

std::string SummaryLine(const ImportTally& t);

// A line of the report on one card of the input, in the input's order. The
// points of a card added or updated are told when the lines are made, less
// the losses shared by more than a few cards.
struct CardReport {
  long n = 0;                                   // the card's place in the input
  const formats::ImportedCard* card = nullptr;  // added or updated; nullptr for a line told already
  std::string updated;                          // "card 5 of DBASE-01.REC (the same UID)" it updated, or ""
  std::vector<std::string> changes;             // of the update
  std::string text;                             // the line told already
};

// More cards than this losing the same value make one line of their own.
inline constexpr size_t kFewCards = 3;

// The lines of the cards: "not kept on 29 cards: Address 1 - Country; cards
// 1 (Smith, John), 2 (Doe, Jane), 4 (Roe, Ann) and 26 more" first, for the
// values lost by more than kFewCards cards (unless `every`), then each card's
// line with what is left.
std::vector<std::string> CardReportLines(const std::vector<CardReport>& cards, bool every);

// "card 3 (Smith, John): N given name kept as ... ; not kept: EMAIL (2), ORG".
std::string CardLine(long n, const formats::ImportedCard& card);
// "card 3 (Smith, John): WHY" for a card not added.
std::string CardLine(long n, const formats::ImportedCard& card, const std::string& why);

// "card 3 (Smith, John): card 5 of DBASE-01.REC (the same UID) updated:
// HomePhone: "1" becomes "2", ...; " and the card's points.
std::string UpdateLine(long n, const formats::ImportedCard& card, const std::string& which,
                       const std::vector<std::string>& changes);

// "A, B, C" of at most `shown` names, then "and 4 more".
std::string NameList(const std::vector<std::string>& names, size_t shown = 12);

}  // namespace orvan::transfers
