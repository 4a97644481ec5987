/*
 * Takes a report setup through its whole round: built in memory, written as JSON text or as a
 * file, read back, opened into a ProgramState and gathered from that state again. The equality of
 * whole setups carries most of the weight, so a field lost on the way shows as a mismatch, while
 * the JSON is also looked at directly for what equality cannot show. Refusals are checked by the
 * text of the SetupError thrown. FullSetup feeds the writing tests and the opening test; tests
 * that touch the disk work in a TempDir of their own and share no state.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <ostream>
#include <string>
#include <vector>

#include "bench/LoggerFileMaker.h"
#include "state/ReportSetup.h"
#include "state/SetupState.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"

namespace vx {

// Failures show the setup as its file would hold it.
void PrintTo(const ReportSetup& setup, std::ostream* os) { *os << SetupJson(setup, "/"); }

namespace {

using test::TempDir;

// A date counted in days, with the time as its fraction: 41703 is midnight at the start of
// 05.03.2014, and adding 1 gives the same time on the next day.
const double k05Mar2014 = 41703;

// Sets the two fields a row cannot do without here; the others keep the defaults of RowSetup, so a
// test that compares a look must set it itself.
ProgramState::RowSetup Row(const std::string& path, const std::string& name) {
  ProgramState::RowSetup row;
  row.path = path;
  row.name = name;
  return row;
}

// A setup with every field away from its default.
ReportSetup FullSetup(const std::string& dir) {
  // The three rows differ on purpose: one below dir, one outside it with limits of its own, and a
  // table with a layout. A field added to ReportSetup needs a value here too, or the round trip
  // would pass without proving that it is written.
  ReportSetup setup;
  ProgramState::RowSetup a = Row(dir + "/Склад/Камера 1.txt", "Камера 1, полка \"А\"");
  // The low byte is red, so 0x123456 stands in the file as #563412, and the marker's 0x0000FF is
  // pure red.
  a.color = 0x123456;
  a.marker = 4;
  a.markerColor = 0x0000FF;
  a.markerFill = 0x00FF00;
  // 72 here and 2 in the next row are the two ends of the sizes the parser takes; 73 and 1 are
  // among the refused cases below.
  a.markerSize = 72;
  ProgramState::RowSetup b = Row("/elsewhere/b.txt", "b");
  b.include = false;
  // The last of the ten markers, which are numbered from 0.
  b.marker = 9;
  b.markerSize = 2;
  // A row of its own limits beside one judged by the common ones.
  b.limits = AlarmLimits{-15, std::nullopt, 10, 90};
  // Set by name after the braces, which fill the leading fields by position. The limits of a row
  // are optional, and the arrow works here because the line above has just given them a value.
  b.limits->lowerTotalMinutes = 30;
  b.limits->zones = {{"Оттайка", true, -5, std::nullopt, 45}};
  // A table of another logger, with the layout it is read with.
  ProgramState::RowSetup c = Row(dir + "/van.csv", "van");
  // The text has to be a layout the parser knows, since reading the setup back checks it:
  // "dates=someday" is refused as a fault of the field.
  c.layout = "delimiter=comma,skip=0,time=1,dates=yyyy-mm-dd,decimal=point,temp=2,unit=C,humidity=3";
  setup.rows = {a, b, c};
  setup.range.kind = RangeKind::Fixed;
  // The bounds are read from text, as they stand in the file. EXPECT is used since the fatal
  // ASSERT forms cannot stand in a function that returns a value. The start must not come after
  // the end, or the setup would be refused when read.
  EXPECT_TRUE(TryReadBoundText("05.03.2014 09:00", setup.range.from));
  EXPECT_TRUE(TryReadBoundText("12.03.2014 17:30", setup.range.to));
  setup.title = "Склад №1";
  setup.verticalGridlines = true;
  // Mode 1 counts hours and mode 2 days, so this pair is the step "6h" in the file.
  setup.timeAxisMode = 1;
  setup.timeStepCount = 6;
  setup.tempAxisStep = 5;
  // Both ends are set because the parser refuses an axis with one end given and the other left
  // out.
  setup.tempAxisMin = -5.5;
  setup.tempAxisMax = 30;
  // The upper limit comes first, then the lower, which must lie below it: 2.25 under 8.
  setup.limits = {8, 2.25, 30, 240};
  setup.limits.upperDelayMinutes = 60;
  setup.limits.lowerDelayMinutes = 15;
  setup.limits.upperTotalMinutes = 600;
  // The thresholds 30 and 25.5 keep clear of the upper limit 8: a zone above the very threshold of
  // that limit is refused.
  setup.limits.zones = {{"Действие", true, 30, 60, 120}, {"> 25 °С", true, 25.5, std::nullopt, 600}};
  setup.mktActivationEnergy = 90.5;
  // Tied to the first zone above by its name, direction and threshold 30. The start is filled in
  // on the next line, from text.
  ExcursionExplanation explained{"10002", "Действие", true, 30, 0, "Разморозка", "", "Иванов"};
  EXPECT_TRUE(TryReadBoundText("06.03.2014 10:20", explained.start));
  setup.explanations = {explained};
  setup.organisation = "ООО «Холод»";
  setup.statisticsSheet = true;
  setup.reportInfo = true;
  setup.pdf = true;
  setup.journal = true;
  // Minutes from midnight: 540, 810 and 1260, written to the file as 09:00, 13:30 and 21:00. The
  // journal takes at most four times, and no time twice.
  setup.journalTimes = {9 * 60, 13 * 60 + 30, 21 * 60};
  setup.saveDir = "/srv/reports";
  return setup;
}

// The reader and the writer are checked against each other here; a mistake made alike in both
// would pass, which is why the next test looks at the JSON itself.
TEST(ReportSetupFile, WrittenAndReadBackUnchanged) {
  TempDir dir;
  const ReportSetup setup = FullSetup(dir.path());
  const std::string path = dir.file("Склад.vxsetup");
  WriteSetupFile(path, setup);
  EXPECT_EQ(ReadSetupFile(path), setup);

  // Each kind of range, and a setup of nothing but defaults.
  for (RangeKind kind : {RangeKind::LastDays, RangeKind::LastMonth, RangeKind::ThisMonth,
                         RangeKind::WholeLoaded}) {
    ReportSetup relative = setup;
    // Clears the two bounds that FullSetup gave the fixed range, so the setup compared holds no
    // bounds that its kind has no use for.
    relative.range = {};
    relative.range.kind = kind;
    relative.range.days = kind == RangeKind::LastDays ? 31 : 7;
    WriteSetupFile(path, relative);
    EXPECT_EQ(ReadSetupFile(path), relative);
  }
  // Written over the longer setup at the same path: if the end of the old text stayed behind, the
  // file would no longer read as JSON.
  WriteSetupFile(path, ReportSetup{});
  EXPECT_EQ(ReadSetupFile(path), ReportSetup{});
}

TEST(ReportSetupFile, PathsBelowItsFolderAreRelative) {
  TempDir dir;
  const ReportSetup setup = FullSetup(dir.path());
  // Read with Qt's own parser and not with ParseSetup, so the names and texts of the fields are
  // checked as they stand in the file. A field that is absent reads as an empty text or 0 and
  // fails the comparison instead of stopping the test.
  const QJsonObject json =
      QJsonDocument::fromJson(QByteArray::fromStdString(SetupJson(setup, dir.path()))).object();
  EXPECT_EQ(json["format"].toInt(), 1);
  const auto files = json["files"].toArray();
  EXPECT_EQ(files[0].toObject()["path"].toString().toStdString(), "Склад/Камера 1.txt");
  EXPECT_EQ(files[1].toObject()["path"].toString().toStdString(), "/elsewhere/b.txt");
  // The bytes of 0x123456 turned round: red 56, green 34, blue 12.
  EXPECT_EQ(files[0].toObject()["color"].toString().toStdString(), "#563412");
  EXPECT_EQ(files[0].toObject()["marker"].toString().toStdString(), "circle");
  EXPECT_EQ(json["range"].toObject()["from"].toString().toStdString(), "05.03.2014 09:00");
  EXPECT_EQ(json["chart"].toObject()["timeStep"].toString().toStdString(), "6h");
  EXPECT_TRUE(json["journal"].toBool());
  // The extra parentheses keep the preprocessor from taking the commas inside the braces for the
  // macro's own.
  EXPECT_EQ(json["journalTimes"].toArray(), (QJsonArray{"09:00", "13:30", "21:00"}));
  // Without the journal the setup has neither field, as before it: an earlier
  // version opens it.
  const QJsonObject plain =
      QJsonDocument::fromJson(QByteArray::fromStdString(SetupJson(ReportSetup{}, dir.path()))).object();
  // Asks whether the field is there at all; toBool would give false both for an absent field and
  // for one written as false.
  EXPECT_FALSE(plain.contains("journal"));
  EXPECT_FALSE(plain.contains("journalTimes"));

  // The same text read from another folder finds the files there.
  const ReportSetup moved = ParseSetup(SetupJson(setup, dir.path()), "/mnt/копия");
  // The second argument of ParseSetup is the folder that relative paths are joined to, so a setup
  // moved together with its files still finds them. The absolute path of the second row is left as
  // it was.
  EXPECT_EQ(moved.rows[0].path, "/mnt/копия/Склад/Камера 1.txt");
  EXPECT_EQ(moved.rows[1].path, "/elsewhere/b.txt");
  // A folder beside the setup's, and one that only starts like it, stay absolute.
  ReportSetup beside;
  // With the folder /tmp/ab this path is /tmp/abx/a.txt. Comparing the beginnings of the texts
  // without the "/" would take it for a file below the folder, and it would come back as
  // /other/x/a.txt.
  beside.rows = {Row(dir.path() + "x/a.txt", "a")};
  EXPECT_EQ(ParseSetup(SetupJson(beside, dir.path()), "/other").rows[0].path, dir.path() + "x/a.txt");
}

TEST(ReportSetupFile, HandWrittenSetupTakesDefaults) {
  // The text begins with the UTF-8 byte order mark that some editors put there, and writes "Star"
  // with a capital; neither may stop the reading. The organisation has a space before it, a line
  // break inside and a tab after it.
  const ReportSetup setup = ParseSetup(
      "\xEF\xBB\xBF{\"format\": 1, \"files\": [{\"path\": \"data/a.txt\"}, {\"path\": \"b.txt\", "
      "\"marker\": \"Star\"}], \"range\": {\"kind\": \"last-days\", \"days\": 3}, "
      "\"chart\": {\"organisation\": \" ООО\\n«Холод»\\t\"}}",
      "/home/u");
  // Fatal, since the lines below index the rows and would read past the end of a shorter list.
  ASSERT_EQ(setup.rows.size(), 2u);
  EXPECT_EQ(setup.rows[0].path, "/home/u/data/a.txt");
  // No name was given, so it is taken from the file's name without its folder and extension.
  EXPECT_EQ(setup.rows[0].name, "a");
  EXPECT_TRUE(setup.rows[0].include);
  // No colour: the row keeps the palette's colour of the row it gets; the
  // markers are the marker dialog's defaults.
  EXPECT_FALSE(setup.rows[0].color);
  EXPECT_EQ(setup.rows[1].marker, 5);
  EXPECT_EQ(setup.rows[1].markerFill, 0xFFFFFFu);
  EXPECT_EQ(setup.rows[1].markerSize, 5);
  EXPECT_EQ(setup.range.kind, RangeKind::LastDays);
  EXPECT_EQ(setup.range.days, 3);
  // A setup without axis bounds gets the mark for an automatic axis and not 0, which is a
  // temperature in its own right.
  EXPECT_EQ(setup.tempAxisMin, AxisAuto);
  EXPECT_FALSE(setup.saveDir);
  EXPECT_FALSE(setup.reportInfo);
  // An organisation written over lines is the one line the settings dialog keeps.
  EXPECT_EQ(setup.organisation, "ООО «Холод»");
}

// One refused setup: the text given to ParseSetup and what its message must begin with. The rest
// of the message, often a hint, may change without touching the table.
struct BadSetup {
  const char* json;
  const char* fault;  // the start of the message
};

// The message must name the place as the user would count it: list entries are numbered from one,
// so a wrong colour in the second file is files[2].color. Where two fields disagree the later one
// is named: tempMin 5 without its pair is reported at chart.tempMax. Fractions are shown with a
// comma, 5.5 as 5,5.
TEST(ReportSetupFile, WrongSetupsRefusedNamingTheFirstWrongField) {
  // One valid entry, repeated below to make a list that is too long.
  const std::string file = R"({"path": "a.txt"})";
  const BadSetup cases[] = {
      {"", "файл не является файлом JSON (ошибка: строка 1"},
      {"{\"format\": 1,\n  \"files\": [}", "файл не является файлом JSON (ошибка: строка 2, столбец 14)"},
      {"[1]", "файл не является настройкой Vexplot"},
      {"{\"files\": []}", "файл не является настройкой Vexplot: нет поля format"},
      {"{\"format\": 2}", "поле format: формат 2 не поддерживается"},
      {"{\"format\": \"1\"}", "поле format: ожидается номер"},
      {"{\"format\": 1, \"files\": {}}", "поле files: ожидается список"},
      {"{\"format\": 1, \"files\": [7]}", "поле files[1]: ожидается объект"},
      {"{\"format\": 1, \"files\": [{\"name\": \"a\"}]}", "поле files[1].path: не задан путь"},
      {"{\"format\": 1, \"files\": [{\"path\": \"a\\u0000b.txt\"}]}", "поле files[1].path: текст содержит нулевой символ"},
      {"{\"format\": 1, \"files\": [{\"path\": 5}]}", "поле files[1].path: ожидается текст"},
      {R"({"format": 1, "files": [{"path": "a.txt"}, {"path": "b.txt", "color": "#GG0000"}]})",
       "поле files[2].color: \"#GG0000\" не является цветом"},
      {R"({"format": 1, "files": [{"path": "a.txt", "color": "red"}]})", "поле files[1].color: \"red\" не является цветом"},
      {R"({"format": 1, "files": [{"path": "a.txt", "markerFill": "#FFF"}]})", "поле files[1].markerFill:"},
      {R"({"format": 1, "files": [{"path": "a.txt", "markerSize": 73}]})",
       "поле files[1].markerSize: 73 не подходит: ожидается размер маркера - целое число от 2 до 72"},
      {R"({"format": 1, "files": [{"path": "a.txt", "markerSize": 1}]})", "поле files[1].markerSize: 1 не подходит"},
      {R"({"format": 1, "files": [{"path": "a.txt", "markerSize": 5.5}]})", "поле files[1].markerSize: 5,5 не подходит"},
      {R"({"format": 1, "files": [{"path": "a.txt", "markerSize": "5"}]})", "поле files[1].markerSize: ожидается размер"},
      {R"({"format": 1, "files": [{"path": "a.txt", "marker": "hexagon"}]})", "поле files[1].marker: \"hexagon\" не является маркером"},
      {R"({"format": 1, "files": [{"path": "a.txt", "include": 1}]})", "поле files[1].include: ожидается true или false"},
      {R"({"format": 1, "files": [{"path": "a.txt", "colour": "#000000"}]})", "поле files[1].colour: неизвестное поле"},
      {R"({"format": 1, "files": [{"path": "a.csv", "layout": "dates=someday"}]})",
       "поле files[1].layout: Неверный формат таблицы: \"dates=someday\""},
      {R"({"format": 1, "files": [{"path": "a.csv", "layout": ""}]})", "поле files[1].layout: не задана разметка таблицы"},
      {R"({"format": 1, "files": [{"path": "a.csv", "layout": 3}]})", "поле files[1].layout: ожидается текст"},
      {R"({"format": 1, "range": {"kind": "yesterday"}})", "поле range.kind: \"yesterday\" не является видом диапазона"},
      {R"({"format": 1, "range": {"kind": "last-days", "days": 0}})", "поле range.days: 0 не подходит"},
      {R"({"format": 1, "range": {"kind": "last-days"}})", "поле range.days: ожидается число дней"},
      {R"({"format": 1, "range": {"kind": "fixed", "from": "05.03.2014 09:00", "to": "31.02.2014 10:00"}})",
       "поле range.to: \"31.02.2014 10:00\" не является датой и временем"},
      {R"({"format": 1, "range": {"kind": "fixed", "from": "06.03.2014 09:00", "to": "05.03.2014 10:00"}})",
       "поле range.to: конец диапазона раньше его начала"},
      {R"({"format": 1, "chart": {"tempMin": 5}})", "поле chart.tempMax: границы оси Температура задаются обе или ни одной"},
      {R"({"format": 1, "chart": {"tempMin": 5, "tempMax": 5}})", "поле chart.tempMax: Значение оси задано не верно"},
      {R"({"format": 1, "chart": {"tempMin": 1e7, "tempMax": 2e7}})", "поле chart.tempMin: значение вне оси"},
      {R"({"format": 1, "chart": {"tempStep": 0}})", "поле chart.tempStep: 0 не подходит"},
      {R"({"format": 1, "chart": {"timeStep": "24h"}})", "поле chart.timeStep: \"24h\" не подходит"},
      {R"({"format": 1, "chart": {"upperLimit": 2, "lowerLimit": 8}})", "поле chart.lowerLimit: нижний предел не ниже верхнего"},
      {R"({"format": 1, "chart": {"upperLimit": "8"}})", "поле chart.upperLimit: ожидается температура"},
      {R"({"format": 1, "chart": {"alarmDelay": -1}})", "поле chart.alarmDelay: -1 не подходит"},
      {R"({"format": 1, "chart": {"alarmTotal": 1.5}})", "поле chart.alarmTotal: 1,5 не подходит"},
      {R"({"format": 1, "chart": {"upperLimit": 1500}})", "поле chart.upperLimit: 1500 не подходит: предел тревоги - от -273,15 до 1000"},
      {R"({"format": 1, "files": [{"path": "a.txt", "limits": {"upperLimit": 2, "lowerLimit": 8}}]})",
       "поле files[1].limits.lowerLimit: нижний предел не ниже верхнего"},
      {R"({"format": 1, "files": [{"path": "a.txt", "limits": {"lowerLimit": -300}}]})", "поле files[1].limits.lowerLimit: -300 не подходит"},
      {R"({"format": 1, "files": [{"path": "a.txt", "limits": {"alarmTotal": -5}}]})", "поле files[1].limits.alarmTotal: -5 не подходит"},
      {R"({"format": 1, "files": [{"path": "a.txt", "limits": {"upper": 8}}]})", "поле files[1].limits.upper: неизвестное поле"},
      {R"({"format": 1, "files": [{"path": "a.txt", "limits": 8}]})", "поле files[1].limits: ожидается объект"},
      {R"({"format": 1, "chart": []})", "поле chart: ожидается объект"},
      {R"({"format": 1, "pdf": "yes"})", "поле pdf: ожидается true или false"},
      {R"({"format": 1, "reportInfo": 1})", "поле reportInfo: ожидается true или false"},
      {R"({"format": 1, "chart": {"organisation": ["ООО"]}})", "поле chart.organisation: ожидается текст"},
      {R"({"format": 1, "saveDir": ""})", "поле saveDir: не задана папка"},
      {R"({"format": 1, "journal": "yes"})", "поле journal: ожидается true или false"},
      {R"({"format": 1, "journalTimes": "08:00"})", "поле journalTimes: ожидается список времен"},
      {R"({"format": 1, "journalTimes": ["8.00"]})", "поле journalTimes: \"8.00\" не является временем"},
      {R"({"format": 1, "journalTimes": [800]})", "поле journalTimes: ожидается список времен"},
      {R"({"format": 1, "journalTimes": []})", "поле journalTimes: не задано ни одного времени"},
      {R"({"format": 1, "journalTimes": ["08:00", "08:00"]})", "поле journalTimes: время 08:00 задано дважды"},
      {R"({"format": 1, "journalTimes": ["01:00", "02:00", "03:00", "04:00", "05:00"]})",
       "поле journalTimes: задано 5 времен, в журнале не более 4"},
      {R"({"format": 1, "extra": 1})", "поле extra: неизвестное поле"},
      {R"({"format": 1, "chart": {"upperDelay": -1}})", "поле chart.upperDelay: -1 не подходит"},
      {R"({"format": 1, "chart": {"zones": {}}})", "поле chart.zones: ожидается список"},
      {R"({"format": 1, "chart": {"zones": [{"name": "А", "direction": "up", "threshold": 5}]}})",
       "поле chart.zones[1].direction: \"up\" не подходит: ожидается above или below"},
      {R"({"format": 1, "chart": {"zones": [{"name": "А", "direction": "above"}]}})",
       "поле chart.zones[1].threshold: не задан порог зоны"},
      {R"({"format": 1, "chart": {"zones": [{"name": "А", "direction": "above", "threshold": 2000}]}})",
       "поле chart.zones[1].threshold: 2000 не подходит"},
      {R"({"format": 1, "chart": {"zones": [{"name": "", "direction": "above", "threshold": 5}]}})",
       "поле chart.zones[1]: Имя зоны тревоги не задано."},
      {R"({"format": 1, "chart": {"upperLimit": 8, "zones": [{"name": "А", "direction": "above", "threshold": 8}]}})",
       "поле chart.zones[1]: Зоны тревоги «Верхний предел» и «А» заданы выше одного порога."},
      {R"({"format": 1, "files": [{"path": "a.txt", "limits": {"zones": [{"name": "А", "direction": "below",
           "threshold": 1, "colour": 1}]}}]})", "поле files[1].limits.zones[1].colour: неизвестное поле"},
      {R"({"format": 1, "chart": {"mktActivationEnergy": 600}})",
       "поле chart.mktActivationEnergy: 600 не подходит: ожидается энергия активации в кДж/моль, от 10 до 500"},
      {R"({"format": 1, "explanations": [{"zone": "А"}]})", "поле explanations[1].logger: не задан логгер"},
      {R"({"format": 1, "explanations": [{"logger": "1", "zone": "А", "direction": "above", "threshold": 5,
           "start": "31.02.2014 10:00"}]})", "поле explanations[1].start: \"31.02.2014 10:00\" не является датой"},
  };
  for (const BadSetup& c : cases) {
    // Adds the JSON to a failure's report, as the cases share the same few lines of checks.
    SCOPED_TRACE(c.json);
    try {
      ParseSetup(c.json, "/home/u");
      // Reached when ParseSetup did not throw. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const SetupError& e) {
      // rfind with position 0 tries the match at the beginning alone, so 0 means that the message
      // starts with the expected text; a match further on does not count.
      EXPECT_EQ(std::string(e.what()).rfind(c.fault, 0), 0u) << e.what();
    }
  }

  std::string many = "{\"format\": 1, \"files\": [";
  // Counting from 0 up to and including kMaxFileRows makes one entry more than the list takes; the
  // first goes in without a comma before it.
  for (int i = 0; i <= kMaxFileRows; ++i) many += (i ? "," : "") + file;
  EXPECT_THROW(ParseSetup(many + "]}", "/"), SetupError);
}

// What a setup may hold at its edges opens again after the program wrote
// it: as many files as the list takes, each time step, a delay as long as
// the program keeps; past them, and limits that form no band, it is
// refused, as the dialogs refuse them.
TEST(ReportSetupFile, SetupsAtTheEdgesOpenAgainAndBeyondThemAreRefused) {
  TempDir dir;
  const std::string path = dir.file("edge.vxsetup");
  ReportSetup full;
  // Counting from 1 makes exactly kMaxFileRows rows, the longest list that must still open.
  for (int i = 1; i <= kMaxFileRows; ++i) full.rows.push_back(Row(dir.file(std::to_string(i) + ".txt"), "ряд"));
  std::vector<ReportSetup> edges = {full};
  // The ends of both kinds of step: 1 to 23 hours and 1 to 31 days. "24h" and "32d" are refused
  // further down, so a step of a whole day has to be written in days.
  for (const auto& [mode, count] : std::vector<std::pair<int, int>>{{1, 1}, {1, 23}, {2, 1}, {2, 31}}) {
    ReportSetup step;
    step.timeAxisMode = mode;
    step.timeStepCount = count;
    edges.push_back(step);
  }
  ReportSetup longest;
  // 2147483647 is the largest 32-bit signed number; 2147483648 is among the refused texts below.
  longest.limits = {8, std::nullopt, 2147483647, 2147483647};
  edges.push_back(longest);
  for (const ReportSetup& setup : edges) {
    // Cut to 200 characters, since the setup with the longest list would fill the report.
    SCOPED_TRACE(SetupJson(setup, dir.path()).substr(0, 200));
    WriteSetupFile(path, setup);
    EXPECT_EQ(ReadSetupFile(path), setup);
  }

  // The large delays must be checked before they are narrowed to 32 bits: 5000000000 would wrap to
  // 705032704 and pass for an ordinary delay. Equal limits, 5 and 5 or -18 and -18, are refused as
  // well, as the lower one must lie strictly below the upper.
  for (const char* json : {
           R"({"format": 1, "chart": {"alarmDelay": 5000000000}})",
           R"({"format": 1, "chart": {"alarmTotal": 5000000000}})",
           R"({"format": 1, "chart": {"alarmDelay": 2147483648}})",
           R"({"format": 1, "files": [{"path": "a.txt", "limits": {"alarmDelay": 5000000000}}]})",
           R"({"format": 1, "chart": {"upperLimit": 5, "lowerLimit": 5}})",
           R"({"format": 1, "files": [{"path": "a.txt", "limits": {"upperLimit": -18, "lowerLimit": -18}}]})",
           R"({"format": 1, "chart": {"timeStep": "24h"}})",
           R"({"format": 1, "chart": {"timeStep": "32d"}})",
       }) {
    SCOPED_TRACE(json);
    EXPECT_THROW(ParseSetup(json, "/"), SetupError);
  }
}

// ParseSetup knows the field but not the file; what comes out of ReadSetupFile must give both,
// since the user may have several setups.
TEST(ReportSetupFile, FileFaultsNameTheFile) {
  TempDir dir;
  const std::string missing = dir.file("нет.vxsetup");
  try {
    ReadSetupFile(missing);
    ADD_FAILURE();
  } catch (const SetupError& e) {
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
  const std::string wrong = dir.write("цвет.vxsetup", R"({"format": 1, "files": [{"path": "a", "color": "#1"}]})");
  try {
    ReadSetupFile(wrong);
    ADD_FAILURE();
  } catch (const SetupError& e) {
    // Compared whole, unlike the table of refused setups: the file's path, then the field, then
    // the fault with its hint.
    EXPECT_EQ(std::string(e.what()), "Неверный файл настройки - " + wrong +
                                         ": поле files[1].color: \"#1\" не является цветом "
                                         "(ожидается #RRGGBB, например #FF0000)");
  }
  // A folder or a pipe named like a setup is refused without waiting on it.
  ASSERT_EQ(::mkfifo(dir.file("pipe.vxsetup").c_str(), 0600), 0);
  // Opening a pipe for reading normally waits until someone writes to it, so without a check of
  // the kind of file this line would hang instead of failing. The pipe must really have been made,
  // or the refusal would be that of an absent file; hence the fatal check before it.
  EXPECT_THROW(ReadSetupFile(dir.file("pipe.vxsetup")), SetupError);
  EXPECT_THROW(ReadSetupFile(dir.path()), SetupError);
  const std::string big = dir.write("big.vxsetup", std::string(kMaxSetupFileSize + 1, ' '));
  EXPECT_THROW(ReadSetupFile(big), SetupError);
  // The folders in the path are not there, and the writer must report this by throwing, or the
  // user would believe the setup saved.
  EXPECT_THROW(WriteSetupFile(dir.file("нет/такой/папки.vxsetup"), ReportSetup{}), SetupError);
}

TEST(ReportSetupFile, ColourAndMarkerTexts) {
  EXPECT_EQ(ColorHex(0x0000FF), "#FF0000");
  // Blue is the high byte, so A4 moves to the end of the text. The grey has one byte unlike the
  // others, which shows a mix-up of the order.
  EXPECT_EQ(ColorHex(0xA4A0A0), "#A0A0A4");
  EXPECT_EQ(ColorFromHex("#ff0000"), 0x0000FFu);
  EXPECT_EQ(ColorFromHex("#A0A0A4"), 0xA4A0A0u);
  // The form is strict: a "#" and six hex digits, with nothing missing, added or trimmed. The
  // upper and lower case of the digits do not matter, as the lines above show.
  for (const char* bad : {"", "#", "FF0000", "#FF00000", "#FF00G0", " #FF0000"})
    EXPECT_FALSE(ColorFromHex(bad)) << bad;
  // Goes through the ten marker numbers, so a name used twice or one that does not read back is
  // caught.
  for (int marker = 0; marker < 10; ++marker) EXPECT_EQ(MarkerFromName(MarkerName(marker)), marker);
  EXPECT_FALSE(MarkerFromName("circle "));
  // The extension counts in either case of letters, but it must be there with its dot and be the
  // last one.
  EXPECT_TRUE(IsSetupFileName("/a/Склад.VxSetup"));
  EXPECT_FALSE(IsSetupFileName("/a/vxsetup"));
  EXPECT_FALSE(IsSetupFileName("/a/b.vxsetup.txt"));
}

// Makes a small file that the program can load: four readings half an hour apart, so one that
// starts at 41703 runs from 00:00 to 01:30. Returns the full path for use in a setup's row.
std::string Logger(const TempDir& dir, const std::string& name, TDateTime first) {
  bench::LoggerFileRecipe recipe;
  recipe.firstReading = first;
  recipe.stepMinutes = 30;
  recipe.count = 4;
  const std::string path = dir.file(name);
  bench::WriteLoggerFile(path, recipe);
  return path;
}

// A file that is not there when the setup is opened gets its row, greyed and
// unticked, with its look; one that is there but cannot be loaded keeps its
// look in memory. Either way the setup saved again is the one opened.
TEST(SetupInState, FilesAwayKeepTheirRowsAndLooks) {
  TempDir dir;
  // Taken for its chart, limits and other settings; its rows are replaced below by ones whose
  // files are really there or really away.
  ReportSetup setup = FullSetup(dir.path());
  ProgramState::RowSetup a = Row(Logger(dir, "a.txt", k05Mar2014), "Первая");
  a.color = 0x111111;
  a.include = false;
  ProgramState::RowSetup gone = Row(dir.file("нет.txt"), "Пропавшая");
  // Set outright since the setup is compared whole at the end: the one gathered from the state
  // gives the row its colour, and a row without one would not equal it.
  gone.color = kDefaultPalette[0];
  gone.marker = 3;
  gone.limits = AlarmLimits{5, 0, 20, std::nullopt};
  // The file exists, but its device is not one that loads here beside the others. It gets no row,
  // and its colour may stay unset because its look is kept as it was opened.
  ProgramState::RowSetup other = Row(dir.write("other.txt", "Устройство - 3001\r\n"), "Чужая");
  ProgramState::RowSetup c = Row(Logger(dir, "c.txt", k05Mar2014 + 1), "Третья");
  c.markerSize = 9;
  c.limits = AlarmLimits{std::nullopt, -2, 0, 30};
  c.color = kDefaultPalette[2];  // as a setup saved from the window has it
  // Four rows in the setup become three in the state: gone is row 1, a is row 2 and c is row 3, as
  // other takes no number. That is why c has the third palette colour although it stands fourth.
  setup.rows = {gone, a, other, c};

  ProgramState state;
  state.SeriesColor[1] = 0x999999;  // Reset restores the palette first
  const SetupOpenResult opened = OpenSetupInState(setup, state);
  ASSERT_EQ(opened.rows.size(), 3u);
  EXPECT_EQ(opened.rows[0].name, "Пропавшая");
  EXPECT_EQ(opened.rows[0].interval, "файл не найден");
  EXPECT_EQ(opened.rows[1].name, "Первая");
  EXPECT_EQ(opened.rows[2].name, "Третья");
  // This list counts from 0, while the Series arrays and FileMissing count rows from 1.
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{gone.path, a.path, c.path}));
  EXPECT_TRUE(state.FileMissing(1));
  EXPECT_FALSE(state.FileMissing(2));
  EXPECT_EQ(state.SeriesInclude[1], 0);  // ticked in the setup, but nothing to report
  // The tick the setup had is held here while the row itself shows none, so that saving again can
  // write the row as ticked.
  EXPECT_EQ(state.SeriesMissingTick[1], std::optional<bool>(true));
  EXPECT_EQ(state.SeriesMarkerStyle[1], 3);
  EXPECT_EQ(state.SeriesLimits[1], gone.limits);
  EXPECT_EQ(state.SeriesInclude[2], 0);
  EXPECT_EQ(state.SeriesInclude[3], 1);
  EXPECT_EQ(state.SeriesColor[2], 0x111111u);
  EXPECT_EQ(state.SeriesMarkerSize[3], 9);
  EXPECT_EQ(state.SeriesLimits[3], c.limits);
  EXPECT_EQ(state.SeriesColor[3], kDefaultPalette[2]);
  EXPECT_TRUE(state.HasLoadedFile());
  EXPECT_EQ(state.TempAxisMin, -5.5);
  // The step of 6 hours as a part of a day, 6 / 24; the index in the next line is that count less
  // one, kept as text.
  EXPECT_EQ(state.TimeAxisStep, 0.25);
  EXPECT_EQ(state.TimeStepIndex, "5");
  EXPECT_EQ(state.CommonLimits(), setup.limits);
  EXPECT_TRUE(state.StatisticsSheet);

  // The absent file and the one of another device. The first is a fault and has a row as well, so
  // faults and rows together come to more than the four files given.
  ASSERT_EQ(opened.faults.size(), 2u);
  const std::string message = SetupFaultsMessage(opened);
  EXPECT_EQ(message.rfind("Не загружены файлы настройки: 2 из 4.\n", 0), 0u) << message;
  // The line breaks on both sides show that the file and its reason stand on a line of their own.
  EXPECT_NE(message.find("\n" + gone.path + " - файл не найден\n"), std::string::npos) << message;
  EXPECT_NE(message.find("\n" + other.path + " - файл другого устройства"), std::string::npos) << message;
  EXPECT_NE(message.find("Указать файл..."), std::string::npos) << message;

  // These are the parts of a setup that come from the window and not from the state. The names
  // cover the three rows shown; the name and the place of the file that did not load must come
  // from what the state kept.
  SetupWindowFields fields;
  fields.seriesNames = {"Пропавшая", "Первая", "Третья"};
  fields.range = setup.range;
  fields.title = setup.title;
  fields.saveDir = *setup.saveDir;
  fields.pdf = setup.pdf;
  // The strictest check of the test: the file without a row must return between a and c with its
  // look, and the absent one with its tick.
  EXPECT_EQ(SetupOfState(state, fields), setup);

  // Files loaded after the setup come after its rows; Reset forgets the kept ones.
  state.Reset();
  EXPECT_FALSE(state.FileMissing(1));
  // With the kept rows forgotten too, a setup saved after Reset does not bring back files of the
  // one opened before.
  EXPECT_TRUE(SetupOfState(state, {}).rows.empty());
}

// A setup that lists a file twice is asked about as a load asks; No leaves
// the second row out.
TEST(SetupInState, AFileListedTwiceIsAskedAbout) {
  TempDir dir;
  // Stands in for the message boxes and must be there before the setup is opened, as the question
  // comes up during the load.
  test::ScriptedDialogs dialogs;
  ReportSetup setup;
  const ProgramState::RowSetup a = Row(Logger(dir, "a.txt", k05Mar2014), "Первая");
  // The same path under another name: it is the file that makes a repeat, not the name of its row.
  setup.rows = {a, Row(a.path, "Вторая")};
  dialogs.yesNoAnswers = {false};
  ProgramState state;
  const SetupOpenResult opened = OpenSetupInState(setup, state);
  ASSERT_EQ(opened.rows.size(), 1u);
  EXPECT_EQ(opened.rows[0].name, "Первая");
  // A row the user declined is neither counted among the files given nor reported as a fault, so
  // no message about files not loaded follows from it.
  EXPECT_EQ(opened.given, 1u);
  EXPECT_TRUE(opened.faults.empty());
  EXPECT_EQ(dialogs.log, std::vector<std::string>{"question: Файл уже в списке: " + a.path + ". Добавить еще раз?"});
}

// Only a setup's own folder that is there becomes the save directory; one
// that is not is said, and the present one stays.
TEST(SetupInState, SaveDirectoryThatIsNotThereIsRefusedWithAWord) {
  TempDir dir;
  ReportSetup setup;
  // A setup without a folder of its own leaves the present one in place.
  EXPECT_EQ(SaveDirOfSetup(setup, "/now").dir, "/now");
  setup.saveDir = dir.path();
  EXPECT_EQ(SaveDirOfSetup(setup, "/now").dir, dir.path());
  // The note is for a folder that was refused; when the setup's folder is taken, it stays empty.
  EXPECT_EQ(SaveDirOfSetup(setup, "/now").note, "");
  setup.saveDir = dir.file("нет");
  const SetupSaveDir kept = SaveDirOfSetup(setup, "/now");
  EXPECT_EQ(kept.dir, "/now");
  // Names both folders, the one not found and the one that stays in use, so the user knows where
  // the reports will go.
  EXPECT_EQ(kept.note, "Папка сохранения из настройки не найдена: " + dir.file("нет") +
                           "\nОтчеты будут сохраняться в /now");
}

}  // namespace
}  // namespace vx
