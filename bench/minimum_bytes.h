#pragma once
// What a key's output must cost at the least: the benchmark's measure of the
// bytes a program sends, priced on the emulator's screens before and after.
#include <cstddef>

#include "terminal/testing/vt_screen.h"

namespace bench {

// The least bytes that take the terminal from `before` to `after`: one
// cursor move per run of changed cells (the shorter of a cursor address and
// a relative move from where the cursor was), the characters' UTF-8 bytes,
// one SGR wherever the pen changes along the changed cells (starting from
// the pen `before` was left with), and the visible cursor's move and a
// change of its visibility or shape.
size_t MinimumBytes(const orvan::test::VtScreen& before, const orvan::test::VtScreen& after);
size_t ChangedCells(const orvan::test::VtScreen& before, const orvan::test::VtScreen& after);

}  // namespace bench
