/*
 * Plays short fixed tone lists through the console's PlayTones; the plain beep is left to the
 * console itself.
 */
#include "ui/sounds.h"

namespace orvan {

void Warble(Console& con) {
  static constexpr Tone kWarble[] = {{1260, 1}, {1530, 1}, {1260, 1}, {1530, 1}, {1260, 1}, {1530, 1}, {1260, 1}};
  con.PlayTones(kWarble);
}

void Chirp(Console& con) {
  static constexpr Tone kChirp[] = {{850, 1}};
  con.PlayTones(kChirp);
}

void Beep(Console& con) { con.Beep(); }

}  // namespace orvan
