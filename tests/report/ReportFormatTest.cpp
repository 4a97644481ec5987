#include <gtest/gtest.h>

#include <ctime>

#include "report/ReportFormat.h"
#include "tests/support/TempDir.h"

namespace vx {
namespace {

TEST(FormatCorrectedValue, FixedFiveDecimalsAfterEightSignificantDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {23.5, "23,50000"},
      {-7.25, "-7,25000"},
      {123.4567891, "123,45679"},
      {1234.567891, "1234,56790"},       // only eight significant digits survive
      {1234567.891, "1234567,90000"},
      {12345678.4, "12345678,00000"},
      {0, "0,00000"},
      {-0.000001, "0,00000"},            // no "-0" for a value that rounds to zero
      {99999.999996, "100000,00000"},    // rounding carries into a new digit
      {123456789.0, "1,2345679E8"},      // past eight integer digits: exponent form
      {99999999.7, "1E8"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCorrectedValue(c.value), c.text) << c.value;
}

TEST(CorrectReading, NeutralCorrectionGivesTheReadingBack) {
  EXPECT_EQ(CorrectReading(20.0, 1.5, -0.5), 29.5);
  EXPECT_EQ(CorrectReading(-17.73, 1, 0), -17.73);
  EXPECT_EQ(FormatCorrectedValue(CorrectReading(0.1, 3, 0)), "0,30000");
}

TEST(ReportName, StampAndBaseName) {
  std::tm t{};
  t.tm_mday = 14;
  t.tm_mon = 11;
  t.tm_year = 125;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(ReportTimeStamp(t), "141225_090507");
  EXPECT_EQ(MakeReportBaseName("/data/out", "141225_090507"), "/data/out/Vexplot-141225_090507");
  EXPECT_EQ(MakeReportBaseName("/data/out/", "141225_090507"), "/data/out/Vexplot-141225_090507");
  EXPECT_EQ(MakeReportBaseName("", "141225_090507"), "Vexplot-141225_090507");
}

TEST(ReportName, ATakenWorkbookOrPdfNameGetsTheNextFreeSuffix) {
  test::TempDir dir;
  const std::string base = dir.file("Vexplot-141225_090507");
  EXPECT_EQ(UniqueReportBaseName(base), base);
  dir.write("Vexplot-141225_090507.xlsx", "x");
  EXPECT_EQ(UniqueReportBaseName(base), base + "_2");
  dir.write("Vexplot-141225_090507_2.pdf", "x");  // a PDF alone also blocks the name
  EXPECT_EQ(UniqueReportBaseName(base), base + "_3");
}

}  // namespace
}  // namespace vx
