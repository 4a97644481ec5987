// Tables of other loggers, one fixture per layout: what detection finds,
// and the readings read exactly with the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/DateTime.h"
#include "common/TextFile.h"
#include "loggerfile/DeviceTest.h"
#include "loggerfile/ReadingLine.h"
#include "loggerfile/TableFields.h"
#include "loggerfile/TableReader.h"
#include "tests/support/TableFixtures.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

using test::TableFixture;
using test::TempDir;

// A fixture's time as the program keeps it: to the minute.
TDateTime Moment(const std::string& text) {
  // The text is cut at fixed places, day first: "05/03/2024 09:00" gives year 2024 from place 6,
  // month 3 from place 3, day 5 from place 0, then 9 and 0. The separators are not looked at, and
  // seconds are set to 0.
  const DateParts p{std::stoi(text.substr(6, 4)), std::stoi(text.substr(3, 2)), std::stoi(text.substr(0, 2)),
                    std::stoi(text.substr(11, 2)), std::stoi(text.substr(14, 2)), 0};
  return EncodeDateTime(p);
}

// Keeps each reading as its time and the value the reader works out for it. The reader is held by
// reference, so it must be the one that feeds this sink and must outlive it.
struct Collected final : ReadingsReader::Sink {
  explicit Collected(const ReadingsReader& r) : reader(r) {}
  void Take(const FileReading& r) override { readings.emplace_back(r.time, reader.ValueOf(r)); }
  const ReadingsReader& reader;
  std::vector<std::pair<TDateTime, double>> readings;
};

// Every reading of the file with the fixture's layout, read in small pieces
// so that lines and characters cross them.
std::vector<std::pair<TDateTime, double>> ReadAll(const std::string& bytes, const std::string& layout) {
  const std::unique_ptr<ReadingsReader> reader = TableFiles().Readings(layout);
  Collected sink(*reader);
  // Seven is odd, so in a UTF-16 table the pieces also end between the two bytes of a character.
  // The last piece is simply shorter, as substr stops at the end.
  for (size_t at = 0; at < bytes.size(); at += 7) reader->Add(std::string_view(bytes).substr(at, 7), sink);
  // Finish takes the sink too, so a reading completed only by the end of the file can still be
  // delivered.
  reader->Finish(sink);
  return sink.readings;
}

// The sizes are asserted first so that the loop never indexes past the fixture's readings. Times
// are in days, so 1e-9 is less than a tenth of a millisecond, far below the minute that the times
// are kept to.
void ExpectReadings(const TableFixture& table, const std::vector<std::pair<TDateTime, double>>& read) {
  ASSERT_EQ(read.size(), table.readings.size()) << table.name;
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_NEAR(read[i].first, Moment(table.readings[i].first), 1e-9) << table.name << " " << i;
    EXPECT_NEAR(read[i].second, table.readings[i].second, 1e-12) << table.name << " " << i;
  }
}

// The tables whose layout detection must settle without a doubt; the one with an undecidable day
// and month has its own test below.
std::vector<TableFixture> DecidedTables() {
  return {test::SemicolonTable(), test::IsoCommaTable(), test::FahrenheitTabTable(), test::Utf16Table(),
          test::DateAndTimeApartTable(), test::BadLinesTable()};
}

// Each table goes three ways: detection from the file, reading in small pieces with the fixture's
// layout, and the check of the whole file with the layout found. All three must agree with the
// fixture.
TEST(TableReader, DetectsEachLayoutAndReadsItsReadingsExactly) {
  TempDir dir;
  for (const TableFixture& table : DecidedTables()) {
    const std::string path = dir.write(table.name, table.bytes);
    const TableDetection found = DetectTable(path);
    ASSERT_TRUE(found.Decided()) << table.name << ": " << found.refusal << LayoutDoubtsText(found.doubts);
    // Compared as text, so a difference shows which setting detection got wrong.
    EXPECT_EQ(TableLayoutText(found.layout), table.layout) << table.name;
    ExpectReadings(table, ReadAll(table.bytes, table.layout));
    const TableReadCheck check = CheckTable(path, found.layout);
    EXPECT_EQ(check.readings, table.readings.size());
    EXPECT_NEAR(*check.firstTime, Moment(table.readings.front().first), 1e-9);
    EXPECT_NEAR(*check.lastValue, table.readings.back().second, 1e-12);
  }
}

