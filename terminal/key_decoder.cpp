#include "terminal/key_decoder.h"

#include <array>

#include "text/cp437.h"

namespace orvan {

namespace {

// Scan codes by NamedKey, in the order of the enum.
constexpr std::array<uint8_t, 21> kNamedScan = {
    keys::kUp,   keys::kDown, keys::kLeft, keys::kRight, keys::kPgUp, keys::kPgDn, keys::kHome,
    keys::kEnd,  keys::kIns,  keys::kDel,  59,           60,          61,          62,
    63,          64,          65,          66,           67,          68,          keys::kShiftTab,
};

// PC scan codes of the letter keys A-Z, which Alt combinations report.
constexpr std::array<uint8_t, 26> kLetterScan = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};

Key DecodeNamed(NamedKey k) {
  const auto i = static_cast<size_t>(k);
  if (i < kNamedScan.size()) return Key::Ext(kNamedScan[i]);
  switch (k) {
    case NamedKey::kEnter: return Key::Char(keys::kEnter);
    case NamedKey::kBackspace: return Key::Char(keys::kBackspace);
    case NamedKey::kSuspend: return Key::Char(26);
    default: return kRefusedKey;
  }
}

Key DecodeChar(char32_t ch) {
  if (ch == 127) return Key::Char(keys::kBackspace);
  // Control codes pass as they are (raw mode lets Ctrl-S, Ctrl-C... through);
  // code 0 would read as the start of an extended key.
  if (ch < 32) return ch == 0 ? kRefusedKey : Key::Char(static_cast<uint8_t>(ch));
  if (auto b = UnicodeToCp437(ch)) return Key::Char(*b);
  return kRefusedKey;
}

}  // namespace

Key DecodeInput(TermInput in) { return in.named ? DecodeNamed(in.key) : DecodeChar(in.ch); }

std::optional<Key> AltKey(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  if (ch >= 'A' && ch <= 'Z') return Key::Ext(kLetterScan[ch - 'A']);
  if (ch >= '1' && ch <= '9') return Key::Ext(static_cast<uint8_t>(120 + (ch - '1')));
  if (ch == '0') return Key::Ext(129);
  return std::nullopt;
}

void KeyDecoder::Feed(TermInput in) {
  if (held_esc_) {
    held_esc_ = false;
    if (!in.named) {
      if (auto alt = AltKey(in.ch)) {
        ready_.push_back(*alt);
        return;
      }
    }
    ready_.push_back(Key::Char(keys::kEsc));
  }
  if (!in.named && in.ch == keys::kEsc) {
    held_esc_ = true;
    return;
  }
  ready_.push_back(DecodeInput(in));
}

void KeyDecoder::EndOfBurst() {
  if (held_esc_) {
    held_esc_ = false;
    ready_.push_back(Key::Char(keys::kEsc));
  }
}

std::optional<Key> KeyDecoder::Next() {
  if (ready_.empty()) return std::nullopt;
  Key k = ready_.front();
  ready_.pop_front();
  return k;
}

}  // namespace orvan
