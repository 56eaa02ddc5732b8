#pragma once
// Turns the bytes a terminal sends into the program's keys. It knows nothing
// of terminfo: the backend gives it the key sequences it knows by name.
//
// A key sequence that arrives as one burst is one key: ESC [ ... and ESC O x
// are read to their final byte, an OSC string to its end, and what is not a
// known key is the refused key (as is Alt with anything but a letter or a
// digit). Only an ESC with nothing after it is ESC: while a sequence is
// unfinished the decoder waits (NeedsMore), and when nothing more came
// within the ESC delay the backend says so (EndOfBurst).
//
// What a terminal brackets as a paste (ESC [ 2 0 0 ~ ... ESC [ 2 0 1 ~) is
// one key, kPasteKey, whatever it holds; its characters are kept apart
// (TakePaste). A paste waits for its end however long it takes to arrive,
// unless nothing at all arrives for kPasteIdle (a terminal that lost the end
// of it): EndOfBurst then ends it there.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/console.h"

namespace orvan {

// The key every screen refuses: an extended key whose scan code no screen
// acts on. Typed characters outside code page 437, unknown function keys and
// key combinations the program has no use for arrive as this.
constexpr Key kRefusedKey = Key::Ext(0xFF);

// How long a paste under way may go without a byte before it counts as
// ended.
constexpr int kPasteIdleMs = 2000;

// The keys a terminal backend recognises by name.
enum class NamedKey : uint8_t {
  kUp,
  kDown,
  kLeft,
  kRight,
  kPgUp,
  kPgDn,
  kHome,
  kEnd,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kShiftTab,
  kEnter,
  kOther,  // any other function key
};

// A key sequence (starting with ESC) and the key it names.
using KeySequence = std::pair<std::string, NamedKey>;

class KeyDecoder {
 public:
  // The first entry for a sequence wins.
  explicit KeyDecoder(std::vector<KeySequence> sequences = {});

  // Bytes as they arrived.
  void Feed(std::string_view bytes);
  // Nothing more arrived within the ESC delay: an unfinished sequence ends
  // here (a lone ESC is ESC, anything longer the refused key).
  void EndOfBurst();
  // True while a sequence waits for the rest of its bytes.
  bool NeedsMore() const { return state_ != State::kGround; }
  // True while a paste waits for its end.
  bool InPaste() const { return state_ == State::kPaste; }
  std::optional<Key> Next();
  // The characters of the paste that Next has just given as kPasteKey, as
  // typed keys in order (a character outside code page 437 the refused key).
  std::vector<Key> TakePaste();
  // Forgets the keys decoded and not yet taken, pastes included.
  void DropReady();
  // Forgets those and the key sequence under way as well; a paste under way
  // is read to its end and forgotten too.
  void DropAll();

 private:
  enum class State { kGround, kUtf8, kEsc, kCsi, kCsiLinux, kSs3, kString, kStringEsc, kPaste };
  void Byte(uint8_t b);
  // One byte in each state of a key: plain text, a UTF-8 character, after
  // ESC, inside CSI or SS3, inside a string (OSC and the like).
  void GroundByte(uint8_t b);
  void Utf8Byte(uint8_t b);
  void EscByte(uint8_t b);
  void CsiByte(uint8_t b);
  void Ss3Byte(uint8_t b);
  void StringEscByte(uint8_t b);
  void Finish(Key k);  // a sequence ended as `k`
  Key Lookup() const;
  void PasteByte(uint8_t b);
  void EndPaste();

  std::vector<KeySequence> sequences_;
  std::deque<Key> ready_;
  std::deque<std::vector<Key>> pastes_;  // one for each kPasteKey in ready_
  std::string paste_;                    // the paste under way, its bytes
  size_t paste_end_matched_ = 0;         // bytes of the end marker seen, held back
  bool paste_dropped_ = false;           // the paste under way is forgotten at its end
  std::vector<Key> taken_paste_;         // the paste of the kPasteKey Next gave last
  State state_ = State::kGround;
  std::string seq_;  // the sequence so far, up to kMaxSequence bytes
  bool overlong_ = false;
  bool alt_ = false;  // an ESC came before this sequence
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
};

// The key for a named key and for a typed character on its own.
Key DecodeNamed(NamedKey k);
Key DecodeChar(char32_t ch);
// The extended key of Alt with this character, for letters and digits.
std::optional<Key> AltKey(char32_t ch);

}  // namespace orvan