// The text above the header becomes the title, joined by blanks, and the summary takes it as its
// label. A table without a title is labelled with its file name instead.
TEST(TableReader, NamesTheColumnsTitleAndHumidity) {
  TempDir dir;
  const TableDetection semicolons = DetectTable(dir.write("a.csv", test::SemicolonTable().bytes));
  EXPECT_EQ(semicolons.signature, "Дата и время | Температура, °C | Батарея");
  EXPECT_EQ(semicolons.titleText, "Регистратор ТХ-5 Серийный номер 1234 Холодильник 2");
  EXPECT_EQ(DetectTable(dir.write("b.csv", test::IsoCommaTable().bytes)).layout.humidityColumn, 2u);
  // Reads a.csv as written for the detection above, so that write has to come first.
  const FileSummary summary = TableFiles().Summary(dir.file("a.csv"), test::SemicolonTable().layout);
  EXPECT_EQ(summary.label, "Регистратор ТХ-5 Серийный номер 1234 Холодильник 2");
  EXPECT_EQ(MakeIntervalText(summary), "05/03/2024 09:00 - 05/03/2024 09:30");
  const FileSummary untitled = TableFiles().Summary(dir.write("van.csv", test::IsoCommaTable().bytes),
                                                    test::IsoCommaTable().layout);
  EXPECT_EQ(untitled.label, "van.csv");
  EXPECT_TRUE(untitled.notice.empty());
}

// A date such as 01/02/2024 fits both orders, so detection still finds a table but reports the
// doubt and proposes a layout.
TEST(TableReader, DayAndMonthAreDecidedByTheWholeColumn) {
  TempDir dir;
  const TableFixture undecidable = test::UndecidableTable();
  const TableDetection found = DetectTable(dir.write(undecidable.name, undecidable.bytes));
  ASSERT_TRUE(found.table);
  EXPECT_EQ(found.doubts, std::vector<LayoutDoubt>{LayoutDoubt::DayMonthOrder});
  EXPECT_EQ(TableLayoutText(found.layout), undecidable.layout);  // the proposal, day first
  ExpectReadings(undecidable, ReadAll(undecidable.bytes, undecidable.layout));

  // A day above 12 far past the lines detection looks at decides it.
  std::string late = "Date,Temp\n";
  // Every one of these 500 lines can be 1 February or 2 January; only the line added after them,
  // with its 25, leaves one order possible.
  for (int i = 0; i < 500; ++i) late += "01/02/2024 10:00,5.0\n";
  const std::string monthFirst = late + "02/25/2024 10:00,6.0\n";
  const std::string dayFirst = late + "25/02/2024 10:00,6.0\n";
  const TableDetection m = DetectTable(dir.write("m.csv", monthFirst));
  EXPECT_TRUE(m.Decided());
  EXPECT_EQ(m.layout.dates, DateLayout::MonthDayYearSlashes);
  const TableDetection d = DetectTable(dir.write("d.csv", dayFirst));
  EXPECT_TRUE(d.Decided());
  EXPECT_EQ(d.layout.dates, DateLayout::DayMonthYearSlashes);
}

