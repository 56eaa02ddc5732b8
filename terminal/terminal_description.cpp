#include "terminal/terminal_description.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvan {

namespace {

// Positions in the standard tables of booleans, numbers and strings, in the
// order of the enums.
constexpr CapabilityInfo kFlags[] = {{"am", 1},   {"xenl", 4}, {"gn", 6},  {"hc", 7},
                                     {"xon", 20}, {"npc", 25}, {"bce", 28}};
constexpr CapabilityInfo kNumbers[] = {{"cols", 0}, {"lines", 2}, {"colors", 13}, {"pairs", 14}, {"pb", 5}};
constexpr CapabilityInfo kStrings[] = {
    {"cr", 2},      {"clear", 5},  {"cup", 10},          {"civis", 13},
    {"cub1", 14},   {"cnorm", 16}, {"cuf1", 17},         {"cvvis", 20},
    {"blink", 26},  {"bold", 27},  {"smcup", 28},        {"rev", 34},
    {"sgr0", 39},   {"rmcup", 40}, {"kdch1", 59},        {"kcud1", 61},
    {"kf1", 66},    {"kf10", 67},  {"kf2", 68},          {"kf3", 69},
    {"kf4", 70},    {"kf5", 71},   {"kf6", 72},          {"kf7", 73},
    {"kf8", 74},    {"kf9", 75},   {"khome", 76},        {"kich1", 77},
    {"kcub1", 79},  {"knp", 81},   {"kpp", 82},          {"kcuf1", 83},
    {"kcuu1", 87},  {"rmkx", 88},  {"smkx", 89},         {"cud", 107},
    {"cub", 111},   {"cuf", 112},  {"cuu", 114},         {"ka1", 139},
    {"ka3", 140},   {"kc1", 142},  {"kc3", 143},         {"kcbt", 148},
    {"smam", 151},  {"rmam", 152}, {"kend", 164},        {"kent", 165},
    {"kfnd", 167},  {"kslt", 193}, {"op", 297},          {"setaf", 359},
    {"setab", 360}, {"pad", 104},  {"BE", kUserDefined}, {"BD", kUserDefined},
};
static_assert(std::size(kFlags) == static_cast<size_t>(FlagCap::kCount));
static_assert(std::size(kNumbers) == static_cast<size_t>(NumberCap::kCount));
static_assert(std::size(kStrings) == static_cast<size_t>(StringCap::kCount));

constexpr int kLegacyMagic = 0432;
constexpr int kExtendedMagic = 01036;
constexpr size_t kHeaderSize = 12;
// A value the entry cancels (-1 is absent); other negative values are invalid.
constexpr int kCancelled = -2;

int Short(const unsigned char* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }
int Long(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

enum class Lookup { kFound, kMissing, kBad };

}  // namespace

CapabilityInfo Info(FlagCap cap) { return kFlags[static_cast<size_t>(cap)]; }
CapabilityInfo Info(NumberCap cap) { return kNumbers[static_cast<size_t>(cap)]; }
CapabilityInfo Info(StringCap cap) { return kStrings[static_cast<size_t>(cap)]; }

namespace {

// The user-defined capabilities, from offset `at` on, after the standard
// tables: a pad byte to an even offset, a header of five shorts (booleans,
// numbers, strings, the table's items and its size), the booleans, a pad
// byte, the numbers, the strings' offsets, the offsets of every name
// (booleans', numbers', then strings'), and the table: the string values,
// then the names. Only strings are taken, each found by its name. A section
// that does not fit is ignored, as if the entry had none.
void ReadUserDefined(const char* data, size_t size, size_t at, size_t number_size, const char** strings) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  at += at % 2;
  if (at + 10 > size) return;
  const int bools = Short(p + at), numbers = Short(p + at + 2), count = Short(p + at + 4),
            table_size = Short(p + at + 8);
  if (bools < 0 || numbers < 0 || count < 0 || table_size <= 0) return;
  at += 10 + static_cast<size_t>(bools);
  at += at % 2;
  at += static_cast<size_t>(numbers) * number_size;
  const size_t offsets_at = at;
  at += static_cast<size_t>(count) * 2;
  const size_t names_at = at + static_cast<size_t>(bools + numbers) * 2;
  at += static_cast<size_t>(bools + numbers + count) * 2;
  const size_t table_at = at;
  const auto limit = static_cast<size_t>(table_size);
  // The table's last byte ends a string: no string runs past it.
  if (table_at + limit > size || p[table_at + limit - 1] != '\0') return;
  const char* table = data + table_at;
  auto offset = [&](size_t where) { return Short(p + where); };
  // The names follow the last value.
  size_t names_base = 0;
  for (int i = 0; i < count; ++i) {
    const int v = offset(offsets_at + static_cast<size_t>(i) * 2);
    if (v < 0) continue;
    if (static_cast<size_t>(v) >= limit) return;
    names_base = std::max(names_base, static_cast<size_t>(v) + std::strlen(table + v) + 1);
  }
  for (int i = 0; i < count; ++i) {
    const int v = offset(offsets_at + static_cast<size_t>(i) * 2), n = offset(names_at + static_cast<size_t>(i) * 2);
    if (v < 0 || n < 0 || names_base + static_cast<size_t>(n) >= limit) continue;
    const char* name = table + names_base + n;
    for (size_t c = 0; c < std::size(kStrings); ++c)
      if (kStrings[c].index == kUserDefined && std::strcmp(kStrings[c].name, name) == 0) strings[c] = table + v;
  }
}

// The sections of a compiled entry, each checked against the size: header
// (six shorts), names (NUL-terminated), booleans, a pad byte to an even
// offset, numbers (16 or 32 bits), string offsets, string table; then the
// user-defined capabilities, where the entry has them.
bool ParseInto(const char* data, size_t size, bool* flags, int* numbers, const char** strings) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  if (size < kHeaderSize) return false;
  const int magic = Short(p);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return false;
  if (size > (magic == kLegacyMagic ? kLegacyEntryLimit : kExtendedEntryLimit)) return false;
  const size_t number_size = magic == kLegacyMagic ? 2 : 4;
  const int names = Short(p + 2), bool_count = Short(p + 4), number_count = Short(p + 6), string_count = Short(p + 8),
            table_size = Short(p + 10);
  if (names < 1 || bool_count < 0 || number_count < 0 || string_count < 0 || table_size < 0) return false;
  // All sizes are below 32768 and the entry below 32768 bytes: no sum overflows.
  size_t at = kHeaderSize + static_cast<size_t>(names);
  if (at > size || p[at - 1] != '\0') return false;
  const size_t bools_at = at;
  at += static_cast<size_t>(bool_count);
  at += at % 2;
  const size_t numbers_at = at;
  at += static_cast<size_t>(number_count) * number_size;
  const size_t strings_at = at;
  at += static_cast<size_t>(string_count) * 2;
  const size_t table_at = at;
  at += static_cast<size_t>(table_size);
  if (at > size) return false;
  // Every value checked, not only the ones used: a file with one bad value
  // is no entry.
  for (int i = 0; i < bool_count; ++i) {
    const unsigned char b = p[bools_at + static_cast<size_t>(i)];
    if (b != 0 && b != 1 && b != 0xFE) return false;
  }
  for (int i = 0; i < number_count; ++i) {
    const unsigned char* q = p + numbers_at + static_cast<size_t>(i) * number_size;
    if ((number_size == 2 ? Short(q) : Long(q)) < kCancelled) return false;
  }
  for (int i = 0; i < string_count; ++i) {
    const int offset = Short(p + strings_at + static_cast<size_t>(i) * 2);
    if (offset < kCancelled || offset >= table_size) return false;
  }
  // The strings end within the table when its last byte ends one.
  if (table_size > 0 && p[table_at + static_cast<size_t>(table_size) - 1] != '\0') return false;

