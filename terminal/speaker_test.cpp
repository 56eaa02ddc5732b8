/*
 * Runs Speaker against a recorder in place of a terminal and a clock. Its callbacks append the
 * bytes to one string and each wait, in milliseconds, to a list. The tests can so compare exact
 * output and order of tones without any real waiting.
 */
#include "terminal/speaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvan {
namespace {

struct Recorder {
  std::string written;
  std::vector<long> sleeps;
  // The callbacks hold this recorder's address, so it must outlive the Speaker and stay where it
  // is.
  Speaker Make(SpeakerKind kind) {
    return Speaker(
        kind, [this](std::string_view s) { written += s; },
        [this](std::chrono::milliseconds d) { sleeps.push_back(static_cast<long>(d.count())); });
  }
};

constexpr Tone kWarble[] = {{1260, 1}, {1530, 1}, {1260, 1}};
constexpr Tone kChirp[] = {{850, 1}};

TEST(Speaker, KindFollowsTheEnvironment) {
  EXPECT_EQ(SpeakerKindFor("off", "linux"), SpeakerKind::kSilent);
  EXPECT_EQ(SpeakerKindFor(nullptr, "linux"), SpeakerKind::kLinuxConsole);
  EXPECT_EQ(SpeakerKindFor("on", "tmux-256color"), SpeakerKind::kBellOnly);
  EXPECT_EQ(SpeakerKindFor(nullptr, nullptr), SpeakerKind::kBellOnly);
}

TEST(Speaker, SilentWritesNothingAndNeverWaits) {
  Recorder r;
  Speaker s = r.Make(SpeakerKind::kSilent);
  s.PlayTones(kWarble);
  s.PlayTones(kChirp);
  s.Beep();
  EXPECT_EQ(r.written, "");
  EXPECT_TRUE(r.sleeps.empty());
}

TEST(Speaker, BellOnlyRingsOnceForAnAlertAndNotForAChirp) {
  Recorder r;
  Speaker s = r.Make(SpeakerKind::kBellOnly);
  s.PlayTones(kChirp);
  EXPECT_EQ(r.written, "");
  s.PlayTones(kWarble);
  EXPECT_EQ(r.written, "\a");
  s.Beep();
  EXPECT_EQ(r.written, "\a\a");
  EXPECT_TRUE(r.sleeps.empty());
}

TEST(Speaker, LinuxConsolePlaysEachToneForItsDurationThenRestoresTheBell) {
  Recorder r;
  Speaker s = r.Make(SpeakerKind::kLinuxConsole);
  constexpr Tone kTwo[] = {{1260, 1}, {850, 2}};
  s.PlayTones(kTwo);
  // The second tone's 2 ticks give 20091 / 182 = 110 ms. The bell's defaults come back once, after
  // the last tone, not between tones.
  EXPECT_EQ(r.written, "\033[10;1260]\033[11;55]\a\033[10;850]\033[11;110]\a\033[10]\033[11]");
  EXPECT_EQ(r.sleeps, (std::vector<long>{55, 110}));
  EXPECT_EQ(s.RestoreSequence(), "\033[10]\033[11]");
}

TEST(Speaker, TicksAreEighteenPointTwoASecond) {
  EXPECT_EQ(TicksToDuration(0).count(), 0);
  EXPECT_EQ(TicksToDuration(1).count(), 55);
  // 180091 / 182 is about 989.5, which the integer division cuts to 989.
  EXPECT_EQ(TicksToDuration(18).count(), 989);
  EXPECT_EQ(TicksToDuration(182).count(), 10000);
}

}  // namespace
}  // namespace orvan
