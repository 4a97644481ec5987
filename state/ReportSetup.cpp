/*
 * Turns a report setup into JSON text and back. On reading, ReadSetupFile fetches the bytes and
 * ParseSetup takes them apart through one helper for each part: rows, range, chart and journal
 * times. On writing, WriteSetupFile has SetupJson build the same parts with the matching object
 * builders, so a field added on one side needs its twin on the other. Both directions share the
 * marker and range name tables and the path helpers, which hold paths absolute in memory and
 * relative in the file where possible. Faults leave as SetupError, with the file's name added by
 * the outer functions.
 */
#include "state/ReportSetup.h"

#include "loggerfile/TableLayout.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "common/Convert.h"
#include "common/OutputFile.h"
#include "common/TextFile.h"
#include "loggerfile/TableLayout.h"
#include "loggerfile/SeriesName.h"
#include "state/SetupLimitsJson.h"
#include "state/SetupObjectReader.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The position in this list is the marker number used in memory, and the text is what the file
// holds. Reordering would change the markers of setups already saved, and renaming an entry would
// make them unreadable.
const char* const kMarkerNames[kMarkerKinds] = {"none",   "square",    "diamond",  "triangle",
                                                "circle", "star",      "short-bar", "long-bar",
                                                "x",      "plus"};

using namespace setupjson;

// The range kinds as the file names them.
struct KindName {
  RangeKind kind;
  const char* name;
};
// ReadRange and RangeObject both search this table. A kind without an entry here could not be
// read, and would be written without its "kind" field.
constexpr KindName kRangeKinds[] = {{RangeKind::Fixed, "fixed"},
                                    {RangeKind::LastDays, "last-days"},
                                    {RangeKind::LastMonth, "last-month"},
                                    {RangeKind::ThisMonth, "this-month"},
                                    {RangeKind::WholeLoaded, "loaded"}};

// Works on the text alone and never touches the disk, so the file need not exist. With the folder
// "/home/u", "data/../a.csv" becomes "/home/u/a.csv". With an empty folder a relative path stays
// relative and is only normalized.
std::string ResolvePath(const std::string& path, const std::string& setupDir) {
  const fs::path p(path);
  if (p.is_absolute() || setupDir.empty()) return p.lexically_normal().string();
  return (fs::path(setupDir) / p).lexically_normal().string();
}

// A path below the setup's folder is written relative to it, so that a setup
// moved with its files (another drive, another computer) still finds them.
std::string WrittenPath(const std::string& path, const std::string& setupDir) {
  // Without a folder there is nothing to be relative to. Each early return hands back the path as
  // it was given, not the normalized form used for the comparison.
  if (setupDir.empty()) return path;
  const fs::path file = fs::path(path).lexically_normal();
  const fs::path dir = fs::path(setupDir).lexically_normal();
  if (!file.is_absolute() || !dir.is_absolute()) return path;
  const fs::path relative = file.lexically_relative(dir);
  // From "/a/c", the file "/a/b/f" would be "../b/f": it is outside the folder, so its full path
  // is kept. An empty result means that no relative path exists, as between two Windows drives.
  if (relative.empty() || *relative.begin() == "..") return path;
  return relative.string();
}

