#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvan {
namespace {

using N = NamedKey;

// The sequences a backend passes in (a few of the common ones).
std::vector<KeySequence> Sequences() {
  return {{"\033[A", N::kUp},    {"\033OA", N::kUp},    {"\033[B", N::kDown},     {"\033[D", N::kLeft},
          {"\033[C", N::kRight}, {"\033[5~", N::kPgUp}, {"\033[6~", N::kPgDn},    {"\033[H", N::kHome},
          {"\033[4~", N::kEnd},  {"\033[2~", N::kIns},  {"\033[3~", N::kDel},     {"\033OP", N::kF1},
          {"\033[[E", N::kF5},   {"\033[21~", N::kF10}, {"\033[Z", N::kShiftTab}, {"\033OM", N::kEnter}};
}

// One burst of input (what arrived together) and the keys it must give.
struct Case {
  const char* name;
  std::string burst;
  std::vector<Key> keys;
};

std::vector<Key> Decode(const std::string& burst) {
  KeyDecoder d(Sequences());
  d.Feed(burst);
  d.EndOfBurst();
  std::vector<Key> out;
  while (auto k = d.Next()) out.push_back(*k);
  return out;
}

const Key E(uint8_t scan) { return Key::Ext(scan); }
const Key Ch(uint8_t c) { return Key::Char(c); }
const Key R = kRefusedKey;

TEST(KeyDecoder, MapsEveryKindOfKey) {
  const std::vector<Case> cases = {
      {"up", "\033[A", {E(72)}},
      {"up in keypad mode", "\033OA", {E(72)}},
      {"down", "\033[B", {E(80)}},
      {"pgup", "\033[5~", {E(73)}},
      {"pgdn", "\033[6~", {E(81)}},
      {"end", "\033[4~", {E(79)}},
      {"del", "\033[3~", {E(83)}},
      {"f1", "\033OP", {E(59)}},
      {"f5 of the linux console", "\033[[E", {E(63)}},
      {"f10", "\033[21~", {E(68)}},
      {"shift-tab", "\033[Z", {E(15)}},
      {"keypad enter", "\033OM", {Ch(13)}},
      {"enter", "\r", {Ch(13)}},
      {"ctrl-j stays 10", "\n", {Ch(10)}},
      {"tab", "\t", {Ch(9)}},
      {"ctrl-h", "\b", {Ch(8)}},
      {"del byte 127", "\x7f", {Ch(8)}},
      {"ctrl-c, ctrl-q, ctrl-s, ctrl-z, ctrl-backslash",
       "\x03\x11\x13\x1a\x1c",
       {Ch(3), Ch(17), Ch(19), Ch(26), Ch(28)}},
      {"ctrl-space is refused, not an extended prefix", std::string(1, '\0'), {R}},
      {"typed text", "hi ~", {Ch('h'), Ch('i'), Ch(' '), Ch('~')}},
      {"e acute", "\xc3\xa9", {Ch(0x82)}},
      {"box corner", "\xe2\x95\x94", {Ch(0xC9)}},
      {"beta look-alike", "\xce\xb2", {Ch(0xE1)}},
      {"smiley is not ctrl-a", "\xe2\x98\xba", {R}},
      {"euro sign", "\xe2\x82\xac", {R}},
      {"four-byte character", "\xf0\x9f\x98\x80", {R}},
      {"stray continuation byte", "\x80x", {R, Ch('x')}},
      {"cut-off character, then a letter", "\xc3x", {R, Ch('x')}},
      {"lone esc", "\033", {Ch(27)}},
      {"alt-q", "\033q", {E(16)}},
      {"alt-p", "\033p", {E(25)}},
      {"alt-a", "\033a", {E(30)}},
      {"alt-x", "\033x", {E(45)}},
      {"alt-shift-x", "\033X", {E(45)}},
      {"alt-shift-o alone", "\033O", {E(24)}},
      {"alt-1", "\0331", {E(120)}},
      {"alt-0", "\0330", {E(129)}},
      {"keys in one burst", "\033[Aa\033[B", {E(72), Ch('a'), E(80)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.burst), c.keys) << c.name;
}

// What arrives in one burst is one key: never an ESC followed by the rest.
TEST(KeyDecoder, ABurstAfterEscIsOneRefusedKey) {
  const std::vector<Case> cases = {
      {"alt-enter", "\033\r", {R}},
      {"alt-tab", "\033\t", {R}},
      {"alt-backspace", "\033\x7f", {R}},
      {"alt-punctuation", "\033.", {R}},
      {"alt-e-acute", "\033\xc3\xa9", {R}},
      {"esc esc", "\033\033", {R}},
      {"alt-up as esc esc [ A", "\033\033[A", {R}},
      {"unknown csi (ctrl-up)", "\033[1;5A", {R}},
      {"unfinished csi", "\033[1;5", {R}},
      {"unfinished ss3", "\033O2", {R}},
      {"osc string ended by bel", "\033]0;title\x07", {R}},
      {"osc string ended by st", "\033]11;rgb:0/0/0\033\\", {R}},
      {"osc string then a key", "\033]0;t\x07q", {R, Ch('q')}},
      {"over-long csi", "\033[" + std::string(200, '1') + "A", {R}},
      {"over-long csi then a key", "\033[" + std::string(200, ';') + "~x", {R, Ch('x')}},
      {"csi cut by a control code", "\033[1\r", {R, Ch(13)}},
      {"csi cut by an esc", "\033[1\033[B", {R, E(80)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.burst), c.keys) << c.name;
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  KeyDecoder d(Sequences());
  d.Feed("\033");
  EXPECT_TRUE(d.NeedsMore());
  EXPECT_EQ(d.Next(), std::nullopt);
  // The rest of Up arrives before the ESC delay ends.
  d.Feed("[");
  EXPECT_TRUE(d.NeedsMore());
  d.Feed("A");
  EXPECT_FALSE(d.NeedsMore());
  EXPECT_EQ(d.Next(), E(72));
  EXPECT_EQ(d.Next(), std::nullopt);
}

TEST(KeyDecoder, AnEscAfterAPauseIsNotAlt) {
  // ESC, then nothing within the ESC delay, then a letter typed later.
  KeyDecoder d(Sequences());
  d.Feed("\033");
  d.EndOfBurst();
  EXPECT_FALSE(d.NeedsMore());
  d.Feed("x");
  EXPECT_EQ(d.Next(), Ch(27));
  EXPECT_EQ(d.Next(), Ch('x'));
}

TEST(KeyDecoder, TheFirstSequenceOfTheTableWins) {
  KeyDecoder d({{"\033[1~", N::kHome}, {"\033[1~", N::kEnd}});
  d.Feed("\033[1~");
  EXPECT_EQ(d.Next(), E(71));
}

TEST(KeyDecoder, AltKeysCoverExactlyLettersAndDigits) {
  std::vector<uint8_t> scans;
  for (char32_t c = 0; c < 128; ++c)
    if (auto k = AltKey(c)) {
      EXPECT_TRUE(k->extended);
      if (c >= 'A' && c <= 'Z') scans.push_back(k->code);
    }
  // The 26 letters have 26 different scan codes, none shared with a digit.
  std::sort(scans.begin(), scans.end());
  EXPECT_EQ(std::unique(scans.begin(), scans.end()), scans.end());
  EXPECT_EQ(scans.size(), 26u);
  EXPECT_FALSE(AltKey('-'));
  EXPECT_FALSE(AltKey(U'\u00E9'));
}

// A bracketed paste is one key, its text kept apart as the keys typing it
// would give; nothing inside it, not even a key sequence, is a key of its own.
TEST(KeyDecoder, APasteIsOneKeyWithItsTextKeptApart) {
  struct PasteCase {
    const char* name;
    std::vector<std::string> feeds;  // what arrived, feed by feed
    std::vector<Key> keys;
    std::vector<std::vector<Key>> pastes;  // the text of each paste key, in order
  };
  auto text = [](std::string_view t) {
    std::vector<Key> out;
    for (char c : t) out.push_back(Ch(static_cast<uint8_t>(c)));
    return out;
  };
  const Key P = kPasteKey;
  const std::vector<PasteCase> cases = {
      {"letters that are commands", {"\033[200~Daily\033[201~"}, {P}, {text("Daily")}},
      {"keys around it", {"a\033[200~DY\033[201~b"}, {Ch('a'), P, Ch('b')}, {text("DY")}},
      {"an empty paste", {"\033[200~\033[201~"}, {P}, {{}}},
      {"key sequences and control codes inside",
       {"\033[200~\033[A\r\t\033\033[201~"},
       {P},
       {{Ch(27), Ch('['), Ch('A'), Ch(13), Ch(9), Ch(27)}}},
      {"half an end marker is text", {"\033[200~x\033[201y\033[201~"}, {P}, {text("x\033[201y")}},
      {"characters outside ASCII", {"\033[200~\xc3\xa9\xe2\x82\xac\033[201~"}, {P}, {{Ch(0x82), R}}},
      {"the end marker split over feeds", {"\033[200~ab\033", "[20", "1~", "c"}, {P, Ch('c')}, {text("ab")}},
      {"a character split over feeds", {"\033[200~\xc3", "\xa9\033[201~"}, {P}, {{Ch(0x82)}}},
      {"two pastes", {"\033[200~1\033[201~\033[200~2\033[201~"}, {P, P}, {text("1"), text("2")}},
  };
  for (const PasteCase& c : cases) {
    KeyDecoder d(Sequences());
    for (const std::string& f : c.feeds) d.Feed(f);
    EXPECT_FALSE(d.NeedsMore()) << c.name;
    std::vector<Key> keys;
    std::vector<std::vector<Key>> pastes;
    while (auto k = d.Next()) {
      keys.push_back(*k);
      if (*k == kPasteKey) pastes.push_back(d.TakePaste());
      EXPECT_EQ(d.TakePaste(), std::vector<Key>{}) << c.name << ": taken twice";
    }
    EXPECT_EQ(keys, c.keys) << c.name;
    EXPECT_EQ(pastes, c.pastes) << c.name;
  }
}

TEST(KeyDecoder, APasteWaitsForItsEndAndIsDroppedWhole) {
  {
    // Under way it waits (the backend allows it kPasteIdleMs); with no end
    // at all it ends where the input stopped.
    KeyDecoder d(Sequences());
    d.Feed("\033[200~DY\033[20");
    EXPECT_TRUE(d.InPaste());
    EXPECT_EQ(d.Next(), std::nullopt);
    d.EndOfBurst();
    EXPECT_EQ(d.Next(), kPasteKey);
    EXPECT_EQ(d.TakePaste(), (std::vector<Key>{Ch('D'), Ch('Y'), Ch(27), Ch('['), Ch('2'), Ch('0')}));
  }
  {
    // Dropped half-way (keys typed during a wait): the rest of it is read
    // and dropped as well; what follows it is keys again.
    KeyDecoder d(Sequences());
    d.Feed("\033[200~DY");
    d.DropAll();
    d.Feed("D\033[201~x");
    EXPECT_EQ(d.Next(), Ch('x'));
    EXPECT_EQ(d.Next(), std::nullopt);
  }
  {
    KeyDecoder d(Sequences());
    d.Feed("\033[200~A\033[201~q");
    d.DropReady();
    EXPECT_EQ(d.Next(), std::nullopt);
    d.Feed("\033[200~B\033[201~");
    EXPECT_EQ(d.Next(), kPasteKey);
    EXPECT_EQ(d.TakePaste(), std::vector<Key>{Ch('B')});
  }
}

}  // namespace
}  // namespace orvan
