#pragma once
// An entry of the side file of the card identities, for the tests.
#include <cstdint>
#include <optional>
#include <string>

#include "cards/card_identity.h"

namespace orvan::test {

inline IdentityEntry Entry(int64_t record, const std::string& uid, uint64_t hash, std::optional<uint64_t> prev = {}) {
  return {record, {uid, "20240131T120000Z", hash}, prev};
}

}  // namespace orvan::test
