#include "text/collation.h"

#include <array>
#include <cstdint>
#include <vector>

#include "text/cp437.h"
#include "text/text_format.h"

namespace orvan {
namespace {

enum Accent : uint8_t {
  kPlain,
  kAcute,
  kGrave,
  kCircumflex,
  kDiaeresis,
  kRing,
  kTilde,
  kCedilla,
  kHook,
  kJoined,
  kRaised
};

// The first level's weights, in bands: a blank first, then the symbols (by
// their Unicode value), the digits, the Latin letters and the Greek ones.
// Weight 0 is passed over at the first three levels.
constexpr uint16_t kBlank = 1;
constexpr uint16_t kSymbols = 0x0100;
constexpr uint16_t kDigits = 0x3000;
constexpr uint16_t kLatin = 0x4000;
constexpr uint16_t kGreek = 0x5000;

struct Weight {
  std::array<uint16_t, 2> primary{};  // a second one for æ and ß
  uint8_t accent = kPlain;
  bool capital = false;
};

// The letters above 0x7F that sort with Latin letters or digits: the byte,
// its plain letters, its accent, whether it is a capital.
struct LatinLetter {
  uint8_t byte;
  const char* plain;
  Accent accent;
  bool capital;
};
constexpr LatinLetter kLatinLetters[] = {
    {0x80, "c", kCedilla, true},     {0x81, "u", kDiaeresis, false},  {0x82, "e", kAcute, false},
    {0x83, "a", kCircumflex, false}, {0x84, "a", kDiaeresis, false},  {0x85, "a", kGrave, false},
    {0x86, "a", kRing, false},       {0x87, "c", kCedilla, false},    {0x88, "e", kCircumflex, false},
    {0x89, "e", kDiaeresis, false},  {0x8A, "e", kGrave, false},      {0x8B, "i", kDiaeresis, false},
    {0x8C, "i", kCircumflex, false}, {0x8D, "i", kGrave, false},      {0x8E, "a", kDiaeresis, true},
    {0x8F, "a", kRing, true},        {0x90, "e", kAcute, true},       {0x91, "ae", kJoined, false},
    {0x92, "ae", kJoined, true},     {0x93, "o", kCircumflex, false}, {0x94, "o", kDiaeresis, false},
    {0x95, "o", kGrave, false},      {0x96, "u", kCircumflex, false}, {0x97, "u", kGrave, false},
    {0x98, "y", kDiaeresis, false},  {0x99, "o", kDiaeresis, true},   {0x9A, "u", kDiaeresis, true},
    {0x9F, "f", kHook, false},       {0xA0, "a", kAcute, false},      {0xA1, "i", kAcute, false},
    {0xA2, "o", kAcute, false},      {0xA3, "u", kAcute, false},      {0xA4, "n", kTilde, false},
    {0xA5, "n", kTilde, true},       {0xA6, "a", kRaised, false},     {0xA7, "o", kRaised, false},
    {0xE1, "ss", kJoined, false},    {0xFC, "n", kRaised, false},     {0xFD, "2", kRaised, false},
};

// The Greek letters, by their place in the alphabet (alpha 1 to omega 24).
struct GreekLetter {
  uint8_t byte;
  uint8_t place;
  bool capital;
};
constexpr GreekLetter kGreekLetters[] = {
    {0xE0, 1, false},  {0xE2, 3, true},   {0xE3, 16, false}, {0xE4, 18, true}, {0xE5, 18, false},
    {0xE6, 12, false}, {0xE7, 19, false}, {0xE8, 21, true},  {0xE9, 8, true},  {0xEA, 24, true},
    {0xEB, 4, false},  {0xED, 21, false}, {0xEE, 5, false},
};

// Punctuation above 0x7F, passed over like ASCII punctuation.
constexpr uint8_t kPunctuation[] = {0xA8, 0xAD, 0xAE, 0xAF};

uint16_t PlainWeight(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint16_t>(kDigits + (c - '0'));
  return static_cast<uint16_t>(kLatin + (c - 'a'));
}

std::array<Weight, 256> MakeWeights() {
  std::array<Weight, 256> w{};
  for (int b = 0; b < 256; ++b) {
    Weight& x = w[static_cast<size_t>(b)];
    const char c = static_cast<char>(b);
    if (b == 0 || b == ' ' || b == 0xFF) {
      x.primary[0] = kBlank;
    } else if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
      x.primary[0] = PlainWeight(c);
    } else if (b >= 'A' && b <= 'Z') {
      x.primary[0] = PlainWeight(static_cast<char>(b - 'A' + 'a'));
      x.capital = true;
    } else if (b > ' ' && b < 0x7F) {
      x.primary[0] = 0;  // ASCII punctuation
    } else {
      x.primary[0] = static_cast<uint16_t>(kSymbols + Cp437ToUnicode(static_cast<uint8_t>(b)));
    }
  }
  for (const LatinLetter& l : kLatinLetters) {
    Weight& x = w[l.byte];
    x.primary = {PlainWeight(l.plain[0]), l.plain[1] ? PlainWeight(l.plain[1]) : uint16_t{0}};
    x.accent = l.accent;
    x.capital = l.capital;
  }
  for (const GreekLetter& g : kGreekLetters)
    w[g.byte] = Weight{{static_cast<uint16_t>(kGreek + g.place), 0}, kPlain, g.capital};
  for (uint8_t b : kPunctuation) w[b] = Weight{};
  return w;
}

}  // namespace

std::string CollationKey(std::initializer_list<std::string_view> texts) {
  static const std::array<Weight, 256> kWeights = MakeWeights();
  std::vector<uint16_t> key;
  // Level 0 letters, 1 accents, 2 case, 3 every byte as it is. Each text
  // ends with a 0, below every weight, so a shorter text sorts first.
  for (int level = 0; level < 4; ++level) {
    for (std::string_view raw : texts) {
      for (char c : TrimShownBlanks(raw)) {
        const Weight& w = kWeights[static_cast<uint8_t>(c)];
        if (level == 3) {
          key.push_back(static_cast<uint16_t>(static_cast<uint8_t>(c) + 1));
          continue;
        }
        if (w.primary[0] == 0) continue;
        if (level == 0) {
          for (uint16_t p : w.primary)
            if (p) key.push_back(p);
        } else {
          key.push_back(level == 1 ? static_cast<uint16_t>(w.accent + 1) : static_cast<uint16_t>(w.capital ? 2 : 1));
        }
      }
      key.push_back(0);
    }
  }
  std::string out;
  out.reserve(key.size() * 2);
  for (uint16_t k : key) {
    out.push_back(static_cast<char>(k >> 8));
    out.push_back(static_cast<char>(k & 0xFF));
  }
  return out;
}

}  // namespace orvan
