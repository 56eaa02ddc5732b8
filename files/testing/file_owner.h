#pragma once
// A file's owner, group and permission bits, as the tests of modes and
// owners compare them; all zero for a path that is not there.
#include <sys/stat.h>

#include <ostream>
#include <string>

namespace orvan::test {

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  friend bool operator==(const Owner&, const Owner&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Owner& o) {
  return os << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

// The path itself, never what a link names.
inline Owner OwnerOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {0, 0, 0};
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

}  // namespace orvan::test
