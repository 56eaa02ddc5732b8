#include "terminal/key_decoder.h"

#include <array>

#include "text/cp437.h"
#include "text/utf8.h"

namespace orvan {

namespace {

// Scan codes by NamedKey, in the order of the enum.
constexpr std::array<uint8_t, 21> kNamedScan = {
    keys::kUp,  keys::kDown, keys::kLeft, keys::kRight, keys::kPgUp, keys::kPgDn, keys::kHome,
    keys::kEnd, keys::kIns,  keys::kDel,  59,           60,          61,          62,
    63,         64,          65,          66,           67,          68,          keys::kShiftTab,
};

// PC scan codes of the letter keys A-Z, which Alt combinations report.
constexpr std::array<uint8_t, 26> kLetterScan = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};

// Longer sequences are no key anyone has: they are read to their end and
// refused, without being kept.
constexpr size_t kMaxSequence = 32;

// The brackets of a paste, and the most of one that is kept: far more than
// any field or entry line takes.
constexpr std::string_view kPasteStart = "\033[200~", kPasteEnd = "\033[201~";
constexpr size_t kMaxPaste = 1 << 16;

}  // namespace

Key DecodeNamed(NamedKey k) {
  const auto i = static_cast<size_t>(k);
  if (i < kNamedScan.size()) return Key::Ext(kNamedScan[i]);
  if (k == NamedKey::kEnter) return Key::Char(keys::kEnter);
  return kRefusedKey;
}

Key DecodeChar(char32_t ch) {
  if (ch == 127) return Key::Char(keys::kBackspace);
  // Control codes pass as they are (raw mode lets Ctrl-S, Ctrl-C... through);
  // code 0 would read as the start of an extended key.
  if (ch < 32) return ch == 0 ? kRefusedKey : Key::Char(static_cast<uint8_t>(ch));
  if (auto b = UnicodeToCp437(ch)) return Key::Char(*b);
  return kRefusedKey;
}

std::optional<Key> AltKey(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  if (ch >= 'A' && ch <= 'Z') return Key::Ext(kLetterScan[ch - 'A']);
  if (ch >= '1' && ch <= '9') return Key::Ext(static_cast<uint8_t>(120 + (ch - '1')));
  if (ch == '0') return Key::Ext(129);
  return std::nullopt;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> sequences) : sequences_(std::move(sequences)) {}

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Byte(static_cast<uint8_t>(c));
}

void KeyDecoder::Finish(Key k) {
  ready_.push_back(alt_ ? kRefusedKey : k);
  state_ = State::kGround;
  seq_.clear();
  overlong_ = false;
  alt_ = false;
}

Key KeyDecoder::Lookup() const {
  if (overlong_) return kRefusedKey;
  for (const auto& [bytes, key] : sequences_)
    if (bytes == seq_) return DecodeNamed(key);
  return kRefusedKey;
}

void KeyDecoder::Byte(uint8_t b) {
  if (state_ == State::kPaste) {
    PasteByte(b);
    return;
  }
  if (state_ != State::kGround && state_ != State::kUtf8) {
    if (seq_.size() < kMaxSequence) {
      seq_.push_back(static_cast<char>(b));
    } else {
      overlong_ = true;
    }
  }
  switch (state_) {
    case State::kGround:
      GroundByte(b);
      return;
    case State::kUtf8:
      Utf8Byte(b);
      return;
    case State::kEsc:
      EscByte(b);
      return;
    case State::kCsi:
      CsiByte(b);
      return;
    case State::kCsiLinux:
      Finish(Lookup());
      return;
    case State::kSs3:
      Ss3Byte(b);
      return;
    case State::kString:
      if (b == 0x07) Finish(kRefusedKey);
      if (b == keys::kEsc) state_ = State::kStringEsc;
      return;
    case State::kStringEsc:
      StringEscByte(b);
      return;
    case State::kPaste:
      return;  // taken above
  }
}

void KeyDecoder::GroundByte(uint8_t b) {
  if (b == keys::kEsc) {
    state_ = State::kEsc;
    seq_.assign(1, static_cast<char>(b));
  } else if (b < 0x80) {
    ready_.push_back(DecodeChar(b));
  } else if (b >= 0xC2 && b <= 0xF4) {
    state_ = State::kUtf8;
    utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    utf8_ = b & (0x3F >> utf8_left_);
  } else {
    ready_.push_back(kRefusedKey);  // a byte no UTF-8 character starts with
  }
}

void KeyDecoder::Utf8Byte(uint8_t b) {
  if ((b & 0xC0) != 0x80) {
    // The character was cut off: it is refused, and this byte starts anew.
    Finish(kRefusedKey);
    Byte(b);
    return;
  }
  utf8_ = (utf8_ << 6) | (b & 0x3F);
  if (--utf8_left_ == 0) Finish(utf8_ > 0x10FFFF ? kRefusedKey : DecodeChar(utf8_));
}

