#pragma once
// "Who is calling" as commands of orvan-cards: `who NUMBER` (the cards a
// number is on, for a softphone's or a PBX's caller lookup) and `ring` (the
// calls on the modem, told as they ring).
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "callers/ring.h"

namespace orvan::callers {

std::string WhoUsage();
std::string RingUsage();

struct WhoRequest {
  std::string number;
  bool tsv = false;                   // --format tsv
  std::optional<std::string> region;  // a region code (RegionCode); else the locale's
};
// The cards the number is on. Returns 0 when some card has it, 1 (one line
// on `err`) when none has or the text is no number.
int RunWho(const WhoRequest& request, const CardLoader& cards, std::ostream& out, std::ostream& err);

struct RingRequest {
  std::optional<int> port;  // 1 or 2, else TEL-OPT.DAT's
  std::string exec;         // run for every call, no shell; "" none
  std::optional<std::string> region;
};
// Listens on the modem of TEL-OPT.DAT in `dir` until SIGINT, SIGTERM or
// SIGHUP. Returns 0, or 1 when the port or the modem failed.
int RunRing(const RingRequest& request, const std::string& dir, const CardLoader& cards, std::ostream& out,
            std::ostream& err);

}  // namespace orvan::callers
