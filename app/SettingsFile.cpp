#include "app/SettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/TextFile.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSaveDirKey = "Директория сохранения";
constexpr std::string_view kStartupDirKey = "Директория запуска";
constexpr std::string_view kSourceFileKey = "Исходный файл";
// Our own line, after the specified ones; older files lack it.
constexpr std::string_view kPreviewWindowKey = "Окно графика";

std::string JoinPath(const std::string& dir, std::string_view name) {
  if (!dir.empty() && dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// Byte length of the UTF-8 character that starts with `lead` (1 for stray bytes).
size_t CharLength(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// When `line` begins with `key`, its value: the rest after the key and the
// one character that follows it, whatever that character is.
bool ValueOf(std::string_view line, std::string_view key, std::string& value) {
  if (!StartsWith(line, key)) return false;
  size_t start = key.size();
  if (start < line.size()) start += CharLength(static_cast<unsigned char>(line[start]));
  value = start < line.size() ? std::string(line.substr(start)) : std::string();
  return true;
}

// "x,y,w,h" in whole pixels; anything else leaves the place as it was.
void ReadWindowPlace(const std::string& text, ProgramState::WindowPlace& place) {
  int values[4] = {};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = i < 3 ? text.find(',', at) : text.size();
    if (end == std::string::npos) return;
    const char* first = text.data() + at;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, values[i]);
    if (ec != std::errc() || ptr != last) return;
    at = end + 1;
  }
  if (values[2] <= 0 || values[3] <= 0) return;
  place = {values[0], values[1], values[2], values[3]};
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The fallback file is read instead of the one beside the program when only
// it exists, or when it was written later (the program's directory could not
// be written then, so its file holds an older state).
std::string FileToRead(const std::string& programDir) {
  const std::string own = SettingsFilePath(programDir);
  const std::string fallback = FallbackSettingsFilePath();
  if (!Exists(fallback)) return own;
  if (!Exists(own)) return fallback;
  std::error_code e1, e2;
  const auto ownTime = fs::last_write_time(own, e1);
  const auto fallbackTime = fs::last_write_time(fallback, e2);
  return !e1 && !e2 && fallbackTime > ownTime ? fallback : own;
}

// SourceFiles with the remembered files that were not loaded put back in their places.
std::vector<std::string> RememberedFiles(const ProgramState& state) {
  auto unloaded = state.UnloadedRememberedFiles;
  std::stable_sort(unloaded.begin(), unloaded.end(),
                   [](const auto& x, const auto& y) { return x.before < y.before; });
  std::vector<std::string> files;
  files.reserve(state.SourceFiles.size() + unloaded.size());
  auto next = unloaded.begin();
  for (size_t i = 0; i <= state.SourceFiles.size(); ++i) {
    for (; next != unloaded.end() && (next->before <= i || i == state.SourceFiles.size()); ++next)
      files.push_back(next->path);
    if (i < state.SourceFiles.size()) files.push_back(state.SourceFiles[i]);
  }
  return files;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes a complete new file beside `path` and only then puts it in its
// place, so that a full disk or a crash never leaves a cut-off settings file.
bool ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string temp = path + ".new-" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

std::string SettingsFilePath(const std::string& programDir) {
  return JoinPath(programDir, kSettingsFileName);
}

std::string FallbackSettingsFilePath() {
  std::string base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return {};
    base = JoinPath(home, ".config");
  }
  return JoinPath(JoinPath(base, "Vexplot"), kSettingsFileName);
}

void ReadSettingsFile(const std::string& programDir, std::string& saveDir, ProgramState& state) {
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(FileToRead(programDir));
  } catch (const std::exception&) {
    return;  // no settings yet, or unreadable: the defaults stay
  }
  std::string value;
  for (const std::string& line : lines) {
    if (ValueOf(line, kSaveDirKey, value)) saveDir = value;
    if (ValueOf(line, kSourceFileKey, value)) state.SourceFiles.push_back(value);
    if (ValueOf(line, kStartupDirKey, value)) state.StartupDir = value;
    if (ValueOf(line, kPreviewWindowKey, value)) ReadWindowPlace(value, state.PreviewWindowPlace);
  }
}

std::string SettingsFileBytes(const std::string& saveDir, const ProgramState& state) {
  std::string text =
      "#################################\r\n"
      "#Файл настроек программы Vexplot#\r\n"
      "#################################\r\n"
      " \r\n";
  const auto line = [&](std::string_view key, const std::string& value) {
    text.append(key).append("=").append(value).append("\r\n");
  };
  line(kSaveDirKey, saveDir);
  line(kStartupDirKey, state.StartupDir);
  for (const std::string& path : RememberedFiles(state)) line(kSourceFileKey, path);
  if (const auto& place = state.PreviewWindowPlace; place.width > 0)
    line(kPreviewWindowKey, std::to_string(place.x) + "," + std::to_string(place.y) + "," +
                                std::to_string(place.width) + "," + std::to_string(place.height));
  // A path with a character the code page lacks would come back changed:
  // then the whole file is written in UTF-8, which the reader tells apart.
  return Utf8ToCp1251(text).value_or(text);
}

std::string WriteSettingsFile(const std::string& programDir, const std::string& saveDir,
                              const ProgramState& state) {
  try {
    const std::string bytes = SettingsFileBytes(saveDir, state);
    const std::string own = SettingsFilePath(programDir);
    if (ReplaceFile(own, bytes)) return own;
    const std::string fallback = FallbackSettingsFilePath();
    if (fallback.empty()) return {};
    std::error_code ec;
    fs::create_directories(fs::path(fallback).parent_path(), ec);
    if (ReplaceFile(fallback, bytes)) return fallback;
  } catch (...) {
    // The program ends all the same; the settings of this run are not kept.
  }
  return {};
}

}  // namespace vx