// A folder without its trailing "/", so that one folder has one text.
std::string FolderPath(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Reads one entry of "files". The number counts from 1 and goes into the field path of error
// texts, so the second row's faults are reported under files[2]. The path is settled first, since
// the default name is made from it.
ProgramState::RowSetup ReadRow(const QJsonValue& value, int number, const std::string& setupDir) {
  const std::string path = "files[" + std::to_string(number) + "]";
  if (!value.isObject()) throw SetupError("поле " + path + ": ожидается объект в фигурных скобках");
  const QJsonObject object = value.toObject();
  ObjectReader reader(object, path);
  ProgramState::RowSetup row;
  row.path = reader.Text("path");
  if (row.path.empty()) reader.Fail("path", "не задан путь к файлу данных");
  row.path = ResolvePath(row.path, setupDir);
  row.include = reader.Bool("include", true);
  row.name = reader.Text("name", SeriesNameFromPath(row.path));
  // Without the field the colour stays unset rather than black, and RowObject then leaves it out
  // again.
  if (reader.Has("color")) row.color = reader.Color("color", 0);
  if (reader.Has("marker")) {
    const std::string name = reader.Text("marker");
    const std::optional<int> marker = MarkerFromName(name);
    if (!marker) {
      std::string known;
      for (const char* n : kMarkerNames) known += (known.empty() ? "" : ", ") + std::string(n);
      // The marker is dereferenced right after this block, so the code relies on Fail not
      // returning. The same holds for the other checks in these readers.
      reader.Fail("marker", Quoted(name) + " не является маркером (допустимо: " + known + ")");
    }
    row.marker = *marker;
  }
  row.markerColor = reader.Color("markerColor", 0);
  row.markerFill = reader.Color("markerFill", 0xFFFFFF);
  if (reader.Has("markerSize")) row.markerSize = reader.Integer("markerSize", 2, 72, "размер маркера");
  if (reader.Has("limits")) {
    const QJsonObject limits = SubObject(reader, "limits");
    ObjectReader limitsReader(limits, reader.Field("limits"));
    row.limits = ReadLimits(limitsReader);
    // The nested object has a reader of its own, so it needs its own check for unknown fields
    // besides the one at the end of the row.
    limitsReader.CheckNoOtherKeys();
  }
  if (reader.Has("layout")) {
    const std::string text = reader.Text("layout");
    if (text.empty()) reader.Fail("layout", "не задана разметка таблицы");
    try {
      // The layout is parsed and written out again, so what is kept is the program's own wording
      // of it and not the text as typed.
      row.layout = TableLayoutText(ParseTableLayout(text));
    } catch (const TableLayoutError& e) {
      reader.Fail("layout", e.what());
    }
  }
  reader.CheckNoOtherKeys();
  return row;
}

// A setup without "range" gets the default RangeChoice. The fields that belong to one kind, "days"
// or "from" and "to", are read for that kind alone.
RangeChoice ReadRange(ObjectReader& top) {
  RangeChoice range;
  if (!top.Has("range")) return range;
  const QJsonObject object = SubObject(top, "range");
  ObjectReader reader(object, "range");
  const std::string kind = reader.Text("kind");
  bool known = false;
  for (const KindName& k : kRangeKinds)
    if (kind == k.name) {
      range.kind = k.kind;
      known = true;
    }
  if (!known)
    reader.Fail("kind", Quoted(kind) +
                            " не является видом диапазона (допустимо: fixed, last-days, "
                            "last-month, this-month, loaded)");
  if (range.kind == RangeKind::LastDays)
    range.days = reader.Integer("days", 1, kMaxRangeDays, "число дней");
  if (range.kind == RangeKind::Fixed) {
    // Both bounds go through the same check; the first letter of the key picks the member that
    // receives the value.
    for (const char* key : {"from", "to"}) {
      const std::string text = reader.Text(key);
      TDateTime value = 0;
      if (!TryReadBoundText(text, value))
        reader.Fail(key, Quoted(text) + " не является датой и временем (ожидается "
                                        "\"дд.мм.гггг чч:мм\", например \"05.03.2014 09:00\")");
      (key[0] == 'f' ? range.from : range.to) = value;
    }
    // Equal bounds pass; only a reversed pair is refused.
    if (range.from > range.to) reader.Fail("to", "конец диапазона раньше его начала");
  }
  reader.CheckNoOtherKeys();
  return range;
}

// Fills the chart part of the setup in place. Optional fields that are absent keep the defaults of
// ReportSetup. The common alarm limits lie directly among the chart fields, unlike a row's, which
// have an object of their own; ChartObject writes them the same way.
void ReadChart(ObjectReader& top, ReportSetup& setup) {
  const QJsonObject object = SubObject(top, "chart");
  ObjectReader reader(object, "chart");
  setup.title = reader.Text("title");
  // Typed by hand over several lines, it is the one line the settings dialog
  // would make of it.
  setup.organisation = OrganisationName(reader.Text("organisation"));
  const bool hasMin = reader.Has("tempMin"), hasMax = reader.Has("tempMax");
  // The fault is reported on the bound that is absent, since that is the one to be added.
  if (hasMin != hasMax) reader.Fail(hasMin ? "tempMax" : "tempMin", "границы оси Температура задаются обе или ни одной");
  if (hasMin) {
    const std::string expected = "число градусов, например -10 или 25.5";
    setup.tempAxisMin = reader.Number("tempMin", expected);
    setup.tempAxisMax = reader.Number("tempMax", expected);
    // AxisAuto stands for an automatic axis, so a typed bound must stay below it in size or it
    // could be taken for that mark.
    if (std::fabs(setup.tempAxisMin) >= AxisAuto) reader.Fail("tempMin", "значение вне оси");
    if (std::fabs(setup.tempAxisMax) >= AxisAuto) reader.Fail("tempMax", "значение вне оси");
    // Equal bounds are refused as well, as they would leave an axis without length.
    if (!(setup.tempAxisMin < setup.tempAxisMax))
      reader.Fail("tempMax", "Значение оси задано не верно: максимум не больше минимума");
  }
  // Zero means an automatic step and is below the accepted range, so a setup asks for the
  // automatic step by leaving the field out.
  if (reader.Has("tempStep"))
    setup.tempAxisStep = reader.Integer("tempStep", 1, std::numeric_limits<std::int32_t>::max(),
                                        "цена деления");
  if (reader.Has("timeStep")) {
    const std::string text = reader.Text("timeStep");
    const char unit = text.empty() ? '\0' : text.back();
    int count = 0;
    // The text is split into a count and a one-letter unit: "12h" gives "12" and 'h'. For "auto"
    // this gives "aut", which is not a number, so the word is compared separately below.
    const std::string digits = text.empty() ? "" : text.substr(0, text.size() - 1);
    // Allowing at most two characters, all of them digits, keeps signs and blanks out and means
    // that stoi can neither throw nor overflow. "05h" passes as 5, while "005h" is refused.
    const bool digitsOnly = !digits.empty() && digits.size() <= 2 &&
                            digits.find_first_not_of("0123456789") == std::string::npos;
    if (digitsOnly) count = std::stoi(digits);
    if (text == "auto") {
      setup.timeAxisMode = 0;
    } else if (digitsOnly && unit == 'h' && count >= 1 && count <= 23) {
      setup.timeAxisMode = 1;
      setup.timeStepCount = count;
    } else if (digitsOnly && unit == 'd' && count >= 1 && count <= 31) {
      setup.timeAxisMode = 2;
      setup.timeStepCount = count;
    } else {
      reader.Fail("timeStep", Quoted(text) + " не подходит: ожидается auto, от 1h до 23h или от 1d до 31d");
    }
  }
  setup.verticalGridlines = reader.Bool("verticalGridlines", false);
  setup.limits = ReadLimits(reader);
  if (reader.Has("mktActivationEnergy")) {
    const std::string expected = "энергия активации в кДж/моль, от " + FloatToStr(kLowestMktActivationEnergy) +
                                 " до " + FloatToStr(kHighestMktActivationEnergy);
    setup.mktActivationEnergy = reader.Number("mktActivationEnergy", expected);
    // Both ends of the interval are accepted.
    if (setup.mktActivationEnergy < kLowestMktActivationEnergy || setup.mktActivationEnergy > kHighestMktActivationEnergy)
      reader.Fail("mktActivationEnergy", FloatToStr(setup.mktActivationEnergy) + " не подходит: ожидается " + expected);
  }
  reader.CheckNoOtherKeys();
}

// "journalTimes": ["08:00", "20:00"], each "hh:mm", one to four, none twice.
std::vector<JournalTime> ReadJournalTimesField(ObjectReader& top) {
  const QJsonValue value = top.Value("journalTimes");
  const std::string expected = "ожидается список времен \"чч:мм\", например [\"08:00\", \"20:00\"]";
  if (!value.isArray()) top.Fail("journalTimes", expected);
  std::vector<JournalTime> times;
  for (const QJsonValue& item : value.toArray()) {
    // An item that is no string takes the same path as an unreadable time; the error text then
    // leaves out the quoted value.
    const std::optional<JournalTime> time = item.isString() ? ReadJournalTime(S(item.toString())) : std::nullopt;
    if (!time) top.Fail("journalTimes", (item.isString() ? Quoted(S(item.toString())) + " не является временем: " : "") + expected);
    times.push_back(*time);
  }
  // The list is checked as a whole only after each time has been read by itself.
  if (const std::string fault = JournalTimesFault(times); !fault.empty()) top.Fail("journalTimes", fault);
  // Sorted, so that the order typed does not matter: "20:00", "08:00" is kept as 08:00, 20:00 and
  // compares equal to the same times typed the other way round.
  std::sort(times.begin(), times.end());
  return times;
}

// Line and column of a byte offset, for a hand-edited file that is no JSON.
std::string PlaceInText(const QByteArray& bytes, int offset) {
  int line = 1, column = 1;
  for (int i = 0; i < offset && i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++line;
      // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the column
      // counts characters; a Cyrillic letter takes two bytes but one column.
      column = 1;
    } else if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
  return "строка " + std::to_string(line) + ", столбец " + std::to_string(column);
}

// The counterpart of ReadRow. Marker, marker colours and size are written even at their default
// values, while colour, limits and layout appear only when the row has them.
QJsonObject RowObject(const ProgramState::RowSetup& row, const std::string& setupDir) {
  QJsonObject o;
  o["path"] = Q(WrittenPath(row.path, setupDir));
  o["include"] = row.include;
  o["name"] = Q(row.name);
  if (row.color) o["color"] = Q(ColorHex(*row.color));
  o["marker"] = Q(MarkerName(row.marker));
  o["markerColor"] = Q(ColorHex(row.markerColor));
  o["markerFill"] = Q(ColorHex(row.markerFill));
  o["markerSize"] = row.markerSize;
  if (row.limits) {
    QJsonObject limits;
    WriteLimits(*row.limits, limits);
    o["limits"] = limits;
  }
  // A table's layout; a setup of logger files only is written as it always was.
  if (!row.layout.empty()) o["layout"] = Q(row.layout);
  return o;
}

// Days or bounds left in the choice from another kind are not written, so they do not survive
// saving and reading back.
QJsonObject RangeObject(const RangeChoice& range) {
  QJsonObject o;
  for (const KindName& k : kRangeKinds)
    if (k.kind == range.kind) o["kind"] = QLatin1String(k.name);
  if (range.kind == RangeKind::LastDays) o["days"] = range.days;
  if (range.kind == RangeKind::Fixed) {
    o["from"] = Q(BoundText(range.from));
    o["to"] = Q(BoundText(range.to));
  }
  return o;
}

QJsonObject ChartObject(const ReportSetup& setup) {
  QJsonObject o;
  o["title"] = Q(setup.title);
  if (!setup.organisation.empty()) o["organisation"] = Q(setup.organisation);
  // The bounds are written as a pair, because ReadChart refuses one without the other.
  if (setup.tempAxisMin != AxisAuto || setup.tempAxisMax != AxisAuto) {
    o["tempMin"] = setup.tempAxisMin;
    o["tempMax"] = setup.tempAxisMax;
  }
  if (setup.tempAxisStep != 0) o["tempStep"] = setup.tempAxisStep;
  const std::string count = std::to_string(setup.timeStepCount);
  // Any mode other than 1 or 2 is written as "auto", and the step count is then dropped.
  o["timeStep"] = setup.timeAxisMode == 1   ? Q(count + "h")
                  : setup.timeAxisMode == 2 ? Q(count + "d")
                                            : QStringLiteral("auto");
  o["verticalGridlines"] = setup.verticalGridlines;
  WriteLimits(setup.limits, o);
  if (setup.mktActivationEnergy != kDefaultMktActivationEnergy) o["mktActivationEnergy"] = setup.mktActivationEnergy;
  return o;
}

}  // namespace

