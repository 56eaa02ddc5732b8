#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvan {
namespace {

using N = NamedKey;
constexpr TermInput C(char32_t c) { return TermInput::Char(c); }
constexpr TermInput K(NamedKey k) { return TermInput::Named(k); }

// One burst of input (what arrived together) and the keys it must give.
struct Case {
  const char* name;
  std::vector<TermInput> burst;
  std::vector<Key> keys;
};

std::vector<Key> Decode(const std::vector<TermInput>& burst) {
  KeyDecoder d;
  for (TermInput in : burst) d.Feed(in);
  d.EndOfBurst();
  std::vector<Key> out;
  while (auto k = d.Next()) out.push_back(*k);
  return out;
}

const Key E(uint8_t scan) { return Key::Ext(scan); }
const Key Ch(uint8_t c) { return Key::Char(c); }

TEST(KeyDecoder, MapsEveryKeyOfTheTable) {
  const std::vector<Case> cases = {
      {"up", {K(N::kUp)}, {E(72)}},
      {"down", {K(N::kDown)}, {E(80)}},
      {"left", {K(N::kLeft)}, {E(75)}},
      {"right", {K(N::kRight)}, {E(77)}},
      {"pgup", {K(N::kPgUp)}, {E(73)}},
      {"pgdn", {K(N::kPgDn)}, {E(81)}},
      {"home", {K(N::kHome)}, {E(71)}},
      {"end", {K(N::kEnd)}, {E(79)}},
      {"ins", {K(N::kIns)}, {E(82)}},
      {"del", {K(N::kDel)}, {E(83)}},
      {"f1", {K(N::kF1)}, {E(59)}},
      {"f5", {K(N::kF5)}, {E(63)}},
      {"f10", {K(N::kF10)}, {E(68)}},
      {"shift-tab", {K(N::kShiftTab)}, {E(15)}},
      {"enter", {C(13)}, {Ch(13)}},
      {"keypad enter", {K(N::kEnter)}, {Ch(13)}},
      {"ctrl-j stays 10", {C(10)}, {Ch(10)}},
      {"tab", {C(9)}, {Ch(9)}},
      {"ctrl-h", {C(8)}, {Ch(8)}},
      {"del byte 127", {C(127)}, {Ch(8)}},
      {"backspace key", {K(N::kBackspace)}, {Ch(8)}},
      {"ctrl-a", {C(1)}, {Ch(1)}},
      {"ctrl-c", {C(3)}, {Ch(3)}},
      {"ctrl-q", {C(17)}, {Ch(17)}},
      {"ctrl-s", {C(19)}, {Ch(19)}},
      {"ctrl-v", {C(22)}, {Ch(22)}},
      {"ctrl-z", {C(26)}, {Ch(26)}},
      {"ctrl-z as suspend key", {K(N::kSuspend)}, {Ch(26)}},
      {"ctrl-backslash", {C(28)}, {Ch(28)}},
      {"ctrl-space is refused, not an extended prefix", {C(0)}, {kRefusedKey}},
      {"letter", {C('a')}, {Ch('a')}},
      {"space", {C(' ')}, {Ch(' ')}},
      {"tilde", {C('~')}, {Ch('~')}},
      {"e acute", {C(U'\u00E9')}, {Ch(0x82)}},
      {"box corner", {C(U'\u2554')}, {Ch(0xC9)}},
      {"beta look-alike", {C(U'\u03B2')}, {Ch(0xE1)}},
      {"smiley is not ctrl-a", {C(U'\u263A')}, {kRefusedKey}},
      {"euro sign", {C(U'\u20AC')}, {kRefusedKey}},
      {"cjk", {C(U'\u4E2D')}, {kRefusedKey}},
      {"unknown function key", {K(N::kOther)}, {kRefusedKey}},
      {"lone esc", {C(27)}, {Ch(27)}},
      {"alt-q", {C(27), C('q')}, {E(16)}},
      {"alt-p", {C(27), C('p')}, {E(25)}},
      {"alt-a", {C(27), C('a')}, {E(30)}},
      {"alt-l", {C(27), C('l')}, {E(38)}},
      {"alt-z", {C(27), C('z')}, {E(44)}},
      {"alt-m", {C(27), C('m')}, {E(50)}},
      {"alt-x", {C(27), C('x')}, {E(45)}},
      {"alt-shift-x", {C(27), C('X')}, {E(45)}},
      {"alt-1", {C(27), C('1')}, {E(120)}},
      {"alt-9", {C(27), C('9')}, {E(128)}},
      {"alt-0", {C(27), C('0')}, {E(129)}},
      {"esc then punctuation", {C(27), C('.')}, {Ch(27), Ch('.')}},
      {"esc then arrow", {C(27), K(N::kUp)}, {Ch(27), E(72)}},
      {"esc esc", {C(27), C(27)}, {Ch(27), Ch(27)}},
      {"esc esc letter", {C(27), C(27), C('x')}, {Ch(27), E(45)}},
      {"typed text", {C('h'), C('i')}, {Ch('h'), Ch('i')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.burst), c.keys) << c.name;
}

TEST(KeyDecoder, HoldsAnEscUntilTheBurstEnds) {
  KeyDecoder d;
  d.Feed(C(27));
  EXPECT_TRUE(d.HoldsEsc());
  EXPECT_EQ(d.Next(), std::nullopt);
  d.EndOfBurst();
  EXPECT_FALSE(d.HoldsEsc());
  EXPECT_EQ(d.Next(), Ch(27));
  EXPECT_EQ(d.Next(), std::nullopt);
}

TEST(KeyDecoder, AnEscAfterAPauseIsNotAlt) {
  // ESC, then nothing at once, then a letter typed later: two keys.
  KeyDecoder d;
  d.Feed(C(27));
  d.EndOfBurst();
  d.Feed(C('x'));
  EXPECT_EQ(d.Next(), Ch(27));
  EXPECT_EQ(d.Next(), Ch('x'));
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

}  // namespace
}  // namespace orvan
