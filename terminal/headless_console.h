#pragma once
// The console of the tests: keys come from a list, sounds are recorded, and
// a wait for a key that the list does not have ends the run with
// KeysExhausted, which the program never catches. The list can also hold a
// signal, which arrives at the wait that reaches it.
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/console.h"

namespace orvan {

struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("the program waited for a key the test did not give") {}
};

// What the speaker did, in order: a tone, or the BEL beep (hz 0, ticks 0).
struct SoundEvent {
  int hz = 0;
  int ticks = 0;
  bool IsBeep() const { return hz == 0; }
  friend bool operator==(const SoundEvent&, const SoundEvent&) = default;
};

class HeadlessConsole : public Console {
 public:
  HeadlessConsole() = default;

  void AddKey(Key k) { keys_.push_back({k, 0, {}}); }
  // Each byte of `text` as an ordinary key.
  void AddText(std::string_view text);
  // The wait that reaches this entry ends as a terminal's wait ends when
  // signal `sig` arrives: TerminationRequest.
  void AddSignal(int sig) { keys_.push_back({Key{}, sig, {}}); }
  // A paste of `text` (code page 437 bytes) from a terminal that marks
  // pastes: one kPasteKey, holding the text.
  void AddPaste(std::string_view text);
  size_t KeysLeft() const { return keys_.size(); }

  Key WaitKey() override;
  bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) override;
  void PlayTones(std::span<const Tone> tones) override;
  void Beep() override;

  const std::vector<SoundEvent>& sounds() const { return sounds_; }
  void ClearSounds() { sounds_.clear(); }
  int BeepCount() const;
  // Number of complete warbles (the seven-tone alert) and chirps heard.
  int WarbleCount() const;
  int ChirpCount() const;

  // Called each time the program waits for a key, before the key is taken
  // (and before the work given to WhenShown): tests use it to check the
  // state the program is in at that moment.
  std::function<void()> on_wait;

 private:
  struct Entry {
    Key key;
    int signal;  // non-zero: a signal in place of a key
    std::vector<Key> paste;
  };
  std::deque<Entry> keys_;
  std::vector<SoundEvent> sounds_;
};

}  // namespace orvan
