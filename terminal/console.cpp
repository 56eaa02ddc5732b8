#include "terminal/console.h"

namespace orvan {

uint8_t Console::ReadChar() {
  if (pending_scan_) {
    uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  Key k = WaitKey();
  if (k.extended) {
    pending_scan_ = k.code;
    return 0;
  }
  return k.code;
}

}  // namespace orvan