void KeyDecoder::EscByte(uint8_t b) {
  if (b == keys::kEsc) {
    // ESC ESC ...: Alt with a key sequence, which no screen uses.
    alt_ = true;
    seq_.assign(1, static_cast<char>(b));
  } else if (b == '[') {
    state_ = State::kCsi;
  } else if (b == 'O') {
    state_ = State::kSs3;
  } else if (b == ']') {
    state_ = State::kString;
  } else if (b >= 0xC2 && b <= 0xF4) {
    // Alt with a character beyond ASCII.
    alt_ = true;
    state_ = State::kUtf8;
    utf8_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    utf8_ = 0;
  } else {
    const std::optional<Key> k = AltKey(b);
    Finish(k ? *k : kRefusedKey);
  }
}

void KeyDecoder::CsiByte(uint8_t b) {
  // ESC [ [ A-E: the Linux console's F1-F5.
  if (b == '[' && seq_.size() == 3) {
    state_ = State::kCsiLinux;
  } else if (b >= 0x40 && b <= 0x7E) {
    if (seq_ == kPasteStart && !alt_) {
      state_ = State::kPaste;
      seq_.clear();
      return;
    }
    Finish(Lookup());
  } else if (b < 0x20 || b > 0x7E) {
    // Not part of a sequence: what came so far is refused, the byte
    // starts anew.
    Finish(kRefusedKey);
    Byte(b);
  }
}

void KeyDecoder::Ss3Byte(uint8_t b) {
  if (b >= 0x40 && b <= 0x7E) {
    Finish(Lookup());
  } else if (b < 0x20 || b > 0x7E) {
    Finish(kRefusedKey);
    Byte(b);
  }
}

void KeyDecoder::StringEscByte(uint8_t b) {
  // ESC \ ends the string; any other ESC ends it too and starts anew.
  Finish(kRefusedKey);
  if (b != '\\') {
    Byte(keys::kEsc);
    Byte(b);
  }
}

// The end marker is held back byte by byte until it is whole, or turns out
// to be pasted text after all.
void KeyDecoder::PasteByte(uint8_t b) {
  if (b == static_cast<uint8_t>(kPasteEnd[paste_end_matched_])) {
    if (++paste_end_matched_ == kPasteEnd.size()) EndPaste();
    return;
  }
  auto keep = [this](std::string_view bytes) {
    if (!paste_dropped_ && paste_.size() < kMaxPaste) paste_.append(bytes.substr(0, kMaxPaste - paste_.size()));
  };
  keep(kPasteEnd.substr(0, paste_end_matched_));
  paste_end_matched_ = 0;
  if (b == static_cast<uint8_t>(kPasteEnd[0])) {
    paste_end_matched_ = 1;
    return;
  }
  keep(std::string_view(reinterpret_cast<const char*>(&b), 1));
}

void KeyDecoder::EndPaste() {
  state_ = State::kGround;
  paste_end_matched_ = 0;
  if (std::exchange(paste_dropped_, false)) {
    paste_.clear();
    return;
  }
  std::vector<Key> typed;
  for (char32_t ch : DecodeUtf8(paste_, nullptr)) typed.push_back(ch == 0xFFFD ? kRefusedKey : DecodeChar(ch));
  paste_.clear();
  pastes_.push_back(std::move(typed));
  ready_.push_back(kPasteKey);
}

void KeyDecoder::EndOfBurst() {
  if (state_ == State::kGround) return;
  if (state_ == State::kPaste) {
    // No end came: the paste ends here, with what it held back.
    if (!paste_dropped_) paste_.append(kPasteEnd.substr(0, paste_end_matched_));
    EndPaste();
    return;
  }
  if (state_ == State::kEsc && !alt_) {
    Finish(Key::Char(keys::kEsc));  // a lone ESC
  } else if (state_ == State::kSs3 && seq_ == "\033O") {
    Finish(*AltKey('O'));  // Alt+Shift+O, not the start of a key
  } else {
    Finish(kRefusedKey);
  }
}

void KeyDecoder::DropReady() {
  ready_.clear();
  pastes_.clear();
}

void KeyDecoder::DropAll() {
  DropReady();
  if (state_ == State::kPaste) {
    paste_dropped_ = true;
    paste_.clear();
    return;
  }
  state_ = State::kGround;
  seq_.clear();
  overlong_ = false;
  alt_ = false;
}

std::optional<Key> KeyDecoder::Next() {
  taken_paste_.clear();
  if (ready_.empty()) return std::nullopt;
  Key k = ready_.front();
  ready_.pop_front();
  if (k == kPasteKey) {
    taken_paste_ = std::move(pastes_.front());
    pastes_.pop_front();
  }
  return k;
}

std::vector<Key> KeyDecoder::TakePaste() { return std::exchange(taken_paste_, {}); }

}  // namespace orvan
