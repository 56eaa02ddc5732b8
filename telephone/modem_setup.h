#pragma once
// The set-up dialogue of the telephone screen: port, speed, tone or pulse.
#include <optional>

#include "devices/modem_settings.h"
#include "files/files.h"
#include "terminal/console.h"

namespace orvan {

// Asks for the three settings, painting inside the telephone screen's box,
// with `current` (just read from the file) shown as the current values.
// ESC at the port question returns nullopt and leaves the file alone; a
// completed set-up rewrites TEL-OPT.DAT and returns the new values.
std::optional<ModemSettings> ModemSetup(Console& con, const Folder& folder, const ModemSettings& current);

}  // namespace orvan
