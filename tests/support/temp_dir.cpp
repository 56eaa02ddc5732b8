/*
 * Gives a test a folder of its own and whole-file helpers; the TempDir methods build a path with
 * File and hand it to the free functions, which turn failures into exceptions.
 */
#include "tests/support/temp_dir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvan::test {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/orvan-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so path_ is taken from `templ` only
  // afterwards.
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // With an error code, a failed removal is ignored instead of thrown out of the destructor, which
  // would end the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write test file " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing file " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TempDir::Write(std::string_view name, std::string_view bytes) const { WriteFile(File(name), bytes); }

std::string TempDir::Read(std::string_view name) const { return ReadFile(File(name)); }

bool TempDir::Exists(std::string_view name) const {
  struct stat st;
  // stat follows symbolic links, so one whose target is gone counts as missing.
  return ::stat(File(name).c_str(), &st) == 0;
}

std::string TempDir::WriteScript(std::string_view name, std::string_view body) const {
  Write(name, "#!/bin/sh\n" + std::string(body) + "\n");
  std::string path = File(name);
  if (::chmod(path.c_str(), 0755) != 0) throw std::runtime_error("cannot make " + path + " executable");
  return path;
}

}  // namespace orvan::test
