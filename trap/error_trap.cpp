#include "trap/error_trap.h"

#include "ui/draw_box.h"
#include "ui/fixed_screens.h"
#include "ui/paint.h"
#include "ui/sounds.h"

namespace orvan {

using namespace colours;

void ErrorTrap::Handle(int number) {
  const bool device = IsDeviceError(number);
  Screen& s = con_.screen();
  s.SetColour(kBlack);
  s.Clear();
  DrawBox(s, 8, 24, 33, 11, kNormal, 2);
  const PaintStep device_box[] = {
      {10, 31, kBright, "UNABLE TO MAKE CALL"},
      {12, 31, kBright, "MODEM NOT INSTALLED"},
      {14, 31, kBright, "OR SETTING IS WRONG"},
      {16, 31, kNormal, "    (SPACE BAR)    "},
  };
  const PaintStep fatal_box[] = {
      {10, 31, kBright, " NOT ENOUGH MEMORY "},
      {12, 31, kBright, "UNABLE TO READ FILE"},
      {14, 31, kBright, " SEE DOCUMENTATION "},
      {16, 31, kNormal, "    (SPACE BAR)    "},
  };
  Paint(s, device ? std::span<const PaintStep>(device_box) : std::span<const PaintStep>(fatal_box));
  s.ShowCursor(false);
  Warble(con_);
  if (device) {
    con_.WaitKey();
    s.ShowCursor(true);
    device_failures_.Record(failure_.empty() ? ErrorNumberText(number) : failure_);
    failure_.clear();
    return;
  }
  fatal_report_ = failure_.empty() ? ErrorNumberText(number) : failure_;
  // A signal at the fatal box or the farewell ends the program as the fatal
  // branch does, unsaved: it is no wait of a command that can be saved from.
  try {
    con_.WaitKey();
    ShowFarewell(con_);
  } catch (const TerminationRequest&) {
  }
  throw ProgramEnd{1};
}

}  // namespace orvan
