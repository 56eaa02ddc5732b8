#include "terminal/headless_console.h"

namespace orvan {

void HeadlessConsole::AddText(std::string_view text) {
  for (char c : text) AddKey(Key::Char(static_cast<uint8_t>(c)));
}

Key HeadlessConsole::WaitKey() {
  if (on_wait) on_wait();
  if (keys_.empty()) throw KeysExhausted();
  const Entry e = keys_.front();
  keys_.pop_front();
  if (e.signal != 0) throw TerminationRequest{e.signal};
  return e.key;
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
