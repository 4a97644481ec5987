/*
 * Gives a test its own directory for the lifetime of an object, with helpers that write files into
 * it and encode logger text.
 */
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>

#include "common/TextFile.h"

namespace vx::test {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vexplot-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `tmpl` holds the real name only after the call.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The owner's rights come back first, since a directory a test has locked could not be emptied.
  // Errors go to `ec` because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::write(std::string_view name, std::string_view bytes) const {
  const std::string p = file(name);
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p);
  return p;
}

std::string Cp1251Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) {
    text += line;
    text += "\r\n";
  }
  auto encoded = Utf8ToCp1251(text);
  if (!encoded) throw std::runtime_error("text does not fit Windows-1251");
  return *encoded;
}

}  // namespace vx::test
