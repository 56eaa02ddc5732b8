/*
 * Turns the counts and card results of an import into the lines a person reads. SummaryLine works
 * from the tally alone. CardReportLines first pulls out the losses that many cards share, then
 * hands each added or updated card, less those losses, to UpdateLine or CardLine. Both get the
 * card's notes and unplaced values from Points, so losses are worded alike in each. Nothing here
 * prints, or changes the cards passed in.
 */
#include "transfers/import_report.h"

#include <algorithm>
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
  // Repeats are folded before the list is cut, so the limit of 100 counts different names, not
  // occurrences.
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
  if (t.maybe_same)
    line += ", " + std::to_string(t.maybe_same) + " not added as maybe the same as a card (--update updates it)";
  if (t.repeated) line += ", " + std::to_string(t.repeated) + " skipped as repeated UIDs";
  if (t.holding_nothing)
    line += ", " + std::to_string(t.holding_nothing) + " left out for holding nothing a card keeps";
  if (t.not_chosen) line += ", " + std::to_string(t.not_chosen) + " not chosen by --only " + t.only;
  if (t.past_first) line += ", " + std::to_string(t.past_first) + " left out past --first " + std::to_string(t.first);
  const std::string total = Cards(static_cast<size_t>(t.total));
  // This case comes before the dry run, so a dry run that would change nothing ends in the plain
  // "nothing written", with no total.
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

std::vector<std::string> CardReportLines(const std::vector<CardReport>& cards, bool every) {
  // Each value lost, in the order met, with the lines of the cards that lost it.
  std::vector<std::pair<std::string, std::vector<size_t>>> losses;
  // With `every` set, `losses` stays empty, and the steps below then take nothing off the cards'
  // own lines. The numbers kept are indexes into `cards`, not places in the input (`n`).
  for (size_t i = 0; i < cards.size() && !every; ++i) {
    if (!cards[i].card) continue;
    for (const std::string& what : cards[i].card->unplaced) {
      auto loss = std::find_if(losses.begin(), losses.end(), [&](const auto& l) { return l.first == what; });
      if (loss == losses.end()) loss = losses.insert(losses.end(), {what, {}});
      // Cards are visited in order, so a look at the last index is enough to count a card once
      // when it lost the same value twice.
      if (loss->second.empty() || loss->second.back() != i) loss->second.push_back(i);
    }
  }
  // This must come before the grouping: what is left in `losses` is both what gets a shared line
  // and what is taken off the single cards' lines below. A value lost by 3 cards stays on their
  // lines; one lost by 4 is shared.
  std::erase_if(losses, [](const auto& l) { return l.second.size() <= kFewCards; });
  std::vector<std::string> lines;
  // The values lost by the same cards share a line.
  std::vector<bool> told(losses.size(), false);
  for (size_t a = 0; a < losses.size(); ++a) {
    if (told[a]) continue;
    std::vector<std::string> what;
    // The index lists are in rising order, so equal vectors mean the same set of cards. Starting
    // at `a` puts the value itself first.
    for (size_t b = a; b < losses.size(); ++b)
      if (losses[b].second == losses[a].second) what.push_back(losses[b].first), told[b] = true;
    const std::vector<size_t>& who = losses[a].second;
    std::string line = "not kept on " + Cards(who.size()) + ": " + NameList(what, what.size()) + "; cards ";
    for (size_t k = 0; k < who.size() && k < kFewCards; ++k) {
      const CardReport& c = cards[who[k]];
      const std::string name = ReportedName(c.card->card);
      line += (k ? ", " : "") + std::to_string(c.n) + " (" + (name.empty() ? "no name" : name) + ")";
    }
    if (who.size() > kFewCards) line += " and " + std::to_string(who.size() - kFewCards) + " more";
    lines.push_back(line);
  }
  for (const CardReport& c : cards) {
    if (!c.card) {
      lines.push_back(c.text);
      continue;
    }
    ImportedCard rest = *c.card;
    std::erase_if(rest.unplaced, [&](const std::string& what) {
      return std::any_of(losses.begin(), losses.end(), [&](const auto& l) { return l.first == what; });
    });
    // An updated card gets its line even with no points left, as its changes have to be told; an
    // added card is passed over when nothing is left to say.
    if (!c.updated.empty())
      lines.push_back(UpdateLine(c.n, rest, c.updated, c.changes));
    else if (rest.HasPoints())
      lines.push_back(CardLine(c.n, rest));
  }
  return lines;
}

std::string CardLine(long n, const ImportedCard& card, const std::string& why) {
  std::string points = Points(card);
  // Only a card that holds nothing has its points added, to tell what was in it; for other cards
  // the reason stands alone.
  return ReportName(n, card.card) + ": " + why + (points.empty() || !card.HoldsNothing() ? "" : "; " + points);
}

}  // namespace orvan::transfers
