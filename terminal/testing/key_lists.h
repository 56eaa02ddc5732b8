#pragma once
// Key lists for the tests that type into a headless console: TAB n times,
// two lists one after the other, a list queued as typed keys.
#include <cstddef>
#include <vector>

#include "terminal/headless_console.h"

namespace orvan::test {

inline void AddKeys(HeadlessConsole& con, const std::vector<Key>& keys) {
  for (Key k : keys) con.AddKey(k);
}

inline std::vector<Key> Tabs(int n) { return std::vector<Key>(static_cast<size_t>(n), Key::Char(keys::kTab)); }

inline std::vector<Key> Then(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace orvan::test
