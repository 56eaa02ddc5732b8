#pragma once
// Turns what the terminal backend reads into the program's keys. It knows
// nothing of ncurses: the backend names the keys it recognised and passes
// typed characters through as Unicode.
#include <cstdint>
#include <deque>
#include <optional>

#include "terminal/console.h"

namespace orvan {

// The key every screen refuses: an extended key whose scan code no screen
// acts on. Typed characters outside code page 437, unknown function keys and
// key combinations the program has no use for arrive as this.
constexpr Key kRefusedKey = Key::Ext(0xFF);

// The keys a terminal backend recognises by name.
enum class NamedKey : uint8_t {
  kUp, kDown, kLeft, kRight, kPgUp, kPgDn, kHome, kEnd, kIns, kDel,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kShiftTab, kEnter, kBackspace, kSuspend,  // Ctrl-Z on the Linux console
  kOther,                                   // any other function key
};

// One input from the terminal: a typed character or a named key.
struct TermInput {
  bool named = false;
  char32_t ch = 0;
  NamedKey key = NamedKey::kOther;

  static constexpr TermInput Char(char32_t c) { return TermInput{false, c, NamedKey::kOther}; }
  static constexpr TermInput Named(NamedKey k) { return TermInput{true, 0, k}; }
};

// Alt with a letter or digit reaches a terminal program as ESC followed by
// the key. The decoder holds an ESC back until the backend says whether
// anything followed it at once (Feed) or not (EndOfBurst).
class KeyDecoder {
 public:
  void Feed(TermInput in);
  // Nothing more arrived right after the inputs fed so far.
  void EndOfBurst();
  // True while an ESC waits to learn whether it starts an Alt key.
  bool HoldsEsc() const { return held_esc_; }
  std::optional<Key> Next();

 private:
  std::deque<Key> ready_;
  bool held_esc_ = false;
};

// The key for one input on its own (an ESC decodes as ESC).
Key DecodeInput(TermInput in);
// The extended key of Alt with this character, for letters and digits.
std::optional<Key> AltKey(char32_t ch);

}  // namespace orvan
