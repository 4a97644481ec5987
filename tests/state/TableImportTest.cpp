// The import dialog's logic: a table's choices preset from what was found,
// what the file comes to read again at every change, OK refused while the
// order of day and month is not chosen or nothing reads; and the load that
// asks it, remembers the layout by the header and applies it to all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/LoggerFileMaker.h"
#include "state/LoadFlow.h"
#include "state/ReportSetup.h"
#include "state/SetupState.h"
#include "state/TableImport.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::ScriptedDialogs;
using test::TableFixture;
using test::TempDir;

std::string Write(const TempDir& dir, const TableFixture& table, const std::string& name = {}) {
  return dir.write(name.empty() ? table.name : name, table.bytes);
}

TEST(TableImport, ShowsTheLinesAsTheyStandAndInColumnsWithTheLayoutFound) {
  TempDir dir;
  const TableFixture table = test::SemicolonTable();
  TableImport import(Write(dir, table));

  EXPECT_EQ(import.Layout(), ParseTableLayout(table.layout));
  EXPECT_TRUE(import.DatesChosen());
  EXPECT_EQ(import.Lines().front(), "Регистратор ТХ-5");  // Windows-1251 decoded
  EXPECT_EQ(import.ColumnNames(), (std::vector<std::string>{"Дата и время", "Температура, °C", "Батарея"}));
  ASSERT_EQ(import.Rows().size(), 3u);
  EXPECT_EQ(import.Rows()[1], (std::vector<std::string>{"05.03.2024 09:15:00", "-0,25", "3,1"}));
  EXPECT_EQ(import.ReadingsText(),
            "Показаний: 3. Первое: 05.03.2024 09:00, 4,50 °С. Последнее: 05.03.2024 09:30, 5,75 °С.");
  EXPECT_EQ(import.BadLinesText(), "");
  EXPECT_EQ(import.Refusal(), "");
  EXPECT_EQ(import.DoubtsText(), "");
  EXPECT_FALSE(import.Signature().empty());
}

// Each choice is read again at once: what the user sees is what OK loads.
TEST(TableImport, EveryChoiceReadsTheFileAgain) {
  TempDir dir;
  TableImport import(Write(dir, test::SemicolonTable()));

  import.SetTemperatureColumn(2);
  EXPECT_EQ(import.ReadingsText(),
            "Показаний: 3. Первое: 05.03.2024 09:00, 3,10 °С. Последнее: 05.03.2024 09:30, 3,00 °С.");
  import.SetUnit(TemperatureUnit::Fahrenheit);
  EXPECT_EQ(import.Check().firstValue, (3.1 - 32) * 5 / 9);

  // A decimal point where the file writes commas: nothing reads, and OK
  // is refused with the first line that does not.
  import.SetTemperatureColumn(1);
  import.SetDecimal(DecimalMark::Point);
  EXPECT_EQ(import.Check().readings, 0u);
  EXPECT_EQ(import.BadLinesText(),
            "Не прочитано строк: 3. Первая - строка 5 (температура не читается): 05.03.2024 09:00:00;4,5;3,1");
  EXPECT_EQ(import.Refusal(), "С этими настройками не читается ни одно показание.");

  // Fewer title lines: the header moves, and so do the names.
  import.SetDecimal(DecimalMark::Comma);
  import.SetSkip(2);
  EXPECT_EQ(import.ColumnNames(), (std::vector<std::string>{"Холодильник 2", "Столбец 2", "Столбец 3"}));
  EXPECT_EQ(import.Check().badLines, 1u);  // the old header is a line that does not read
  EXPECT_EQ(import.Check().readings, 3u);

  import.SetDelimiter(',');
  EXPECT_EQ(import.Rows()[1], (std::vector<std::string>{"05.03.2024 09:00:00;4", "5;3", "1"}));

  // The time never stands apart in the column of its date.
  import.SetClockColumn(import.Layout().timeColumn);
  EXPECT_FALSE(import.Layout().clockColumn);
}