// The fields' quick ways (digits over a power of ten, the date of the line
// before, the plain clock) give what the general reading gives.
TEST(TableReader, FieldsReadTheSameWhicheverWayTheyGo) {
  // The cases cover signs, a missing digit on either side of the mark, an exponent, blanks around,
  // and 15 and 16 digits, near the limit of what a double holds exactly.
  for (const char* text : {"-3,5", "20", "+7,25", "0,1", ",5", "5,", "-0,0", "123456789012345", "1234567890123456",
                           "36,6000000000001", "1e3", "  -12,75 "}) {
    // The expected value comes from std::from_chars, which takes neither a comma, nor leading
    // blanks, nor a plus sign, so the text is brought to its form first: "+7,25" becomes "7.25".
    std::string point = text;
    std::replace(point.begin(), point.end(), ',', '.');
    while (!point.empty() && point.front() == ' ') point.erase(0, 1);
    while (!point.empty() && point.back() == ' ') point.pop_back();
    if (point.front() == '+') point.erase(0, 1);
    double expected = 0, read = 0;
    std::from_chars(point.data(), point.data() + point.size(), expected);
    ASSERT_TRUE(ReadTableNumber(text, DecimalMark::Comma, read)) << text;
    // Compared exactly, not nearly: a quick way that is off in the last bit would fail here.
    EXPECT_EQ(read, expected) << text;
    EXPECT_TRUE(IsTableNumber(text, DecimalMark::Comma)) << text;
  }
  // With a comma as the mark, a point is no part of a number. The words nan and infinity are
  // refused although std::from_chars takes them, and 1e400 is beyond a double. The test without a
  // value must agree with the reading each time.
  for (const char* text : {"", "-", "3.5", "1,2,3", "5 C", "--5", "nan", "-inf", "infinity", "1e400"}) {
    double read = 0;
    EXPECT_FALSE(ReadTableNumber(text, DecimalMark::Comma, read)) << text;
    EXPECT_FALSE(IsTableNumber(text, DecimalMark::Comma)) << text;
  }

  // One reader's lines in turn: a date kept from the line before is used
  // only where nothing carries it on.
  const struct {
    const char* field;
    DateLayout dates;
    bool reads;
    DateParts at;
  } lines[] = {
      {"1.3.20 10:00", DateLayout::DayMonthYearDots, true, {2020, 3, 1, 10, 0, 0}},
      {"1.3.2024 10:05:59", DateLayout::DayMonthYearDots, true, {2024, 3, 1, 10, 5, 0}},
      {"1.3.2024 9:07", DateLayout::DayMonthYearDots, true, {2024, 3, 1, 9, 7, 0}},
      {"1.3.2024 12:30 AM", DateLayout::DayMonthYearDots, true, {2024, 3, 1, 0, 30, 0}},
      {"1.3.20245 10:00", DateLayout::DayMonthYearDots, false, {}},
      {"1.3.2024 24:00", DateLayout::DayMonthYearDots, false, {}},
      {"1.3.2024 10:60:00", DateLayout::DayMonthYearDots, false, {}},
      {"1.3.2024", DateLayout::DayMonthYearDots, true, {2024, 3, 1, 0, 0, 0}},
      {"31.2.2024 10:00", DateLayout::DayMonthYearDots, false, {}},
  };
  // One cache serves all the lines, so their order matters. "1.3.20" is 2020 and also begins the
  // next line's "1.3.2024", and that in turn begins "1.3.20245"; a cache that compared only the
  // beginning would give the wrong year or take a wrong date.
  TableDateCache cache;
  for (const auto& line : lines) {
    TableTime t;
    // The clock's own field is empty and the flag false, since date and clock stand in one field
    // here. Seconds are dropped, not rounded: 10:05:59 is 10:05. 12:30 AM is 0:30, and a date
    // alone is midnight.
    EXPECT_EQ(ReadTableTime(line.field, {}, false, line.dates, t, cache), line.reads) << line.field;
    double days = 0;
    if (line.reads) ASSERT_TRUE(TryEncodeDate(line.at.year, line.at.month, line.at.day, days));
    // Exact again: the time must be the very double composed from the day, hour and minute.
    if (line.reads) EXPECT_EQ(t.time, ComposeDateTime(days, line.at.hour, line.at.minute)) << line.field;
  }
  TableTime t;
  // The clock now comes in a field of its own, with blanks around it, and the cache last used for
  // dotted dates must not disturb the year-first one.
  EXPECT_TRUE(ReadTableTime("2024-03-05", " 09:15:00 ", true, DateLayout::YearMonthDay, t, cache));
  EXPECT_NEAR(t.time, EncodeDateTime({2024, 3, 5, 9, 15, 0}), 1e-9);
  // 9 hours and 15 minutes make minute 555 of the day.
  EXPECT_EQ(t.minuteOfDay, 9 * 60 + 15);
}