// The format number is checked before any other field, so a setup of another format is refused for
// its format and not for some field that differs. The first fault ends the reading, and no partly
// filled setup is returned.
ReportSetup ParseSetup(const std::string& text, const std::string& setupDir) {
  QByteArray bytes = QByteArray::fromStdString(text);
  // A setup saved again by a Windows editor starts with a byte order mark.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
  // The offset refers to the bytes after the mark was cut off, and the same shortened bytes are
  // passed on, so line and column agree with what an editor shows.
  if (error.error != QJsonParseError::NoError)
    throw SetupError("файл не является файлом JSON (ошибка: " + PlaceInText(bytes, error.offset) +
                     ")");
  if (!document.isObject())
    throw SetupError("файл не является настройкой Vexplot: ожидается объект в фигурных скобках");
  const QJsonObject object = document.object();
  ObjectReader top(object, "");
  if (!top.Has("format"))
    throw SetupError("файл не является настройкой Vexplot: нет поля format");
  const QJsonValue format = top.Value("format");
  if (!format.isDouble()) top.Fail("format", "ожидается номер формата числом");
  // Compared as a floating-point number, so 1.5 is refused instead of being cut down to 1.
  if (format.toDouble() != kSetupFormat)
    top.Fail("format", "формат " + FloatToStr(format.toDouble()) +
                           " не поддерживается (эта версия программы читает формат " +
                           std::to_string(kSetupFormat) + ")");

  ReportSetup setup;
  if (top.Has("files")) {
    const QJsonValue files = top.Value("files");
    if (!files.isArray()) top.Fail("files", "ожидается список в квадратных скобках");
    const QJsonArray list = files.toArray();
    // The count is checked before any row is read, so an overlong list is reported as such and not
    // by a fault in one of its rows.
    if (list.size() > kMaxFileRows)
      top.Fail("files", "файлов " + std::to_string(list.size()) + ", в отчет входит не более " +
                            std::to_string(kMaxFileRows));
    for (int i = 0; i < list.size(); ++i) setup.rows.push_back(ReadRow(list[i], i + 1, setupDir));
  }
  setup.range = ReadRange(top);
  ReadChart(top, setup);
  setup.statisticsSheet = top.Bool("statisticsSheet", false);
  setup.reportInfo = top.Bool("reportInfo", false);
  setup.pdf = top.Bool("pdf", false);
  if (top.Has("explanations")) {
    const QJsonValue explanations = top.Value("explanations");
    if (!explanations.isArray()) top.Fail("explanations", "ожидается список в квадратных скобках");
    const QJsonArray list = explanations.toArray();
    for (qsizetype i = 0; i < list.size(); ++i)
      setup.explanations.push_back(ReadExplanation(list[i], static_cast<int>(i) + 1));
  }
  setup.journal = top.Bool("journal", false);
  // An absent field keeps the default times that ReportSetup starts with; SetupJson relies on this
  // when it leaves them out.
  if (top.Has("journalTimes")) setup.journalTimes = ReadJournalTimesField(top);
  if (top.Has("saveDir")) {
    const std::string dir = top.Text("saveDir");
    if (dir.empty()) top.Fail("saveDir", "не задана папка");
    // The slash is removed after resolving, because normalizing can leave one: "." in the folder
    // "/home/u" becomes "/home/u/" and then "/home/u".
    setup.saveDir = FolderPath(ResolvePath(dir, setupDir));
  }
  top.CheckNoOtherKeys();
  return setup;
}