TEST(TableImport, AsksTheOrderOfDayAndMonthWhenNothingDecides) {
  TempDir dir;
  TableImport import(Write(dir, test::UndecidableTable()));

  EXPECT_FALSE(import.DatesChosen());
  EXPECT_EQ(import.DoubtsText(), "не определен порядок дня и месяца");
  EXPECT_EQ(import.Refusal(), "Выберите порядок дня и месяца в дате.");

  import.SetDates(DateLayout::MonthDayYearSlashes);
  EXPECT_TRUE(import.DatesChosen());
  EXPECT_EQ(import.Refusal(), "");
  EXPECT_EQ(import.DoubtsText(), "");
  EXPECT_EQ(import.ReadingsText(),
            "Показаний: 2. Первое: 02.01.2024 10:00, 5,00 °С. Последнее: 03.02.2024 10:00, 6,00 °С.");
}

TEST(TableImport, NamesTheFirstLineThatDoesNotRead) {
  TempDir dir;
  TableImport import(Write(dir, test::BadLinesTable()));
  EXPECT_EQ(import.Check().readings, 3u);
  EXPECT_EQ(import.BadLinesText(),
            "Не прочитано строк: 3. Первая - строка 3 (температура не читается): 05.03.2024 09:15;ошибка");
  EXPECT_EQ(import.Refusal(), "");  // lines that do not read are named, not a reason to refuse
}

TEST(TableImport, ATableGoneSinceItsDialogOpenedIsNamedAndRefused) {
  TempDir dir;
  const std::string path = Write(dir, test::SemicolonTable());
  TableImport import(path);
  std::filesystem::remove(path);
  import.SetUnit(TemperatureUnit::Fahrenheit);
  EXPECT_NE(import.Refusal().find(path), std::string::npos) << import.Refusal();
  EXPECT_EQ(import.ReadingsText(), import.Refusal());
}

// The load asks the dialog for a table no layout is known for, reads the
// file with what the user chose and remembers it by the header: the next
// file of the same header loads without the dialog.
TEST(TableImportLoad, TheLayoutChosenIsRememberedForTheNextFileOfTheSameHeader) {
  TempDir dir;
  ScriptedDialogs dialogs;
  ProgramState state;
  const TableFixture table = test::SemicolonTable();
  const std::string first = Write(dir, table, "fridge-march.csv");
  dialogs.tableImportActions.push_back([](TableImport& import) {
    import.SetTemperatureColumn(2);  // the user's choice, not detection's
    return true;
  });
  FilesLoad load = LoadGivenFiles(state, {first});
  EXPECT_EQ(dialogs.log, (std::vector<std::string>{"import: " + first}));
  ASSERT_EQ(load.rows.size(), 1u);
  EXPECT_EQ(load.rows[0].name, "fridge-march");
  EXPECT_EQ(load.rows[0].label, "Регистратор ТХ-5 Серийный номер 1234 Холодильник 2");
  EXPECT_EQ(load.rows[0].interval, "05/03/2024 09:00 - 05/03/2024 09:30");
  EXPECT_TRUE(load.notLoaded.empty());
  ASSERT_EQ(state.TableLayouts.size(), 1u);
  EXPECT_EQ(ParseTableLayout(state.TableLayouts.begin()->second).temperatureColumn, 2u);

  const std::string second = Write(dir, table, "fridge-april.csv");
  load = LoadGivenFiles(state, {second});
  EXPECT_EQ(dialogs.log.size(), 1u);  // not asked again
  ASSERT_EQ(load.rows.size(), 1u);
  EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{first, second}));
}