// A line that cannot be read is counted and passed over, and the readings around it are kept. The
// first one is held with its number, its text and the reason, which the message puts together.
TEST(TableReader, CountsBadLinesAndNamesTheFirst) {
  TempDir dir;
  const TableFixture table = test::BadLinesTable();
  const TableReadCheck check = CheckTable(dir.write(table.name, table.bytes), ParseTableLayout(table.layout));
  EXPECT_EQ(check.readings, 3u);
  EXPECT_EQ(check.badLines, 3u);
  // A line number in the file, not a count; that it equals the number of bad lines is chance.
  EXPECT_EQ(check.firstBadLine, 3u);
  EXPECT_EQ(check.firstBadText, "05.03.2024 09:15;ошибка");
  EXPECT_EQ(BadLinesText(check),
            "строк не прочитано: 3, первая - строка 3 (температура не читается): 05.03.2024 09:15;ошибка");
  // The summary of the same file carries the same message as its notice, so the user hears of the
  // lost lines there too.
  EXPECT_EQ(TableFiles().Summary(dir.file(table.name), table.layout).notice, BadLinesText(check));
}

// Dates are looked for before numbers: the third table has dates but only words beside them, so it
// is the one refused for its numbers. An empty file fails at the dates.
TEST(TableReader, RefusesWhatIsNoTableInTheLoggerFilesWords) {
  TempDir dir;
  const struct {
    const char* bytes;
    const char* refusal;
  } cases[] = {{"Просто текст\nбез таблицы\n", "нет столбца дат"},
               {"Name;Place\nfridge;kitchen\nvan;yard\n", "нет столбца дат"},
               {"Date;Note\n05.03.2024 09:00;ok\n05.03.2024 09:10;fine\n", "нет столбца чисел"},
               {"", "нет столбца дат"}};
  for (const auto& c : cases) {
    const std::string path = dir.write("x.csv", c.bytes);
    const TableDetection found = DetectTable(path);
    EXPECT_FALSE(found.table) << c.bytes;
    EXPECT_EQ(found.refusal, c.refusal) << c.bytes;
    const ChosenReader chosen = ChooseReader(path);
    EXPECT_EQ(chosen.reader, nullptr);
    // With no reader to take the file, the reason given is the logger files' own, not the refusal
    // detection found.
    EXPECT_EQ(chosen.admission.reason, kOtherDeviceReason);
  }
}

// The logger files' reader is asked first, and a table is considered only for what it does not
// claim. Readers are compared by address, as each is one shared object.
TEST(TableReader, IsAskedOnlyAfterTheLoggerFilesReaderRefuses) {
  TempDir dir;
  const std::string table = dir.write("t.csv", test::SemicolonTable().bytes);
  const ChosenReader chosen = ChooseReader(table);
  EXPECT_EQ(chosen.reader, &TableFiles());
  // Without a layout the table reader takes nothing yet: it answers with a proposed layout and the
  // signature of the columns. Given a layout text, as below, it takes the file.
  EXPECT_EQ(chosen.admission.answer, Admission::Answer::AsksLayout);
  EXPECT_EQ(chosen.admission.layout, test::SemicolonTable().layout);
  EXPECT_EQ(chosen.admission.signature, "Дата и время | Температура, °C | Батарея");
  EXPECT_EQ(TableFiles().Admit(table, "delimiter=;").answer, Admission::Answer::Takes);

  // A logger file that holds semicolons and dates is still the logger files'.
  const std::string logger = dir.write("l.txt", test::Cp1251Lines({"Устройство - 21", "Значения температуры",
                                                                     " 05/03/2014 09:00 -  5,5;x"}));
  // The device line settles this, although the reading's line would also split at its semicolon.
  EXPECT_EQ(ChooseReader(logger).reader, &LoggerFiles());
  // And one of another device is refused as it always was, not offered as a table.
  const std::string other = dir.write("o.txt", test::Cp1251Lines({"Устройство - 22", "Значения температуры",
                                                                    " 05/03/2014 09:00 -  5,5;", " 05/03/2014 09:15 -  5,5;"}));
  // Device 22 instead of 21: two regular lines of dates and numbers are not enough to have it
  // offered as a table.
  const ChosenReader refused = ChooseReader(other);
  EXPECT_EQ(refused.reader, nullptr);
  EXPECT_EQ(refused.admission.reason, kOtherDeviceReason);
}

}  // namespace
}  // namespace vx
