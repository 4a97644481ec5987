// Tick label texts in a cell's number format, with the Russian decimal comma.
#include <gtest/gtest.h>

#include "chartdraw/AxisNumberFormat.h"

namespace vx::sheet {
namespace {

TEST(FormatAxisNumber, ShowsValuesAsTheirCellsDo) {
  const double march5at9 = 41703.375;  // 05.03.2014 09:00
  const struct {
    double value;
    const char* code;
    const char* text;
  } cases[] = {
      // "/" is the regional date separator: "." under Russian settings; a
      // slash escaped or quoted is a slash.
      {march5at9, "DD/MM/YY h:mm;@", "05.03.14 9:00"},
      {march5at9, "DD\\/MM\\/YY", "05/03/14"},
      {march5at9, "DD\"/\"MM", "05/03"},
      {march5at9 + 5.0 / 1440, "dd.mm.yyyy hh:mm", "05.03.2014 09:05"},
      // A serial a hair below midnight reads as the next day, as on the sheet.
      {41703.99999999, "DD/MM/YY h:mm;@", "06.03.14 0:00"},
      {0.5 + 1.0 / 86400, "h:mm:ss", "12:00:01"},
      {march5at9, "mm/yyyy", "03.2014"},
      {march5at9, "d\\-m\\-yy", "5-3-14"},
      {2.5, "General", "2,5"},
      {-10, "General", "-10"},
      {0.1 * 3, "General", "0,3"},
      {-0.0, "General", "0"},
      {1234567.125, "General", "1234567,125"},
      {2.5, "0.00", "2,50"},
      {-0.001, "0.0", "0,0"},
      {7, "0", "7"},
      {1.5e20, "General", "1,5E+20"},
      // Numbers no date can show stay numbers.
      {-1, "DD/MM/YY h:mm;@", "-1"},
      {1e300, "DD/MM/YY h:mm;@", "1E+300"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAxisNumber(c.value, c.code), c.text) << c.code << " " << c.value;
}

}  // namespace
}  // namespace vx::sheet
