// The layout of a delimited table in its text form: what the command line
// takes, a setup keeps and the settings file remembers.
#include <gtest/gtest.h>

#include "loggerfile/TableLayout.h"

namespace vx {
namespace {

// Columns count from 1 in the text and from 0 in the layout, so time=1 is held as column 0 and
// temp=3 as column 2. The writer keeps an order of its own: temp, given before dates here, comes
// back after decimal.
TEST(TableLayout, ReadsTheCommandLinesTextAndWritesItBack) {
  const TableLayout layout =
      ParseTableLayout("delimiter=;,skip=3,time=1,temp=3,dates=dd.mm.yyyy,decimal=comma,unit=C");
  EXPECT_EQ(layout.delimiter, ';');
  EXPECT_EQ(layout.skip, 3u);
  EXPECT_EQ(layout.timeColumn, 0u);
  // A single number after time means that date and clock share one column, so no clock column is
  // set.
  EXPECT_FALSE(layout.clockColumn);
  EXPECT_EQ(layout.temperatureColumn, 2u);
  EXPECT_EQ(layout.dates, DateLayout::DayMonthYearDots);
  EXPECT_EQ(layout.decimal, DecimalMark::Comma);
  EXPECT_EQ(layout.unit, TemperatureUnit::Celsius);
  EXPECT_EQ(TableLayoutText(layout), "delimiter=;,skip=3,time=1,dates=dd.mm.yyyy,decimal=comma,temp=3,unit=C");
}

// The layouts are compared as values, not as text, so a field the writer left out would show up
// wherever it differs from its default. The first layout stays all default.
TEST(TableLayout, EveryValueGoesRoundTheTextForm) {
  std::vector<TableLayout> layouts(5);
  layouts[1].delimiter = ',';
  layouts[1].dates = DateLayout::YearMonthDay;
  layouts[1].decimal = DecimalMark::Point;
  layouts[1].humidityColumn = 3;
  layouts[2].delimiter = '\t';
  layouts[2].dates = DateLayout::MonthDayYearSlashes;
  layouts[2].unit = TemperatureUnit::Fahrenheit;
  layouts[2].encoding = TableEncoding::Utf16;
  layouts[3].delimiter = kBlanksDelimiter;
  // The clock stands in the second column, which moves the temperature to the third.
  layouts[3].clockColumn = 1;
  layouts[3].temperatureColumn = 2;
  layouts[3].header = false;
  layouts[3].encoding = TableEncoding::Windows1251;
  layouts[4].dates = DateLayout::DayMonthYearSlashes;
  layouts[4].encoding = TableEncoding::Utf8;
  layouts[4].skip = 12;
  for (const TableLayout& layout : layouts) {
    const std::string text = TableLayoutText(layout);
    EXPECT_EQ(ParseTableLayout(text), layout) << text;
  }
}

// The comma both parts the settings and may be a delimiter itself. In "delimiter=,,skip=1" the
// first comma is the value and the second ends the part; at the end of the text a single comma is
// enough.
TEST(TableLayout, TakesTheDelimitersEveryWayTheyAreWritten) {
  const struct {
    const char* text;
    char delimiter;
  } cases[] = {{"delimiter=,,skip=1", ','}, {"skip=1,delimiter=,", ','}, {"delimiter=comma", ','},
               {"delimiter=\t", '\t'},      {"delimiter=tab", '\t'},     {"delimiter=blanks", kBlanksDelimiter},
               {"delimiter=;", ';'}};
  for (const auto& c : cases) EXPECT_EQ(ParseTableLayout(c.text).delimiter, c.delimiter) << c.text;
  // The part after the doubled comma must still be read, not swallowed by the delimiter.
  EXPECT_EQ(ParseTableLayout("delimiter=,,skip=1").skip, 1u);
  // Date in the first column and clock in the second, held as 1 counting from 0; iso is another
  // way to write the year-first dates.
  const TableLayout apart = ParseTableLayout("time=1+2,dates=iso");
  EXPECT_EQ(apart.clockColumn, 1u);
  EXPECT_EQ(apart.dates, DateLayout::YearMonthDay);
}

// The error must quote the part at fault: column 0 is refused because columns count from 1, a
// repeated temp is named by its second value, and "time=1+" lacks the clock's column.
TEST(TableLayout, RefusesAWrongPartNamingIt) {
  const struct {
    const char* text;
    const char* named;
  } cases[] = {{"delimiter=;,skip=x", "\"skip=x\""},      {"colour=red", "\"colour=red\""},
               {"temp=0", "\"temp=0\""},                  {"temp=2,temp=3", "\"temp=3\""},
               {"dates=yyyy.dd.mm", "\"dates=yyyy.dd.mm\""}, {"unit=K", "\"unit=K\""},
               {"time=1+", "\"time=1+\""},                {"skip", "\"skip\""}};
  for (const auto& c : cases) {
    try {
      ParseTableLayout(c.text);
      // Reached only when the wrong text was taken without an exception.
      ADD_FAILURE() << c.text;
    } catch (const TableLayoutError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

// Blanks and quotes around a name are dropped before the names are joined; no names give an empty
// signature.
TEST(TableLayout, SignatureIsTheColumnNamesTrimmed) {
  EXPECT_EQ(HeaderSignature({" \"Дата\"", "Температура, °C ", "RH"}), "Дата | Температура, °C | RH");
  EXPECT_EQ(HeaderSignature({}), "");
  EXPECT_EQ(LayoutDoubtsText({LayoutDoubt::DayMonthOrder}), "не определен порядок дня и месяца");
}

}  // namespace
}  // namespace vx
