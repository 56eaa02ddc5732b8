#pragma once
// The field picker of the sort command, on the card form.
#include <cstdint>

#include "terminal/console.h"

namespace orvan {

// Returns the FieldIndex (0..17) under the cursor when ENTER is pressed.
// TAB moves on, past the last field back to the first; every other key,
// both bytes of an extended key included, is ignored without a sound.
int16_t PickField(Console& con);

}  // namespace orvan
