#pragma once
// The speaker of a terminal. The Linux console plays real tones through its
// bell-pitch and bell-duration sequences; other terminals only have the bell,
// so an alert of several tones and the beep ring it once and a single tone
// stays silent. ORVAN_SOUND=off silences everything.
#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace orvan {

enum class SpeakerKind { kSilent, kBellOnly, kLinuxConsole };

// The kind for the environment: ORVAN_SOUND and TERM as given.
SpeakerKind SpeakerKindFor(const char* orvan_sound, const char* term);

class Speaker {
 public:
  using Write = std::function<void(std::string_view)>;
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  Speaker(SpeakerKind kind, Write write, Sleep sleep)
      : kind_(kind), write_(std::move(write)), sleep_(std::move(sleep)) {}

  // Returns after the tones' total duration at most.
  void PlayTones(std::span<const Tone> tones);
  void Beep();
  // What to write at exit to give the console its default bell back.
  std::string RestoreSequence() const;

 private:
  SpeakerKind kind_;
  Write write_;
  Sleep sleep_;
};

// A clock tick is 1/18.2 s.
std::chrono::milliseconds TicksToDuration(int ticks);

}  // namespace orvan
