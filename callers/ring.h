#pragma once
// orvan-cards ring: listens on the modem of TEL-OPT.DAT for calls and tells
// each as it rings, with the card whose number it is.
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "callers/caller_id.h"
#include "cards/card_record.h"
#include "devices/serial_termios.h"

namespace orvan::callers {

// Reads the cards afresh (the card file may change while ring listens);
// throws IoError when it cannot.
using CardLoader = std::function<std::vector<CardRecord>()>;

struct RingOptions {
  std::string dir = ".";    // the folder of TEL-OPT.DAT
  std::optional<int> port;  // 1 or 2 in place of TEL-OPT.DAT's port
  std::string region = "US";
  std::string exec;  // a program run for every call; empty for none
  // How long the modem has to answer a command.
  std::chrono::milliseconds reply_wait{5000};
};

// The line a call is told in: the time, the number, the cards it is on or
// "not in the cards" (with the name the network sent, when it sent one).
struct CallLine {
  std::string time;    // "2026-12-21 14:05:09", the local time of the first ring
  std::string number;  // "6175550142", or "private", "out of area", "no number"
  std::string who;     // "SMITH, JOHN Q (home)", "not in the cards: SMITH JOHN"
  std::string Text() const { return time + "  " + number + "  " + who; }
};
CallLine LineOfCall(const CallerId& call, const std::vector<CardRecord>& cards, const std::string& region);

// Listens until a byte 'q' comes on `stop_fd` (any other byte there only
// wakes the listener, to reap a program of --exec that ended), or the modem
// goes away. Prints a line on `out` for every call; runs `exec` with the
// number and the who of that line as its two arguments, directly, without
// a shell. The port is held as a listener's for the whole time, and given
// back with the settings it had, its modem lines as they were. Returns the
// exit status: 0 ended by `stop_fd`, 1 the port, the settings or the modem
// failed (said on `err`).
int ListenForCalls(const RingOptions& options, const SerialOptions& serial, const CardLoader& cards, std::ostream& out,
                   std::ostream& err, int stop_fd);

}  // namespace orvan::callers