// Reading and parsing are guarded separately, so that a file that cannot be opened and a file with
// wrong contents get different texts.
ReportSetup ReadSetupFile(const std::string& path) {
  const std::string prefix = "Неверный файл настройки - " + path + ": ";
  std::string bytes;
  try {
    // A pipe or a device would hold the program on opening or never end:
    // only a regular file is read.
    bytes = ReadFileBytes(path, kMaxSetupFileSize);
  } catch (const FileTooLargeError&) {
    throw SetupError(prefix + "файл слишком велик для настройки");
  } catch (const FileError& e) {
    // A FileError that carries no system error number is reported as a path that is no regular
    // file.
    throw SetupError("Не удается открыть файл настройки - " + path + ": " +
                     (e.Error() ? SystemErrorText(e.Error()) : std::string("указанный путь не является обычным файлом")));
  }
  try {
    // Relative paths of the setup are taken from its folder, wherever the
    // program was started.
    std::error_code ec;
    // Started in "/work" with "monthly/a.vxsetup", the setup's folder is "/work/monthly". If the
    // absolute path cannot be found, the path is used as given.
    const fs::path absolute = fs::absolute(path, ec);
    return ParseSetup(bytes, (ec ? fs::path(path) : absolute).lexically_normal().parent_path().string());
  } catch (const SetupError& e) {
    // ParseSetup's texts name only the field, so the file is added here, once.
    throw SetupError(prefix + e.what());
  }
}

