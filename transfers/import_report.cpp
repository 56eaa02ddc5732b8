#include "transfers/import_report.h"

#include <utility>

#include "cards/card_file.h"
#include "cards/report_name.h"
#include "transfers/report.h"

namespace orvan::transfers {

using namespace formats;
namespace {

// Each name once, with how often it came when more than once: "EMAIL (2)".
std::vector<std::string> Counted(const std::vector<std::string>& names) {
  std::vector<std::pair<std::string, int>> seen;
  for (const std::string& n : names) {
    bool found = false;
    for (auto& [name, count] : seen)
      if (name == n) ++count, found = true;
    if (!found) seen.emplace_back(n, 1);
  }
  std::vector<std::string> out;
  for (const auto& [name, count] : seen) out.push_back(count > 1 ? name + " (" + std::to_string(count) + ")" : name);
  return out;
}

std::string Points(const ImportedCard& c) {
  std::string out;
  for (const std::string& note : c.notes) out += (out.empty() ? "" : "; ") + note;
  if (!c.unplaced.empty()) out += (out.empty() ? "" : "; ") + ("not kept: " + NameList(Counted(c.unplaced), 100));
  return out;
}

}  // namespace

std::string NameList(const std::vector<std::string>& names, size_t shown) {
  std::string out;
  for (size_t i = 0; i < names.size() && i < shown; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
  return out;
}

std::string SummaryLine(const ImportTally& t) {
  std::string line = t.input + ": " + Cards(static_cast<size_t>(t.read)) + " read";
  if (!t.source.empty()) line += " (" + t.source + ")";
  line += ", " + std::to_string(t.added) + (t.dry_run ? " would be added" : " added");
  if (t.updated) line += ", " + std::to_string(t.updated) + (t.dry_run ? " would be updated" : " updated");
  if (t.unchanged) line += ", " + std::to_string(t.unchanged) + " unchanged";
  if (t.duplicates) line += ", " + std::to_string(t.duplicates) + " skipped as duplicates";
  if (t.repeated) line += ", " + std::to_string(t.repeated) + " skipped as repeated UIDs";
  if (t.holding_nothing)
    line += ", " + std::to_string(t.holding_nothing) + " left out for holding nothing a card keeps";
  if (t.not_chosen) line += ", " + std::to_string(t.not_chosen) + " not chosen by --only " + t.only;
  if (t.past_first) line += ", " + std::to_string(t.past_first) + " left out past --first " + std::to_string(t.first);
  const std::string total = Cards(static_cast<size_t>(t.total));
  if (t.added == 0 && t.updated == 0)
    line += "; nothing written";
  else if (t.dry_run)
    line += std::string("; ") + kCardFileName + " would hold " + total + " (dry run, nothing written)";
  else
    line += std::string("; ") + kCardFileName + " holds " + total;
  if (!t.backup.empty()) line += "; the card file as it was is kept as " + t.backup;
  return line;
}

std::string CardLine(long n, const ImportedCard& card) { return ReportName(n, card.card) + ": " + Points(card); }

std::string UpdateLine(long n, const ImportedCard& card, const std::string& which,
                       const std::vector<std::string>& changes) {
  std::string points = Points(card);
  return ReportName(n, card.card) + ": " + which + " updated: " + NameList(changes, changes.size()) +
         (points.empty() ? "" : "; " + points);
}

std::string CardLine(long n, const ImportedCard& card, const std::string& why) {
  std::string points = Points(card);
  return ReportName(n, card.card) + ": " + why + (points.empty() || !card.HoldsNothing() ? "" : "; " + points);
}

}  // namespace orvan::transfers
