#include "print/print_lines.h"

#include <algorithm>

#include "text/text_format.h"

namespace orvan {

namespace {
std::string Trimmed(const CardRecord& card, int field) { return std::string(TrimBlanks(card.Text(field))); }
}  // namespace

PrintValues PrepareValues(const CardRecord& card) {
  return PrintValues{
      .home_phone = Trimmed(card, kHomePhone),
      .work_phone = Trimmed(card, kWorkPhone),
      .first = Trimmed(card, kFirstName),
      .last = Trimmed(card, kLastName),
      .initial = Trimmed(card, kMiddleInitial),
      .home_city = Trimmed(card, kHomeCity),
      .work_city = Trimmed(card, kWorkCity),
  };
}

std::string MenuName(const PrintValues& v) {
  const size_t n = v.initial.size() + v.first.size() + v.last.size() + 3;
  if (n < 25) return LabelName(v);
  const std::string letter = v.first.substr(0, 1);
  if (v.initial.empty()) return letter + " " + v.last;
  return letter + ". " + v.initial + ". " + v.last;
}

std::string LabelName(const PrintValues& v) {
  if (v.initial.empty()) return v.first + " " + v.last;
  return v.first + " " + v.initial + ". " + v.last;
}

int PrintedMargin(int16_t left_margin) { return std::clamp<int>(left_margin, 0, 10); }

std::vector<std::string> LabelLines(const CardRecord& card, const PrintValues& v, bool work, int16_t left_margin) {
  const std::string m(static_cast<size_t>(PrintedMargin(left_margin)), ' ');
  const int address = work ? kWorkAddress : kHomeAddress;
  const std::string& city = work ? v.work_city : v.home_city;
  const int state = work ? kWorkState : kHomeState;
  const int zip = work ? kWorkZip : kHomeZip;
  return {
      m + LabelName(v),
      m + std::string(card.Text(address)),
      m + city + ", " + std::string(card.Text(state)) + " " + std::string(card.Text(zip)),
      "",
      "",
      "",
  };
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
  TabToColumn(lines, m + 50);
  lines.back() += "W = " + phone(v.work_phone);
  lines.emplace_back();
  return lines;
}

}  // namespace orvan
