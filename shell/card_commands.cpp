// Not built yet: the key warbles like any unknown key.
#include "screen/sounds.h"
#include "shell/commands.h"
#include "shell/program.h"

namespace orvan {

void EditCommand(Program& p) { Warble(p.con); }
void AddCommand(Program& p) { Warble(p.con); }
void DeleteCommand(Program& p) { Warble(p.con); }

}  // namespace orvan
