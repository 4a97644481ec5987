#include "state/SettingsFile.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/Convert.h"
#include "common/OutputFile.h"
#include "common/TextFile.h"
#include "state/TableLayoutStore.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSaveDirKey = "Директория сохранения";
constexpr std::string_view kStartupDirKey = "Директория запуска";
constexpr std::string_view kSourceFileKey = "Исходный файл";
// Our own line, after the standard ones; older files lack it.
constexpr std::string_view kPreviewWindowKey = "Окно графика";
// Our own lines, after the remembered files.
constexpr std::string_view kUpperLimitKey = "Верхний предел";
constexpr std::string_view kLowerLimitKey = "Нижний предел";
constexpr std::string_view kAlarmDelayKey = "Задержка тревоги";
constexpr std::string_view kTotalDelayKey = "Суммарная задержка";
constexpr std::string_view kStatisticsSheetKey = "Лист статистики";
constexpr std::string_view kReportInfoKey = "Сведения об отчете";
constexpr std::string_view kOrganisationKey = "Организация";
constexpr std::string_view kJournalKey = "Журнал температуры";
constexpr std::string_view kJournalTimesKey = "Время журнала";
constexpr std::string_view kUpperDelayKey = "Задержка верхнего предела";
constexpr std::string_view kLowerDelayKey = "Задержка нижнего предела";
constexpr std::string_view kUpperTotalKey = "Общая задержка верхнего предела";
constexpr std::string_view kLowerTotalKey = "Общая задержка нижнего предела";
// One line a zone: "выше;30;60;;Действие" (direction, threshold, delay and
// total delay, each may be empty, then the name, which may hold ";").
constexpr std::string_view kAlarmZoneKey = "Зона тревоги";
constexpr std::string_view kActivationEnergyKey = "Энергия активации";
constexpr std::string_view kSigningCertificateKey = "Сертификат подписи";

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

// Qt's saved geometry of the window in base64, or "x,y,w,h" in whole pixels
// as an earlier version wrote it; anything else leaves the place as it was.
void ReadWindowPlace(const std::string& text, ProgramState::WindowPlace& place) {
  int values[4] = {};
  size_t at = 0;
  bool numbers = true;
  for (int i = 0; i < 4 && numbers; ++i) {
    const size_t end = i < 3 ? text.find(',', at) : text.size();
    if (end == std::string::npos) {
      numbers = false;
      break;
    }
    const char* first = text.data() + at;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, values[i]);
    numbers = ec == std::errc() && ptr == last;
    at = end + 1;
  }
  if (numbers) {
    if (values[2] > 0 && values[3] > 0) place = {values[0], values[1], values[2], values[3], {}};
    return;
  }
  const bool base64 = !text.empty() && text.size() % 4 == 0 &&
                      std::all_of(text.begin(), text.end(), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
                      });
  if (base64) place = {0, 0, 0, 0, text};
}

// An empty value is no limit; a value that cannot be read, or that the
// settings dialog would refuse, keeps the default.
void ReadLimit(const std::string& value, std::optional<double>& limit) {
  if (value.empty()) {
    limit.reset();
    return;
  }
  AlarmLimits alone;
  double number = 0;
  if (!TryStrToFloat(ReplaceAll(value, ".", ","), number)) return;
  alone.upper = number;
  if (AlarmLimitsFault(alone).empty()) limit = number;
}

// Whole minutes from 0; anything else leaves `minutes` as it was.
void ReadMinutes(const std::string& value, std::optional<std::int32_t>& minutes) {
  int read = 0;
  if (TryStrToInt(value, read) && read >= 0) minutes = read;
}

std::optional<int> OptionalMinutes(const std::string& text) {
  int read = 0;
  if (text.empty() || !TryStrToInt(text, read) || read < 0) return std::nullopt;
  return read;
}

// A zone line as ZoneLine writes it; a line that cannot be read is left out.
void ReadZone(const std::string& value, std::vector<AlarmZone>& zones) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = value.find(';', at);
    if (end == std::string::npos) return;
    parts.push_back(value.substr(at, end - at));
    at = end + 1;
  }
  AlarmZone zone;
  if (parts[0] != "выше" && parts[0] != "ниже") return;
  zone.above = parts[0] == "выше";
  if (!TryStrToFloat(ReplaceAll(parts[1], ".", ","), zone.threshold)) return;
  zone.delayMinutes = OptionalMinutes(parts[2]);
  zone.totalMinutes = OptionalMinutes(parts[3]);
  if ((!parts[2].empty() && !zone.delayMinutes) || (!parts[3].empty() && !zone.totalMinutes)) return;
  // No rule given: any excursion raises the alarm, as a delay of 0 does.
  if (!zone.delayMinutes && !zone.totalMinutes) zone.delayMinutes = 0;
  zone.name = value.substr(at);
  zones.push_back(std::move(zone));
}

