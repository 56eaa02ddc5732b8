#pragma once
// A file named on the command line for a program's output (-o FILE).
#include <optional>
#include <string>
#include <string_view>

namespace orvan {

// Where the output to `path` lands: the folder (its real path) and the name
// in it, with every symbolic link followed, also one to a file not made yet.
// nullopt when the folder cannot be found.
struct OutputPlace {
  std::string folder;
  std::string name;
};
std::optional<OutputPlace> ResolveOutput(const std::string& path);

// Writes `bytes` as the file `path`. A regular file (or a new one) is
// replaced in one step through a temporary file of a fresh name in its
// folder (ReplaceFile), never touching another file there; through a
// symbolic link, the file it names is replaced and the link stays. A device
// or a pipe (/dev/stdout, a FIFO) is written as it is. A folder is refused.
// Throws IoError.
void WriteOutputFile(const std::string& path, std::string_view bytes);

}  // namespace orvan
