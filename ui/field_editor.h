#pragma once
// EditField: the one-line editor of every field the user types into. It
// edits from the cell where the caller left the cursor (colour 15 on 0 set)
// and returns the edited text; storing it is the caller's business.
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace orvan {

// InsertMode is the program-wide insert/overwrite flag (0 overwrite,
// non-zero insert); only Ins and Ctrl+V change it. TabContinue: on entry
// non-zero lets TAB end the edit; set to 0 when the edit ended with Enter.
std::string EditField(Console& con, int16_t& InsertMode, std::string_view InitialText, int MaxLength,
                      int16_t& TabContinue);

}  // namespace orvan
