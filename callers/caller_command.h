#pragma once
// "Who is calling" as commands of orvan-cards: `who NUMBER` (the cards a
// number is on, for a softphone's or a PBX's caller lookup) and `ring` (the
// calls on the modem, told as they ring).
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "callers/ring.h"

namespace orvan::callers {

bool IsCallerVerb(std::string_view verb);
// The help of a verb.
std::string CallerUsage(std::string_view verb);

// Runs `verb` with the arguments after it; `dir` is the folder of
// TEL-OPT.DAT, `cards` reads the cards. Returns the exit status: 0 done
// (for who: the number is on a card), 1 not found or failed (one line on
// `err`), 2 a usage error. ring ends on SIGINT, SIGTERM or SIGHUP.
int RunCallerVerb(std::string_view verb, const std::vector<std::string>& args, const std::string& dir,
                  const CardLoader& cards, std::ostream& out, std::ostream& err);

}  // namespace orvan::callers
