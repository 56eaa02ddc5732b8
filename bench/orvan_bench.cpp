// Timings of the work a user waits for: sorting a full card table, the
// locate scan over it, painting a card, and a whole start-up to the card
// screen with the exit rewrite.
#include <benchmark/benchmark.h>

#include <random>

#include "cards/card_table.h"
#include "formats/vcard_merge.h"
#include "form/card_screen.h"
#include "locate/locate.h"
#include "sort/sort_cards.h"
#include "terminal/screen_writer.h"
#include "terminal/terminal_console.h"
#include "terminal/terminal_description.h"
#include "tests/support/harness.h"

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
    cards.push_back(
        test::MakeCard({{kLastName, name}, {kHomeCity, name.substr(3)}}, static_cast<int16_t>(letter(rng) % 12 + 1)));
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

// A card changed in the card file written over its vCard file of a
// megabyte (short lines the card has no place for), as a sync does.
void BM_MergeVcardOfAMegabyte(benchmark::State& state) {
  std::string old = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:a\r\nN:ADAMS;Ann;;;\r\nFN:Ann ADAMS\r\nTEL;TYPE=home:555-0101\r\n";
  for (int i = 0; old.size() < (1 << 20); ++i) old += "X-EXTRA-" + std::to_string(i) + ":some value\r\n";
  old += "END:VCARD\r\n";
  const std::string fresh =
      "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:a\r\nN:ADAMS;Ann;;;\r\nFN:Ann ADAMS\r\nTEL;TYPE=home:555-0111\r\nEND:VCARD\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(orvan::formats::MergeVcard(fresh, old));
}
BENCHMARK(BM_MergeVcardOfAMegabyte)->Unit(benchmark::kMillisecond);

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

// What a browse key costs once its key is read: the next card painted into
// the form and the terminal's bytes for the change.
void BM_NextCardFrame(benchmark::State& state) {
  Screen s;
  DrawCardTemplate(s, true);
  const auto cards = RandomCards(2);
  // xterm's capabilities, from the machine's terminfo entry as the program
  // reads them.
  const auto xterm = TerminalDescription::Find("xterm-256color");
  if (!xterm) {
    state.SkipWithError("no terminfo entry for xterm-256color");
    return;
  }
  ScreenWriter writer(CapsFromTerminfo(*xterm));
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