TEST(TableImportLoad, ApplyToAllReadsTheOtherFilesOfTheSameHeaderWithoutAsking) {
  TempDir dir;
  const TableFixture table = test::IsoCommaTable();
  const std::string a = Write(dir, table, "a.csv"), b = Write(dir, table, "b.csv"), c = Write(dir, table, "c.csv");
  const std::string other = Write(dir, test::DateAndTimeApartTable());
  struct Case {
    bool applyToAll;
    std::size_t dialogs;
  };
  for (const Case& k : {Case{true, 2}, Case{false, 4}}) {
    SCOPED_TRACE(k.applyToAll);
    ScriptedDialogs dialogs;
    ProgramState state;
    for (int i = 0; i < 4; ++i)
      dialogs.tableImportActions.push_back([&](TableImport& import) {
        import.applyToAll = k.applyToAll;
        return true;
      });
    const FilesLoad load = LoadGivenFiles(state, {a, other, b, c});
    EXPECT_EQ(dialogs.log.size(), k.dialogs);
    EXPECT_EQ(dialogs.log.front(), "import: " + a);
    EXPECT_EQ(dialogs.log[1], "import: " + other);  // another header is asked about
    EXPECT_EQ(load.rows.size(), 4u);
    EXPECT_EQ(state.SourceFiles, (std::vector<std::string>{a, other, b, c}));
    EXPECT_EQ(state.TableLayouts.size(), 2u);
  }
}

// The window reads off its thread: the layout asked before goes with each
// table to that reading, which reads its summary with it.
TEST(TableImportLoad, TheReadingAsideTakesEachTableWithTheLayoutAskedBefore) {
  TempDir dir;
  const std::string a = Write(dir, test::IsoCommaTable(), "a.csv");
  bench::LoggerFileRecipe recipe;
  recipe.count = 3;
  const std::string logger = dir.file("logger.txt");
  bench::WriteLoggerFile(logger, recipe);
  ScriptedDialogs dialogs;
  ProgramState state;
  std::string chosen;
  dialogs.tableImportActions.push_back([&](TableImport& import) {
    chosen = import.LayoutText();
    return true;
  });
  std::vector<std::string> given;
  std::vector<FileLoadReading> read;
  const LoadReader aside = [&](const std::vector<std::string>& paths, const std::vector<std::string>& layouts) {
    given = layouts;
    read = ReadEachForLoad(paths, layouts);
    return read;
  };
  const FilesLoad load = LoadGivenFiles(state, {a, logger}, aside);
  EXPECT_EQ(given, (std::vector<std::string>{chosen, ""}));
  ASSERT_EQ(read.size(), 2u);
  for (const FileLoadReading& reading : read) {
    EXPECT_TRUE(reading.admitted);
    EXPECT_TRUE(reading.summary);
  }
  EXPECT_EQ(load.rows.size(), 2u);
  EXPECT_EQ(state.SeriesLayout[1], read[0].layout);
  EXPECT_EQ(state.SeriesLayout[2], "");
  // Its header's layout, remembered now, is given without a question.
  const FilesLoad again = LoadGivenFiles(state, {Write(dir, test::IsoCommaTable(), "b.csv")}, aside);
  EXPECT_EQ(dialogs.log.size(), 1u);
  EXPECT_EQ(given, (std::vector<std::string>{chosen}));
  EXPECT_EQ(again.rows.size(), 1u);
}

TEST(TableImportLoad, ACancelledDialogLoadsNothingAndIsNamedAfterTheLoad) {
  TempDir dir;
  const TableFixture table = test::IsoCommaTable();
  const std::string a = Write(dir, table, "a.csv"), b = Write(dir, table, "b.csv");
  for (const bool applyToAll : {false, true}) {
    SCOPED_TRACE(applyToAll);
    ScriptedDialogs dialogs;
    ProgramState state;
    for (int i = 0; i < 2; ++i)
      dialogs.tableImportActions.push_back([&](TableImport& import) {
        import.applyToAll = applyToAll;
        return false;
      });
    const FilesLoad load = LoadGivenFiles(state, {a, b});
    EXPECT_EQ(dialogs.log.size(), applyToAll ? 1u : 2u);
    EXPECT_TRUE(load.rows.empty());
    EXPECT_EQ(load.notLoaded.size(), 2u);
    EXPECT_TRUE(state.TableLayouts.empty());
    const LoadNotice notice = NoticeOfLoad(load);
    EXPECT_NE(notice.text.find(a), std::string::npos) << notice.text;
    EXPECT_NE(notice.text.find(b), std::string::npos) << notice.text;
  }
}

