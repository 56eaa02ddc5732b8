// Not built yet: the key warbles like any unknown key.
#include "screen/sounds.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace orvan {

void PrintCommand(Program& p) { Warble(p.con); }

}  // namespace orvan
