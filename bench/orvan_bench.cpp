// Timings of the work a user waits for: sorting a full card table, the
// locate scan over it, painting a card, and a whole start-up to the card
// screen with the exit rewrite.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>

#include "cards/card_table.h"
#include "locate/locate.h"
#include "sort/sort_cards.h"
#include "ui/card_screen.h"
#include "terminal/param_string.h"
#include "terminal/screen_writer.h"
#include "tests/harness.h"

namespace orvan {
namespace {

// 226 slots: the most a card table holds (126 cards loaded, 100 added).
std::vector<CardRecord> RandomCards(int n) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::vector<CardRecord> cards;
  for (int i = 0; i < n; ++i) {
    std::string name;
    for (int k = 0; k < 10; ++k) name.push_back(static_cast<char>(letter(rng)));
    cards.push_back(test::MakeCard({{kLastName, name}, {kHomeCity, name.substr(3)}},
                                   static_cast<int16_t>(letter(rng) % 12 + 1)));
  }
  return cards;
}

void BM_SortFullTableByLastName(benchmark::State& state) {
  const auto cards = RandomCards(226);
  CardTable table = AllocateCards(126);
  for (auto _ : state) {
    for (int i = 0; i < 226; ++i) table(i + 1) = cards[static_cast<size_t>(i)];
    SortCards(table, kLastName, 226);
    benchmark::DoNotOptimize(table(1));
  }
}
BENCHMARK(BM_SortFullTableByLastName)->Unit(benchmark::kMicrosecond);

// A scan that matches nothing: every card of a full table is tested once.
void BM_LocateScanFullTableNoMatch(benchmark::State& state) {
  const auto cards = RandomCards(226);
  CardTable table = AllocateCards(126);
  for (int i = 0; i < 226; ++i) table(i + 1) = cards[static_cast<size_t>(i)];
  CardRecord criteria = CardRecord::Blank();
  criteria.SetText(kLastName, "NOBODY");
  criteria.SetText(kHomeCity, "NOWHERE");
  for (auto _ : state) benchmark::DoNotOptimize(ScanCards(table, criteria, 1, 226));
}
BENCHMARK(BM_LocateScanFullTableNoMatch)->Unit(benchmark::kMicrosecond);

void BM_ShowCard(benchmark::State& state) {
  Screen s;
  DrawCardTemplate(s, true);
  const CardRecord card = RandomCards(1)[0];
  for (auto _ : state) {
    ShowCard(s, card);
    benchmark::DoNotOptimize(s.Version());
  }
}
BENCHMARK(BM_ShowCard)->Unit(benchmark::kMicrosecond);

// xterm's capabilities, as terminfo gives them. (The literals go in as
// strings: g++ 12 warns falsely, -Wrestrict, when one is assigned here.)
TerminalCaps XtermCaps() {
  using terminal::ParamString;
  TerminalCaps c;
  c.move = [f = ParamString("\033[%i%p1%d;%p2%dH")](int r, int col) { return f(r, col); };
  auto by_n = [](const char* format) { return [f = ParamString(format)](int n) { return f(n); }; };
  c.right = by_n("\033[%p1%dC");
  c.left = by_n("\033[%p1%dD");
  c.up = by_n("\033[%p1%dA");
  c.down = by_n("\033[%p1%dB");
  c.right1 = std::string("\033[C");
  c.left1 = std::string("\b");
  c.line_start = std::string("\r");
  c.clear = std::string("\033[H\033[2J");
  c.sgr0 = std::string("\033(B\033[m");
  c.bold = std::string("\033[1m");
  c.blink = std::string("\033[5m");
  c.reverse = std::string("\033[7m");
  c.default_colours = std::string("\033[39;49m");
  auto sgr = [](int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "\033[%dm", n);
    return std::string(buf);
  };
  c.fg = [sgr](int n) { return sgr(n < 8 ? 30 + n : 90 + n - 8); };
  c.bg = [sgr](int n) { return sgr(40 + n); };
  c.hide_cursor = std::string("\033[?25l");
  c.show_cursor = std::string("\033[?12l\033[?25h");
  c.colours16 = c.use_pairs = true;
  return c;
}

// What a browse key costs once its key is read: the next card painted into
// the form and the terminal's bytes for the change.
void BM_NextCardFrame(benchmark::State& state) {
  Screen s;
  DrawCardTemplate(s, true);
  const auto cards = RandomCards(2);
  ScreenWriter writer(XtermCaps());
  std::string out;
  ShowCard(s, cards[0]);
  writer.Render(s, out);
  size_t n = 0;
  for (auto _ : state) {
    out.clear();
    ShowCard(s, cards[++n % 2]);
    writer.Render(s, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_NextCardFrame)->Unit(benchmark::kMicrosecond);

void BM_StartUpBrowseAndExit126Cards(benchmark::State& state) {
  const auto cards = RandomCards(126);
  for (auto _ : state) {
    test::Session s(cards);
    test::AddStartKeys(s.con);
    for (int i = 0; i < 10; ++i) s.con.AddKey(Key::Ext(keys::kDown));
    s.con.AddText("\x1b ");
    benchmark::DoNotOptimize(s.Run());
  }
}
BENCHMARK(BM_StartUpBrowseAndExit126Cards)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvan

BENCHMARK_MAIN();
