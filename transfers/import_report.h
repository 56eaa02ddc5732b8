#pragma once
// What an import tells a person: one summary line first, then one line for
// each card added that lost or changed something, with that card's points
// together. Cards skipped or left out are counted in the summary and listed
// only when asked (--verbose).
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
  long repeated = 0;  // a UID given before in the input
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
