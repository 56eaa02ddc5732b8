#include "tests/support/crash_script.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "devices/testing/recording_printer.h"
#include "terminal/headless_console.h"
#include "tests/support/harness.h"

namespace orvan::test {
namespace {

constexpr Key kTab = Key::Char(9), kEnter = Key::Char(13), kEsc = Key::Char(27);

std::string RandomName(std::mt19937& rng) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::uniform_int_distribution<int> len(3, 12), pick(0, 35);
  std::string s;
  for (int i = len(rng); i > 0; --i) s.push_back(kLetters[pick(rng)]);
  return s;
}

// Keys that type a last name into the card being edited and end the card.
void TypeLastName(std::vector<Key>& keys, const std::string& name) {
  keys.push_back(kTab);
  keys.push_back(kTab);
  for (char c : name) keys.push_back(Key::Char(static_cast<uint8_t>(c)));
  keys.push_back(kEnter);
}

bool SameCard(std::string_view record, const CardRecord& card) {
  // The stored RecNo carries no meaning; the other 287 bytes must agree.
  return record.substr(2) == std::string_view(reinterpret_cast<const char*>(card.bytes.data()) + 2, kRecordSize - 2);
}

}  // namespace

const ScriptCommand& Script::Command(int k) const {
  for (const ScriptSegment& s : segments) {
    if (k < static_cast<int>(s.commands.size())) return s.commands[static_cast<size_t>(k)];
    k -= static_cast<int>(s.commands.size());
  }
  throw std::out_of_range("no such command");
}

int Script::CommandCount() const {
  int n = 0;
  for (const ScriptSegment& s : segments) n += static_cast<int>(s.commands.size());
  return n;
}

Script MakeScript(uint32_t seed, int segments, int commands_per_segment) {
  std::mt19937 rng(seed);
  Script script;
  for (int i = 1; i <= 5; ++i)
    script.initial.push_back(MakeCard({{kLastName, "INIT" + std::to_string(i)}, {kHomeCity, RandomName(rng)}},
                                      static_cast<int16_t>(i), 1, 60));
  int count = 5;  // the cards in use, followed so that E and D always have a card
  std::uniform_int_distribution<int> dice(0, 99), field(0, 17), move(0, 5);
  static constexpr uint8_t kMoves[] = {keys::kUp, keys::kDown, keys::kPgUp, keys::kPgDn, keys::kHome, keys::kEnd};
  for (int s = 0; s < segments; ++s) {
    ScriptSegment seg;
    for (int c = 0; c < commands_per_segment; ++c) {
      ScriptCommand cmd;
      int roll = dice(rng);
      if (count == 0 && roll >= 30 && roll < 70) roll = 0;  // no card to edit or delete
      if (roll < 30) {
        cmd.kind = 'A';
        cmd.keys.push_back(Key::Char('A'));
        TypeLastName(cmd.keys, RandomName(rng));
        ++count;
      } else if (roll < 55) {
        cmd.kind = 'E';
        cmd.keys.push_back(Key::Char('e'));
        TypeLastName(cmd.keys, RandomName(rng));
      } else if (roll < 70) {
        cmd.kind = 'D';
        cmd.keys = {Key::Char('D'), Key::Char('y')};
        --count;
      } else if (roll < 80) {
        cmd.kind = 'S';
        cmd.keys.push_back(Key::Char('S'));
        for (int t = field(rng); t > 0; --t) cmd.keys.push_back(kTab);
        cmd.keys.push_back(kEnter);
      } else {
        cmd.kind = 'M';
        cmd.keys.push_back(Key::Ext(kMoves[move(rng)]));
      }
      seg.commands.push_back(std::move(cmd));
    }
    seg.commands.push_back(ScriptCommand{27, {kEsc, Key::Char(' ')}});
    script.segments.push_back(std::move(seg));
  }
  return script;
}

void RunScript(const std::string& folder_path, const Script& script,
               const std::function<void(int, Program&)>& at_browse) {
  int base = 0;
  for (const ScriptSegment& seg : script.segments) {
    HeadlessConsole con;
    AddStartKeys(con);
    std::map<size_t, int> starts;  // keys taken at a command's first key -> its index
    size_t all = 0;
    for (size_t c = 0; c < seg.commands.size(); ++c) {
      starts[all] = base + static_cast<int>(c);
      const ScriptCommand& cmd = seg.commands[c];
      if (cmd.kind == 27 && script.exit_signal != 0) {
        con.AddSignal(script.exit_signal);
        ++all;
        continue;
      }
      for (Key k : cmd.keys) con.AddKey(k);
      all += cmd.keys.size();
    }
    Folder folder(folder_path);
    RecordingPrinter printer;
    FakeSerialPorts serial;
    Program p(con, folder, printer, serial);
    con.on_wait = [&] {
      auto it = starts.find(all - con.KeysLeft());
      if (it != starts.end() && con.KeysLeft() <= all) at_browse(it->second, p);
    };
    const int status = p.Run();
    if (status != (script.exit_signal != 0 ? 128 + script.exit_signal : 0))
      throw std::runtime_error("a scripted run ended with status " + std::to_string(status));
    base += static_cast<int>(seg.commands.size());
  }
}

std::string TerminalBytes(Key k) {
  if (!k.extended) return std::string(1, static_cast<char>(k.code));
  switch (k.code) {
    case keys::kUp:
      return "\x1bOA";
    case keys::kDown:
      return "\x1bOB";
    case keys::kHome:
      return "\x1bOH";
    case keys::kEnd:
      return "\x1bOF";
    case keys::kPgUp:
      return "\x1b[5~";
    case keys::kPgDn:
      return "\x1b[6~";
  }
  throw std::invalid_argument("no terminal bytes for that key");
}

// The card file the start-up of an empty one leaves: one record, number 1,
// every other byte zero.
bool IsSeedFile(const std::string& file) {
  if (file.size() != kRecordSize || file[0] != 1) return false;
  return std::all_of(file.begin() + 1, file.end(), [](char c) { return c == 0; });
}

std::string JudgeKilledFile(const Script& script, const std::vector<BrowseState>& ref, int k, const std::string& file) {
  if (k < 0) return file == CardFileBytes(script.initial) ? "" : "start-up changed the card file";
  const BrowseState& now = ref.at(static_cast<size_t>(k));
  const ScriptCommand& cmd = script.Command(k);
  if (cmd.kind == 27) {
    // The exit rewrite: the complete old file or the complete new one. A
    // new one of no cards is an empty file, into which the next start-up
    // (before its first key wait) puts the seed record of an empty file.
    if (file == now.disk || file == CardFileBytes(now.cards)) return "";
    if (now.cards.empty() && IsSeedFile(file)) return "";
    return "the exit rewrite left neither the old nor the new card file (" + std::to_string(file.size()) + " bytes)";
  }
  for (const CardRecord& card : now.cards) {
    const int r = card.RecNo();
    const size_t at = static_cast<size_t>(r - 1) * kRecordSize;
    if (r < 1 || file.size() < at + kRecordSize)
      return "the record " + std::to_string(r) + " of a card in use is missing";
    std::string_view record = std::string_view(file).substr(at, kRecordSize);
    if (SameCard(record, card)) continue;
    // An edit in flight may have written the card's new contents already.
    bool edited = false;
    if (cmd.kind == 'E' && static_cast<size_t>(k + 1) < ref.size())
      for (const CardRecord& next : ref[static_cast<size_t>(k + 1)].cards)
        edited = edited || (next.RecNo() == r && SameCard(record, next));
    if (!edited) return "record " + std::to_string(r) + " does not hold its card";
  }
  return "";
}

}  // namespace orvan::test
