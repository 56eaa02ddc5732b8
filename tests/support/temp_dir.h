#pragma once
// A folder of a test's own under the system's temporary folder.
#include <string>
#include <string_view>

namespace orvan::test {

// A whole file by its path; throws when it cannot be read or written.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// A new, empty folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return path_ + "/" + std::string(name); }
  void Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;  // throws if missing
  bool Exists(std::string_view name) const;
  // An executable shell script `name` with the given body; returns its path.
  std::string WriteScript(std::string_view name, std::string_view body) const;

 private:
  std::string path_;
};

}  // namespace orvan::test
