/*
 * Builds the printed texts as plain strings, touching no device. Both line builders take their
 * margin through PrintedMargin. The listing also passes its growing lines to TabToColumn, which
 * may start a new one, so text always goes onto lines.back().
 */
#include "print/print_lines.h"

#include <algorithm>

namespace orvan {

std::string MenuName(const PrintValues& v) {
  // The 3 counts the blank, full stop and blank of "JOHN Q. SMITH", even without an initial: JOHN
  // SMITH gives 0 + 4 + 5 + 3 = 12.
  const size_t n = v.initial.size() + v.first.size() + v.last.size() + 3;
  if (n < 25) return LabelName(v);
  const std::string letter = v.first.substr(0, 1);
  if (v.initial.empty()) return letter + " " + v.last;
  return letter + ". " + v.initial + ". " + v.last;
}

int PrintedMargin(int16_t left_margin) { return std::clamp<int>(left_margin, 0, 10); }

std::vector<std::string> LabelLines(const CardRecord& card, const PrintValues& v, bool work, int16_t left_margin) {
  const std::string m(static_cast<size_t>(PrintedMargin(left_margin)), ' ');
  std::vector<std::string> lines;
  for (const std::string& line : AddressLines(card, v, work)) lines.push_back(m + line);
  lines.resize(6);  // three empty lines, without a margin
  return lines;
}

void TabToColumn(std::vector<std::string>& lines, int column) {
  const size_t before = static_cast<size_t>(std::max(column - 1, 0));
  if (lines.empty()) lines.emplace_back();
  if (lines.back().size() > before) {
    lines.emplace_back(before, ' ');
  } else {
    lines.back().resize(before, ' ');
  }
}

std::vector<std::string> ListingLines(const PrintValues& v, int16_t left_margin) {
  const int m = PrintedMargin(left_margin);
  auto phone = [](const std::string& p) { return p.empty() ? std::string("NONE  LISTED") : p; };
  std::vector<std::string> lines{std::string(static_cast<size_t>(m), ' ') + v.last + ", " + v.first + " " + v.initial};
  TabToColumn(lines, m + 30);
  lines.back() += "H = " + phone(v.home_phone);
  // Measured on whichever line is last by now, so both phones stay together after a long name.
  TabToColumn(lines, m + 50);
  lines.back() += "W = " + phone(v.work_phone);
  lines.emplace_back();
  return lines;
}

}  // namespace orvan