// Builds the text without touching the disk. QJsonObject keeps its keys sorted, so the order of
// the assignments here does not show in the file.
std::string SetupJson(const ReportSetup& setup, const std::string& setupDir) {
  QJsonObject o;
  o["format"] = kSetupFormat;
  QJsonArray files;
  for (const ProgramState::RowSetup& row : setup.rows) files.append(RowObject(row, setupDir));
  o["files"] = files;
  o["range"] = RangeObject(setup.range);
  o["chart"] = ChartObject(setup);
  o["statisticsSheet"] = setup.statisticsSheet;
  o["reportInfo"] = setup.reportInfo;
  o["pdf"] = setup.pdf;
  // Only where used: a setup without the journal reads as before in an
  // earlier version, which refuses a field it does not know.
  if (setup.journal) o["journal"] = true;
  // Changed times are kept even while the journal is switched off, so switching it on again brings
  // them back.
  if (setup.journalTimes != kDefaultJournalTimes) {
    QJsonArray times;
    for (JournalTime time : setup.journalTimes) times.append(Q(JournalTimeText(time)));
    o["journalTimes"] = times;
  }
  // A save directory equal to the setup's own folder is written as ".", which ParseSetup turns
  // back into that folder, wherever the setup has been moved.
  if (setup.saveDir) o["saveDir"] = Q(WrittenPath(FolderPath(*setup.saveDir), setupDir));
  if (!setup.explanations.empty()) {
    QJsonArray explanations;
    for (const ExcursionExplanation& e : setup.explanations) explanations.append(ExplanationObject(e));
    o["explanations"] = explanations;
  }
  return QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
}

