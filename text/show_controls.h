#pragma once
// Text from a file on its way to a terminal: a control character in it
// would act (move the cursor, clear the screen, set the window title, write
// the clipboard) instead of being seen, so every one is shown as plain
// characters.
#include <string>
#include <string_view>

namespace orvan {

// The text with every control character made visible: the codes 0 to 31 in
// caret form (^[ for ESC, ^@ for 0), DEL as ^?, the C1 codes U+0080 to
// U+009F as \x80 to \x9f, and each byte that is not part of a UTF-8
// character as \xNN. All else is kept as it is, so the result is UTF-8 with
// no control character in it.
std::string ShowControls(std::string_view text);

}  // namespace orvan
