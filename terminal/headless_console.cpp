/*
 * Plays a scripted list of keys, pastes and signals to the program and records its sounds for
 * counting afterwards. Each WaitKey consumes one entry from the front, while WaitReadable polls
 * the real descriptor and leaves the list alone.
 */
#include "terminal/headless_console.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace orvan {

void HeadlessConsole::AddText(std::string_view text) {
  for (char c : text) AddKey(Key::Char(static_cast<uint8_t>(c)));
}

void HeadlessConsole::AddPaste(std::string_view text) {
  std::vector<Key> pasted;
  for (char c : text) pasted.push_back(Key::Char(static_cast<uint8_t>(c)));
  keys_.push_back({kPasteKey, 0, std::move(pasted)});
}

Key HeadlessConsole::WaitKey() {
  // The hook and the deferred work run before the list is checked, so they also happen at the wait
  // that throws KeysExhausted.
  if (on_wait) on_wait();
  RunWhenShown();
  if (keys_.empty()) throw KeysExhausted();
  Entry e = std::move(keys_.front());
  keys_.pop_front();
  if (e.signal != 0) throw TerminationRequest{e.signal};
  // An ordinary key carries an empty paste, which clears any text left untaken.
  paste_ = std::move(e.paste);
  return e.key;
}

bool HeadlessConsole::WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    // Rounded up, so 0.4 ms left polls for 1 ms instead of giving up early; a past deadline still
    // polls once, with 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::clamp<long long>(left.count(), 0, 1 << 30)));
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

void HeadlessConsole::PlayTones(std::span<const Tone> tones) {
  for (const Tone& t : tones) sounds_.push_back(SoundEvent{t.hz, t.ticks});
}

void HeadlessConsole::Beep() { sounds_.push_back(SoundEvent{}); }

int HeadlessConsole::BeepCount() const {
  int n = 0;
  for (const auto& s : sounds_) n += s.IsBeep() ? 1 : 0;
  return n;
}

int HeadlessConsole::WarbleCount() const {
  // A warble is the run 1260, 1530, 1260, 1530, 1260, 1530, 1260.
  static constexpr int kWarble[] = {1260, 1530, 1260, 1530, 1260, 1530, 1260};
  int n = 0;
  for (size_t i = 0; i + 7 <= sounds_.size(); ++i) {
    bool match = true;
    for (size_t j = 0; j < 7 && match; ++j) match = sounds_[i + j].hz == kWarble[j];
    if (match) {
      ++n;
      // With the loop's own step this skips all seven tones, so 13 alternating tones count as one
      // warble, not two sharing a tone.
      i += 6;
    }
  }
  return n;
}

int HeadlessConsole::ChirpCount() const {
  int n = 0;
  for (const auto& s : sounds_) n += s.hz == 850 ? 1 : 0;
  return n;
}

}  // namespace orvan