// The paths are checked and the whole text is built before the target is touched, so a refused
// setup leaves a previous file as it was.
void WriteSetupFile(const std::string& path, const ReportSetup& setup) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(fs::path(path), ec);
  const std::string dir = (ec ? fs::path(path) : absolute).parent_path().lexically_normal().string();
  // A file name on Linux may be any bytes, but JSON strings hold Unicode: a path that is not valid
  // UTF-8 would come back changed and no longer find its file. For the message it is converted as
  // Windows-1251 so that it can be shown.
  for (const ProgramState::RowSetup& row : setup.rows)
    if (!IsValidUtf8(row.path))
      throw SetupError("Настройка не сохранена - " + path + ": путь " + Cp1251ToUtf8(row.path) +
                       " нельзя записать в настройку без искажения");
  const std::string text = SetupJson(setup, dir);
  // Where the user points: a file is replaced only by a complete one, a
  // symbolic link's target replaced, a pipe or a device written into.
  try {
    WriteUserFile(path, text, "Не удается записать файл настройки");
  } catch (const FileError& e) {
    throw SetupError(e.what());
  }
}

bool IsSetupFileName(const std::string& path) {
  const std::string ext = kSetupExtension;
  // Without this check the subtraction below would wrap around for a name shorter than the
  // extension.
  if (path.size() < ext.size()) return false;
  std::string tail = path.substr(path.size() - ext.size());
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // the bytes of non-ASCII names can be.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ext;
}

std::string ColorHex(TColor color) {
  static const char kHex[] = "0123456789ABCDEF";
  // A TColor holds red in its lowest byte, so red comes out first: 0x0000FF gives "#FF0000". Bits
  // above the lowest 24 are ignored.
  const unsigned parts[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  std::string text = "#";
  for (unsigned part : parts) {
    text += kHex[part >> 4];
    text += kHex[part & 0xF];
  }
  return text;
}

// Takes exactly "#" and six hex digits of either case; short forms such as "#FFF" give no colour.
std::optional<TColor> ColorFromHex(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  TColor rgb = 0;
  for (size_t i = 1; i < 7; ++i) {
    const char c = text[i];
    int digit = 0;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return std::nullopt;
    rgb = (rgb << 4) | static_cast<TColor>(digit);
  }
  // The digits were gathered with red on top, so red and blue change places and green stays:
  // "#FF8000" is gathered as 0xFF8000 and returned as 0x0080FF.
  return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// A number outside the table is written as "none" instead of reading past its end.
std::string MarkerName(int marker) {
  return marker >= 0 && marker < kMarkerKinds ? kMarkerNames[marker] : kMarkerNames[0];
}

// Only the given name is lowered, so the table's entries must stay in lower case. "Short-Bar"
// gives 6; an unknown name gives no value, and the caller words the fault.
std::optional<int> MarkerFromName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (int i = 0; i < kMarkerKinds; ++i)
    if (lower == kMarkerNames[i]) return i;
  return std::nullopt;
}

}  // namespace vx