  for (size_t i = 0; i < std::size(kFlags); ++i) {
    const int index = kFlags[i].index;
    flags[i] = index < bool_count && p[bools_at + static_cast<size_t>(index)] == 1;
  }
  for (size_t i = 0; i < std::size(kNumbers); ++i) {
    const int index = kNumbers[i].index;
    const unsigned char* q = p + numbers_at + static_cast<size_t>(index) * number_size;
    const int v = index < number_count ? (number_size == 2 ? Short(q) : Long(q)) : -1;
    numbers[i] = v < 0 ? TerminalDescription::kAbsent : v;
  }
  for (size_t i = 0; i < std::size(kStrings); ++i) {
    const int index = kStrings[i].index;
    const int offset = index < string_count ? Short(p + strings_at + static_cast<size_t>(index) * 2) : -1;
    strings[i] = offset >= 0 ? data + table_at + offset : nullptr;
  }
  ReadUserDefined(data, size, table_at + static_cast<size_t>(table_size), number_size, strings);
  return true;
}

}  // namespace

std::optional<TerminalDescription> TerminalDescription::Parse(std::span<const char> bytes) {
  TerminalDescription d;
  d.bytes_ = std::make_unique_for_overwrite<char[]>(bytes.size() + 1);
  std::memcpy(d.bytes_.get(), bytes.data(), bytes.size());
  if (!ParseInto(d.bytes_.get(), bytes.size(), d.flags_.data(), d.numbers_.data(), d.strings_.data())) {
    return std::nullopt;
  }
  return d;
}