std::string MinutesText(const std::optional<int>& minutes) {
  return minutes ? std::to_string(*minutes) : std::string();
}

// A value that must stay on its own line.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

std::string LimitText(const std::optional<double>& limit) {
  return limit ? FloatToStr(*limit) : std::string();
}

// SourceFiles with the remembered files that were not loaded put back in their places.
std::vector<std::string> RememberedFiles(const ProgramState& state) {
  return WithKeptInPlace(state.SourceFiles, state.UnloadedRememberedFiles,
                         [](const ProgramState::RememberedFile& f) { return f.path; });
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

bool DirectoryWritable(const std::string& dir) {
  std::error_code ec;
  return !dir.empty() && fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

bool ProgramUsesUserFolders(const std::string& programDir) {
  const fs::path dir = fs::path(programDir).lexically_normal();
  const fs::path bin = dir.has_filename() ? dir : dir.parent_path();
  std::error_code ec;
  const bool installed =
      bin.filename() == "bin" &&
      fs::is_regular_file(bin.parent_path() / "share" / "applications" /
                              (std::string(VX_APP_ID) + ".desktop"),
                          ec);
  return installed || !DirectoryWritable(programDir);
}

std::string SettingsPlace::FilePath() const {
  return userConfig ? FallbackSettingsFilePath() : SettingsFilePath(programDir);
}

SettingsPlace PlaceOfSettings(const std::string& programDir) {
  return {programDir, ProgramUsesUserFolders(programDir)};
}

void ReadSettingsFile(const std::string& programDir, std::string& saveDir, ProgramState& state) {
  ReadSettingsFile(PlaceOfSettings(programDir), saveDir, state);
}

void ReadSettingsFile(const SettingsPlace& place, std::string& saveDir, ProgramState& state) {
  std::vector<std::string> lines;
  const std::string path = place.FilePath();
  try {
    if (path.empty()) return;
    lines = ReadTextLines(path, kMaxSettingsFileBytes);
  } catch (const FileTooLargeError&) {
    // Not a file the program wrote: it is not read at all, and said so.
    throw FileTooLargeError("Файл настроек \"" + path + "\" больше " +
                            std::to_string(kMaxSettingsFileBytes / (1024 * 1024)) +
                            " МБ и не прочитан: приняты настройки по умолчанию");
  } catch (const std::exception&) {
    return;  // no settings yet, or unreadable: the defaults stay
  }
  std::string value;
  for (const std::string& line : lines) {
    if (ValueOf(line, kSaveDirKey, value)) saveDir = value;
    if (ValueOf(line, kSourceFileKey, value)) state.SourceFiles.push_back(value);
    if (ValueOf(line, kStartupDirKey, value)) state.StartupDir = value;
    if (ValueOf(line, kPreviewWindowKey, value)) ReadWindowPlace(value, state.PreviewWindowPlace);
    if (ValueOf(line, kUpperLimitKey, value)) ReadLimit(value, state.UpperLimit);
    if (ValueOf(line, kLowerLimitKey, value)) ReadLimit(value, state.LowerLimit);
    int delay = 0;
    if (ValueOf(line, kAlarmDelayKey, value) && TryStrToInt(value, delay) && delay >= 0)
      state.AlarmDelay = delay;
    if (ValueOf(line, kTotalDelayKey, value) && TryStrToInt(value, delay) && delay >= 0)
      state.AlarmTotalDelay = delay;
    if (ValueOf(line, kStatisticsSheetKey, value) && (value == "true" || value == "false"))
      state.StatisticsSheet = value == "true";
    if (ValueOf(line, kReportInfoKey, value) && (value == "true" || value == "false"))
      state.ReportInfo = value == "true";
    if (ValueOf(line, kOrganisationKey, value)) state.Organisation = value;
    if (ValueOf(line, kJournalKey, value) && (value == "true" || value == "false")) state.Journal = value == "true";
    if (ValueOf(line, kJournalTimesKey, value)) {
      try {
        state.JournalTimes = ReadJournalTimes(value);
      } catch (const JournalTimesError&) {
        // A hand-edited time that cannot be used keeps the default ones.
      }
    }
    if (ValueOf(line, kUpperDelayKey, value)) ReadMinutes(value, state.UpperAlarmDelay);
    if (ValueOf(line, kLowerDelayKey, value)) ReadMinutes(value, state.LowerAlarmDelay);
    if (ValueOf(line, kUpperTotalKey, value)) ReadMinutes(value, state.UpperTotalDelay);
    if (ValueOf(line, kLowerTotalKey, value)) ReadMinutes(value, state.LowerTotalDelay);
    if (ValueOf(line, kAlarmZoneKey, value)) ReadZone(value, state.AlarmZones);
    double energy = 0;
    if (ValueOf(line, kActivationEnergyKey, value) && TryStrToFloat(ReplaceAll(value, ".", ","), energy) &&
        energy >= kLowestMktActivationEnergy && energy <= kHighestMktActivationEnergy)
      state.MktActivationEnergy = energy;
    if (ValueOf(line, kSigningCertificateKey, value)) state.SigningCertificate = value;
    for (const std::string_view key : {kTableLayoutKey, kFileLayoutKey})
      if (ValueOf(line, key, value)) ReadLayoutLine(key, value, state);
  }
  // Zones that do not go together (a hand-edited file) are dropped
  // together, and then limits that form no band.
  if (!AlarmLimitsFault(state.CommonLimits()).empty()) state.AlarmZones.clear();
  if (!AlarmLimitsFault(state.CommonLimits()).empty()) {
    state.UpperLimit.reset();
    state.LowerLimit.reset();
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
  if (const auto& place = state.PreviewWindowPlace; !place.geometry.empty())
    line(kPreviewWindowKey, place.geometry);
  else if (place.width > 0)
    line(kPreviewWindowKey, std::to_string(place.x) + "," + std::to_string(place.y) + "," +
                                std::to_string(place.width) + "," + std::to_string(place.height));
  // Our own lines only where they differ from the defaults, which is all a
  // missing line means: a file of someone who uses none of it stays the
  // standard one.
  if (state.UpperLimit) line(kUpperLimitKey, LimitText(state.UpperLimit));
  if (state.LowerLimit) line(kLowerLimitKey, LimitText(state.LowerLimit));
  if (state.AlarmDelay != 0) line(kAlarmDelayKey, std::to_string(state.AlarmDelay));
  if (state.AlarmTotalDelay) line(kTotalDelayKey, std::to_string(*state.AlarmTotalDelay));
  if (state.StatisticsSheet) line(kStatisticsSheetKey, "true");
  if (state.ReportInfo) line(kReportInfoKey, "true");
  if (!state.Organisation.empty()) line(kOrganisationKey, OneLine(state.Organisation));
  if (state.Journal) line(kJournalKey, "true");
  if (state.JournalTimes != kDefaultJournalTimes) line(kJournalTimesKey, JournalTimesText(state.JournalTimes));
  if (state.UpperAlarmDelay) line(kUpperDelayKey, MinutesText(state.UpperAlarmDelay));
  if (state.LowerAlarmDelay) line(kLowerDelayKey, MinutesText(state.LowerAlarmDelay));
  if (state.UpperTotalDelay) line(kUpperTotalKey, MinutesText(state.UpperTotalDelay));
  if (state.LowerTotalDelay) line(kLowerTotalKey, MinutesText(state.LowerTotalDelay));
  for (const AlarmZone& zone : state.AlarmZones)
    line(kAlarmZoneKey, std::string(zone.above ? "выше" : "ниже") + ";" + FloatToStr(zone.threshold) + ";" +
                            MinutesText(zone.delayMinutes) + ";" + MinutesText(zone.totalMinutes) + ";" +
                            OneLine(zone.name));
  if (state.MktActivationEnergy != kDefaultMktActivationEnergy)
    line(kActivationEnergyKey, FloatToStr(state.MktActivationEnergy));
  if (!state.SigningCertificate.empty()) line(kSigningCertificateKey, OneLine(state.SigningCertificate));
  // The layouts of tables last: none for someone who reads logger files only.
  for (const std::string& layoutLine : LayoutLines(state)) text.append(layoutLine).append("\r\n");
  // A path with a character the code page lacks would come back changed:
  // then the whole file is written in UTF-8, which the reader tells apart.
  return Utf8ToCp1251(text).value_or(text);
}

std::string WriteSettingsFile(const std::string& programDir, const std::string& saveDir,
                              const ProgramState& state) {
  return WriteSettingsFile(PlaceOfSettings(programDir), saveDir, state);
}

std::string WriteSettingsFile(const SettingsPlace& place, const std::string& saveDir,
                              const ProgramState& state) {
  try {
    const std::string bytes = SettingsFileBytes(saveDir, state);
    const std::string path = place.FilePath();
    if (path.empty()) return {};
    if (place.userConfig) {
      std::error_code ec;
      fs::create_directories(fs::path(path).parent_path(), ec);
    }
    // Replaced only by a complete new file, so that a full disk or a crash
    // never leaves a cut-off settings file; a symbolic link (a settings
    // file kept with the user's other ones) stays a link.
    WriteUserFile(path, bytes, "Не удается записать файл настроек");
    return path;
  } catch (...) {
    // The program ends all the same; the settings of this run are not kept.
  }
  return {};
}

}  // namespace vx
