/*
 * Writes an output to a path given by the user, choosing the method by what is there. A device or
 * pipe gets the bytes as a stream; a regular or missing file is replaced in one step through
 * ReplaceFile. ResolveOutput first follows links to the final place, so that the rename replaces
 * the file a link points at and the link stays.
 */
#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "files/file_calls.h"
#include "files/files.h"
#include "files/io_error.h"

namespace orvan {
namespace {

// The longest chain of links followed, as the system's own limit.
constexpr int kMostLinks = 40;

OutputPlace Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::optional<OutputPlace> ResolveOutput(const std::string& path) {
  std::string at = path;
  // Up to 40 links are followed; if the 41st look still finds a link, as in a loop, there is no
  // result.
  for (int links = 0; links <= kMostLinks; ++links) {
    OutputPlace place = Split(at);
    struct stat st;
    // A failed lstat is not an error here: a file that does not exist yet still has a place, given
    // by its folder.
    if (::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
      if (n < 0) return std::nullopt;
      const std::string to(target, static_cast<size_t>(n));
      // A relative target counts from the link's own folder: "/a/b" pointing to "../c" becomes
      // "/a/../c".
      at = to.front() == '/' ? to : place.folder + "/" + to;
      continue;
    }
    char real[PATH_MAX];
    if (!::realpath(place.folder.c_str(), real)) return std::nullopt;
    place.folder = real;
    return place;
  }
  return std::nullopt;
}

void WriteOutputFile(const std::string& path, std::string_view bytes) {
  struct stat st;
  // stat follows links, so a link to a device is treated as the device.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) throw IoError(err::kPathFileAccess, path + ": is a folder");
    // A device or a pipe takes the bytes as a stream; replacing it would put
    // a file in the place of /dev/null.
    int fd = OpenAt(AT_FDCWD, path, O_WRONLY | O_NOCTTY);
    if (fd < 0) ThrowErrno("open", path);
    try {
      WriteAll(fd, bytes.data(), bytes.size(), -1, path);
    } catch (...) {
      ::close(fd);
      throw;
    }
    CloseChecked(fd, path);
    return;
  }
  const std::optional<OutputPlace> place = ResolveOutput(path);
  if (!place) ThrowErrno("open folder", path);
  // A path ending in a slash leaves an empty name.
  if (place->name.empty() || place->name == "." || place->name == "..")
    throw IoError(err::kBadFileName, path + ": not a file name");
  ReplaceFile(Folder(place->folder), "", place->name, bytes);
}

}  // namespace orvan
