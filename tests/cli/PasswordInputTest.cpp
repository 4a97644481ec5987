/*
 * Writes small password files with chosen permissions and checks that PasswordFromFile returns the
 * first line without its line end, or throws a UsageError telling the reason.
 */
#include "cli/PasswordInput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/CliOptions.h"
#include "tests/support/TempDir.h"

namespace vx::cli {
namespace {

TEST(PasswordInput, TheFirstLineOfAFileOnlyItsOwnerMayRead) {
  test::TempDir dir;
  // chmod sets the exact mode whatever the umask, and after the write, so a 0400 file can still be
  // filled.
  const auto file = [&](const std::string& name, const std::string& bytes, mode_t mode) {
    const std::string path = dir.write(name, bytes);
    ::chmod(path.c_str(), mode);
    return path;
  };
  EXPECT_EQ(PasswordFromFile(file("a", "пароль 1\nвторая строка\n", 0600)).View(), "пароль 1");
  EXPECT_EQ(PasswordFromFile(file("b", "с концом строки Windows\r\n", 0400)).View(), "с концом строки Windows");
  // An empty file gives an empty password, not an error.
  EXPECT_EQ(PasswordFromFile(file("c", "", 0600)).View(), "");
  // Each row has one fault: the overlong line has mode 0600, so only its length can refuse it.
  const struct {
    std::string path;
    const char* message;
  } refused[] = {
      {file("group", "x\n", 0640), "(права 0640)"},
      {file("others", "x\n", 0604), "(права 0604)"},
      {file("long", std::string(SecretText::kCapacity + 1, 'x'), 0600), "слишком длинная строка"},
      {dir.path(), "не является обычным файлом"},
      {dir.file("none"), "Не удается открыть файл пароля"},
  };
  for (const auto& r : refused) {
    try {
      PasswordFromFile(r.path);
      ADD_FAILURE() << r.path;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vx::cli