namespace {

// Opens folder/sub/name, reads it in one read and parses it.
Lookup TryFile(const char* folder, size_t folder_len, const char* sub, std::string_view name,
               std::optional<TerminalDescription>& out, bool* not_a_file) {
  char path[4096];
  const size_t sub_len = std::strlen(sub);
  if (folder_len + sub_len + name.size() + 3 > sizeof path) return Lookup::kBad;
  char* w = path;
  std::memcpy(w, folder, folder_len);
  w += folder_len;
  *w++ = '/';
  std::memcpy(w, sub, sub_len);
  w += sub_len;
  *w++ = '/';
  std::memcpy(w, name.data(), name.size());
  w += name.size();
  *w = '\0';
  // Non-blocking: a FIFO or a terminal in the folder cannot hold the start.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? Lookup::kMissing : Lookup::kBad;
  // One byte more than the largest entry: a read that fills the buffer is a
  // file too large, which Parse refuses.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kExtendedEntryLimit + 1);
  const ssize_t n = ::read(fd, buffer.get(), kExtendedEntryLimit + 1);
  out.reset();
  if (n > 0) out = TerminalDescription::Parse({buffer.get(), static_cast<size_t>(n)});
  // Only when it failed: a FIFO reads as empty here.
  if (struct stat st{}; !out && not_a_file != nullptr && ::fstat(fd, &st) == 0) {
    *not_a_file = !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
  }
  ::close(fd);
  return out ? Lookup::kFound : Lookup::kBad;
}

}  // namespace

std::optional<TerminalDescription> TerminalDescription::Find(std::string_view term, bool* not_a_file) {
  if (not_a_file != nullptr) *not_a_file = false;
  if (term.empty() || term.front() == '.' || term.find('/') != std::string_view::npos ||
      term.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const char letter[2] = {term.front(), '\0'};
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term.front()));

  // The folders in order; the first-letter folders of all of them first,
  // then the hexadecimal ones, so that wherever the terminal library finds
  // an entry this finds the same one.
  std::optional<TerminalDescription> out;
  auto each_folder = [&](const char* sub) -> Lookup {
    auto in = [&](const char* folder, size_t len) { return TryFile(folder, len, sub, term, out, not_a_file); };
    if (const char* t = std::getenv("TERMINFO"); t != nullptr && *t != '\0') return in(t, std::strlen(t));
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
      char folder[4096];
      const int len = std::snprintf(folder, sizeof folder, "%s/.terminfo", home);
      if (len > 0 && static_cast<size_t>(len) < sizeof folder) {
        if (const Lookup r = in(folder, static_cast<size_t>(len)); r != Lookup::kMissing) return r;
      }
    }
    if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
      for (std::string_view rest = dirs;;) {
        const size_t colon = rest.find(':');
        std::string_view folder = rest.substr(0, colon);
        if (folder.empty()) folder = "/etc/terminfo";
        if (const Lookup r = in(folder.data(), folder.size()); r != Lookup::kMissing) return r;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
      }
    }
    for (std::string_view folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
      if (const Lookup r = in(folder.data(), folder.size()); r != Lookup::kMissing) return r;
    }
    return Lookup::kMissing;
  };
  if (each_folder(letter) == Lookup::kMissing) each_folder(hex);
  return out;
}

TerminalDescription TerminalDescription::FromValues(std::span<const bool> flags, std::span<const int> numbers,
                                                    std::span<const char* const> strings) {
  TerminalDescription d;
  for (size_t i = 0; i < d.flags_.size() && i < flags.size(); ++i) d.flags_[i] = flags[i];
  d.numbers_.fill(kAbsent);
  for (size_t i = 0; i < d.numbers_.size() && i < numbers.size(); ++i) d.numbers_[i] = numbers[i];
  size_t total = 0;
  for (const char* s : strings) total += s != nullptr ? std::strlen(s) + 1 : 0;
  d.bytes_ = std::make_unique_for_overwrite<char[]>(total + 1);
  char* w = d.bytes_.get();
  for (size_t i = 0; i < d.strings_.size() && i < strings.size(); ++i) {
    if (strings[i] == nullptr) continue;
    const size_t n = std::strlen(strings[i]) + 1;
    std::memcpy(w, strings[i], n);
    d.strings_[i] = w;
    w += n;
  }
  return d;
}

}  // namespace orvan
