/*
 * Splits the keys that WaitKey delivers into the single bytes and typed text callers read, and
 * runs deferred work once. Half-read extended keys and the last paste stay in the object between
 * calls.
 */
#include "terminal/console.h"

#include <utility>

namespace orvan {

void Console::RunWhenShown() {
  if (!when_shown_) return;
  // Taken out first: the work may itself wait for a key.
  std::function<void()> task = std::exchange(when_shown_, nullptr);
  task();
}

uint8_t Console::ReadChar() {
  // A scan code left by the previous read goes out before any new wait: Up gives 0, then 72.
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

std::vector<Key> Console::TakePaste() {
  std::vector<Key> pasted = std::move(paste_);
  paste_.clear();
  auto line_break = [](Key k) { return k.IsChar('\r') || k.IsChar('\n'); };
  while (!pasted.empty() && line_break(pasted.back())) pasted.pop_back();
  std::vector<Key> typed;
  for (size_t i = 0; i < pasted.size(); ++i) {
    const Key k = pasted[i];
    // The LF behind it supplies the blank.
    if (k.IsChar('\r') && i + 1 < pasted.size() && pasted[i + 1].IsChar('\n')) continue;  // CR LF: one break
    if (line_break(k) || k.IsChar('\t')) {
      typed.push_back(Key::Char(' '));
    } else if (k.extended || (k.code >= 32 && k.code != 127)) {
      typed.push_back(k);
    }
  }
  return typed;
}

}  // namespace orvan