// An undecidable order is the user's: the file loads with the one chosen.
TEST(TableImportLoad, TheOrderOfDayAndMonthIsAskedAndTheChoiceRead) {
  TempDir dir;
  ScriptedDialogs dialogs;
  ProgramState state;
  const std::string path = Write(dir, test::UndecidableTable());
  dialogs.tableImportActions.push_back([](TableImport& import) {
    EXPECT_FALSE(import.DatesChosen());
    EXPECT_FALSE(import.Refusal().empty());
    import.SetDates(DateLayout::DayMonthYearSlashes);
    return true;
  });
  const FilesLoad load = LoadGivenFiles(state, {path});
  ASSERT_EQ(load.rows.size(), 1u);
  EXPECT_EQ(load.rows[0].interval, "01/02/2024 10:00 - 02/03/2024 10:00");
}

// A setup keeps each table's layout: opened in a fresh program, which
// remembers none, the table loads with it and asks nothing; a logger file
// given a layout by hand stays a logger file.
TEST(TableImportLoad, ASetupKeepsEachTablesLayout) {
  TempDir dir;
  const std::string path = Write(dir, test::UndecidableTable());
  std::string json;
  {
    ScriptedDialogs dialogs;
    ProgramState state;
    dialogs.tableImportActions.push_back([](TableImport& import) {
      import.SetDates(DateLayout::MonthDayYearSlashes);
      return true;
    });
    ASSERT_EQ(LoadGivenFiles(state, {path}).rows.size(), 1u);
    SetupWindowFields fields;
    fields.seriesNames = {"cellar"};
    json = SetupJson(SetupOfState(state, fields), dir.path());
  }
  EXPECT_NE(json.find("\"layout\": \"delimiter=comma"), std::string::npos) << json;

  ScriptedDialogs dialogs;
  ProgramState state;
  const SetupOpenResult opened = OpenSetupInState(ParseSetup(json, dir.path()), state);
  EXPECT_TRUE(dialogs.log.empty());
  ASSERT_EQ(opened.rows.size(), 1u);
  EXPECT_EQ(opened.rows[0].interval, "02/01/2024 10:00 - 03/02/2024 10:00");
  EXPECT_EQ(ParseTableLayout(state.SeriesLayout[1]).dates, DateLayout::MonthDayYearSlashes);

  EXPECT_THROW(ParseSetup(R"({"format": 1, "files": [{"path": "a.csv", "layout": "dates=dd-mm"}]})", dir.path()),
               SetupError);

  bench::LoggerFileRecipe recipe;
  recipe.count = 3;
  const std::string logger = dir.file("logger.txt");
  bench::WriteLoggerFile(logger, recipe);
  const FileLoadOutcome loaded = LoadEachFile(state, {logger}, {}, {"delimiter=;,temp=2"}).front();
  ASSERT_TRUE(loaded.row);
  EXPECT_EQ(state.SeriesLayout[2], "");
}

// A logger file is read as ever: no dialog.
TEST(TableImportLoad, LoggerFilesAndFilesThatAreNoTableAskNothing) {
  TempDir dir;
  ScriptedDialogs dialogs;
  ProgramState state;
  const std::string text = dir.write("notes.txt", "просто текст\nбез дат\n");
  const FilesLoad load = LoadGivenFiles(state, {text});
  EXPECT_TRUE(dialogs.log.empty());
  EXPECT_EQ(load.notLoaded.size(), 1u);
}

}  // namespace
}  // namespace vx
