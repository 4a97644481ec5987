#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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

// The value's rounded exponent is found without formatting it for the usual
// readings; every value, also those right at a rounding boundary, comes out
// as formatting it in full gives.
TEST(FormatCorrectedValue, MatchesTheFullRoundingNearEveryBoundary) {
  const auto reference = [](double v) {
    char e[64];
    std::snprintf(e, sizeof e, "%.7e", v);
    const int exponent = std::atoi(std::strchr(e, 'e') + 1);
    const int decimals = std::min(5, 8 - (exponent + 1));
    char f[64];
    std::snprintf(f, sizeof f, "%.*f", decimals, v);
    std::string text = f;
    if (decimals == 0) text += '.';
    text.append(static_cast<size_t>(5 - decimals), '0');
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    for (char& c : text)
      if (c == '.') c = ',';
    return text;
  };
  std::vector<double> values;
  for (double power = 0.01; power < 2e7; power *= 10)
    for (const double edge : {1 - 5e-9, 1.0, 1 - 5e-10, 1 - 4.9e-9, 1 - 5.1e-9})
      for (int ulps = -3; ulps <= 3; ++ulps) {
        double v = power * edge;
        for (int i = 0; i < std::abs(ulps); ++i) v = std::nextafter(v, ulps < 0 ? 0.0 : 1e300);
        values.push_back(v);
        values.push_back(-v);
      }
  for (int i = 0; i < 20000; ++i) values.push_back((i * 7919 % 200003) / 1000.0 - 100 + i * 1e-7);
  for (const double v : values) EXPECT_EQ(FormatCorrectedValue(v), reference(v)) << std::hexfloat << v;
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
