// The key decoder on the raw bytes a terminal may send, cut into bursts. The
// input is a run of chunks: a length byte (its high bit: nothing follows
// within the ESC delay) and that many bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "terminal/key_decoder.h"

using namespace orvan;

namespace {

std::vector<KeySequence> Sequences() {
  using N = NamedKey;
  return {{"\033[A", N::kUp},       {"\033OA", N::kUp},    {"\033[B", N::kDown},  {"\033[D", N::kLeft},
          {"\033[C", N::kRight},    {"\033[5~", N::kPgUp}, {"\033[6~", N::kPgDn}, {"\033[H", N::kHome},
          {"\033[1~", N::kHome},    {"\033[4~", N::kEnd},  {"\033[F", N::kEnd},   {"\033[2~", N::kIns},
          {"\033[3~", N::kDel},     {"\033OP", N::kF1},    {"\033[[E", N::kF5},   {"\033[21~", N::kF10},
          {"\033[Z", N::kShiftTab}, {"\033OM", N::kEnter}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder(Sequences());
  size_t fed = 0, keys = 0, bursts = 0;
  size_t i = 0;
  while (i < size) {
    const uint8_t head = data[i++];
    const size_t n = std::min<size_t>(head & 0x7F, size - i);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i), n));
    i += n;
    fed += n;
    if (head & 0x80) {
      decoder.EndOfBurst();
      ++bursts;
      // The end of a burst ends every unfinished sequence.
      if (decoder.NeedsMore()) fuzz::Fail("a sequence still waits after the end of its burst");
    }
    while (auto k = decoder.Next()) {
      ++keys;
      if (!k->extended && k->code == 0) fuzz::Fail("a zero character came out as a key");
      // A paste's characters come from its bytes too, and none is a zero.
      for (Key p : decoder.TakePaste()) {
        ++keys;
        if (!p.extended && p.code == 0) fuzz::Fail("a zero character came out of a paste");
      }
    }
  }
  decoder.EndOfBurst();
  ++bursts;
  while (decoder.Next()) ++keys;
  if (decoder.NeedsMore()) fuzz::Fail("a sequence still waits at the end");
  // Every key comes from at least one byte.
  if (keys > fed)
    fuzz::Fail("more keys than bytes: " + std::to_string(keys) + " from " + std::to_string(fed) + " bytes in " +
               std::to_string(bursts) + " bursts");
  return 0;
}
