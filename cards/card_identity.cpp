/*
 * Mints the UID and change time of a card, hashes its contents, and pairs the records of a card
 * file with the entries remembered for them. ContentHash is what the pairing compares, and
 * HashText with ParseHashText carry the same value to and from text. MatchIdentities only reduces
 * its entries to keys; MatchKeys does the pairing in four passes that share one list of used
 * entries. The two settable sources are process-wide state read by NewUid and RevNow.
 */
#include "cards/card_identity.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <random>
#include <utility>

namespace orvan {

uint64_t HashBytes(std::string_view bytes) {
  uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    // The cast keeps bytes from 0x80 up from being sign-extended over the whole hash. Xor before
    // multiply is what makes this FNV-1a, and hashes already saved match only while it stays so.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t ContentHash(const CardRecord& card) {
  const uint64_t h = HashBytes(std::string_view(reinterpret_cast<const char*>(card.bytes.data()) + 2, kRecordSize - 2));
  // A hash that comes out 0 becomes 1, as the side file's parser refuses 0.
  return h == 0 ? 1 : h;
}

std::string HashText(uint64_t hash) {
  char out[20];
  // Zero-padded, since ParseHashText takes exactly 16 digits: 255 is 00000000000000ff.
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
  return out;
}

bool ParseHashText(std::string_view s, uint64_t& out) {
  if (s.size() != 16) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
  // from_chars stops without an error at the first character that is no digit, so the end is
  // checked too; out may be set even when this returns false.
  return ec == std::errc() && p == s.data() + s.size();
}

namespace {
std::function<std::string()>& UidSource() {
  static std::function<std::string()> source;
  return source;
}
std::function<std::time_t()>& RevClock() {
  static std::function<std::time_t()> clock;
  return clock;
}
}  // namespace

void SetRevClock(std::function<std::time_t()> clock) { RevClock() = std::move(clock); }

void SetUidSource(std::function<std::string()> source) { UidSource() = std::move(source); }

std::string NewUid() {
  if (UidSource()) return UidSource()();
  uint8_t b[16];
  size_t got = 0;
  // getrandom may give fewer bytes than asked or be interrupted, so it is asked again for the
  // rest.
  while (got < sizeof b) {
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got < sizeof b) {
    // No system randomness (a kernel without getrandom): the library's.
    std::random_device rd;
    for (uint8_t& x : b) x = static_cast<uint8_t>(rd());
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  char out[64];
  std::snprintf(out, sizeof out, "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

bool UsableUid(std::string_view uid) {
  if (uid.empty() || uid.size() > 255 || uid.front() == ' ' || uid.back() == ' ') return false;
  // Bytes from 0x80 up pass, so UTF-8 is allowed; a line break is refused, as it would split the
  // side file's line.
  for (char c : uid)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

std::string RevTime(std::time_t t) {
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char out[80];
  std::snprintf(out, sizeof out, "%04d%02d%02dT%02d%02d%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
  return out;
}

std::string RevNow() { return RevTime(RevClock() ? RevClock()() : std::time(nullptr)); }

std::vector<int> MatchIdentities(const std::vector<uint64_t>& hashes, const std::vector<IdentityEntry>& entries) {
  std::vector<MatchKey> keys;
  keys.reserve(entries.size());
  for (const IdentityEntry& e : entries)
    keys.push_back({e.record, e.identity.hash, e.prev.value_or(0), e.prev.has_value()});
  return MatchKeys(hashes, keys);
}

std::vector<int> MatchKeys(const std::vector<uint64_t>& hashes, std::span<const MatchKey> keys) {
  std::vector<int> match(hashes.size(), -1);
  std::vector<uint8_t> used(keys.size(), 0);
  size_t left = hashes.size();
  // An entry of its own place: one look at each entry, the first that fits
  // taking the record (entries of one place compete in file order).
  auto same_place = [&](bool before_write) {
    for (size_t e = 0; e < keys.size() && left > 0; ++e) {
      const MatchKey& k = keys[e];
      if (used[e] || k.record < 1 || k.record > static_cast<int64_t>(hashes.size())) continue;
      const size_t n = static_cast<size_t>(k.record - 1);
      if (match[n] >= 0) continue;
      if (before_write ? !(k.has_prev && k.prev == hashes[n]) : k.hash != hashes[n]) continue;
      match[n] = static_cast<int>(e);
      used[e] = 1;
      --left;
    }
  };
  // Then anywhere: the records in order, each taking the first unused
  // entry with its hash, found in the entries sorted by that hash.
  auto anywhere = [&](bool before_write) {
    if (left == 0) return;
    std::vector<std::pair<uint64_t, uint32_t>> by_hash;
    for (size_t e = 0; e < keys.size(); ++e) {
      if (used[e] || (before_write && !keys[e].has_prev)) continue;
      by_hash.emplace_back(before_write ? keys[e].prev : keys[e].hash, static_cast<uint32_t>(e));
    }
    std::sort(by_hash.begin(), by_hash.end());
    for (size_t n = 0; n < hashes.size() && left > 0; ++n) {
      if (match[n] >= 0) continue;
      // Index 0 sorts first among pairs of one hash, so the search lands on the lowest entry;
      // those taken by earlier records are stepped over.
      auto it = std::lower_bound(by_hash.begin(), by_hash.end(), std::pair<uint64_t, uint32_t>(hashes[n], 0));
      for (; it != by_hash.end() && it->first == hashes[n]; ++it) {
        if (used[it->second]) continue;
        match[n] = static_cast<int>(it->second);
        used[it->second] = 1;
        --left;
        break;
      }
    }
  };
  // Strictest first (see the header).
  same_place(false);
  // Must precede the search anywhere: for records 20, 30 and entries of record 1 (hash 21, before
  // 20) and record 3 (hash 20), record 1 takes its own entry here, not the one of record 3.
  same_place(true);
  anywhere(false);
  anywhere(true);
  return match;
}

}  // namespace orvan
