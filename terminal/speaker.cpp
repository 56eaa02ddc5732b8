/*
 * Turns tones into terminal bytes and waits. Both go out through the callbacks given to Speaker.
 * The kind picked from the environment decides what a call does: nothing, a bare bell, or console
 * tones timed in milliseconds.
 */
#include "terminal/speaker.h"

#include <string>

namespace orvan {

namespace {
constexpr std::string_view kDefaultBell = "\033[10]\033[11]";
}

SpeakerKind SpeakerKindFor(const char* orvan_sound, const char* term) {
  // Checked first, so that off silences the Linux console too.
  if (orvan_sound != nullptr && std::string_view(orvan_sound) == "off") return SpeakerKind::kSilent;
  if (term != nullptr && std::string_view(term) == "linux") return SpeakerKind::kLinuxConsole;
  return SpeakerKind::kBellOnly;
}

std::chrono::milliseconds TicksToDuration(int ticks) {
  if (ticks <= 0) return std::chrono::milliseconds(0);
  // Adding 91, half the divisor, rounds to the nearest: 1 tick is 10091 / 182 = 55 ms, not 54.
  return std::chrono::milliseconds((ticks * 10000 + 91) / 182);
}

void Speaker::PlayTones(std::span<const Tone> tones) {
  switch (kind_) {
    case SpeakerKind::kSilent:
      return;
    case SpeakerKind::kBellOnly:
      if (tones.size() > 1) write_("\a");
      return;
    case SpeakerKind::kLinuxConsole:
      for (const Tone& t : tones) {
        const auto d = TicksToDuration(t.ticks);
        // A rest still takes its time, so that later tones stay in step.
        if (t.hz <= 0 || d.count() == 0) {
          sleep_(d);
          continue;
        }
        // The console plays the bell without waiting: sleep for the tone.
        write_("\033[10;" + std::to_string(t.hz) + "]\033[11;" + std::to_string(d.count()) + "]\a");
        sleep_(d);
      }
      if (!tones.empty()) write_(kDefaultBell);
      return;
  }
}

void Speaker::Beep() {
  if (kind_ != SpeakerKind::kSilent) write_("\a");
}

std::string Speaker::RestoreSequence() const {
  return kind_ == SpeakerKind::kLinuxConsole ? std::string(kDefaultBell) : std::string();
}

}  // namespace orvan
