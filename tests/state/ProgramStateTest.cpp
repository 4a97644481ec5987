#include <gtest/gtest.h>

#include "state/ProgramState.h"

namespace vx {
namespace {

void ExpectDefaultStyles(const ProgramState& s) {
  const std::pair<int, TColor> colours[] = {{1, 0x800000}, {3, 0x00FFFF},  {16, 0xFFFFFF},
                                            {20, 0xA4A0A0}, {21, 0},       {256, 0}};
  for (const auto& [row, colour] : colours) EXPECT_EQ(s.SeriesColor[row], colour) << row;
  for (int row = 1; row <= kStyleTableSize; ++row) {
    EXPECT_EQ(s.SeriesMarkerStyle[row], 0) << row;
    EXPECT_EQ(s.SeriesMarkerForeColor[row], 0u) << row;
    EXPECT_EQ(s.SeriesMarkerBackColor[row], 0xFFFFFFu) << row;
    EXPECT_EQ(s.SeriesMarkerSize[row], 5) << row;
  }
}

void ExpectDefaultChartSettings(const ProgramState& s) {
  EXPECT_EQ(s.VerticalGridlines, "false");
  EXPECT_EQ(s.TempAxisStep, 0);
  EXPECT_EQ(s.TempAxisMin, AxisAuto);
  EXPECT_EQ(s.TempAxisMax, AxisAuto);
  EXPECT_EQ(s.TimeAxisStep, AxisAuto);
}

TEST(ProgramState, StartsWithTheDefaults) {
  const ProgramState s;
  ExpectDefaultStyles(s);
  ExpectDefaultChartSettings(s);
  EXPECT_EQ(s.TimeAxisMode, 0);
  EXPECT_EQ(s.TimeStepIndex, "");
  EXPECT_EQ(s.StrokaSt, 1);
  EXPECT_EQ(s.FileRowCount(), 0);
  EXPECT_TRUE(s.SourceFiles.empty());
  EXPECT_EQ(s.min, 0);
  EXPECT_EQ(s.m, 0);
}

// Each file's extent widens the range: before, inside and after what an
// earlier file loaded, and from nothing, also at the day count 0.
TEST(ProgramState, LoadedRangeWidensByEachFilesExtent) {
  const struct {
    std::optional<ReadingExtent> before;
    ReadingExtent file, after;
  } cases[] = {
      {ReadingExtent{41704, 41705}, {41703.375, 41703.5}, {41703.375, 41705}},
      {ReadingExtent{41700, 41710}, {41703, 41704}, {41700, 41710}},
      {ReadingExtent{41698, 41699}, {41703, 41704}, {41698, 41704}},
      {std::nullopt, {41703, 41704}, {41703, 41704}},
      {std::nullopt, {0, 0}, {0, 0}},
      {ReadingExtent{0, 0}, {41703, 41704}, {0, 41704}},
      {ReadingExtent{41703, 41704}, {-2, 0}, {-2, 41704}},
  };
  for (const auto& c : cases) {
    ProgramState s;
    if (c.before) s.WidenLoadedRange(*c.before);
    s.WidenLoadedRange(c.file);
    EXPECT_TRUE(s.AnyReadingLoaded);
    EXPECT_EQ(ReadingExtent({s.min, s.m}), c.after) << c.file.earliest << " " << c.file.latest;
  }
}

TEST(ProgramState, ResetRestoresDefaultsAndKeepsWhatItMustKeep) {
  ProgramState s;
  s.min = 41703;
  s.m = 41710;
  s.SourceFiles = {"/a.txt", "/b.txt"};
  s.UnloadedRememberedFiles = {{1, "/gone.txt"}};
  s.StrokaSt = 3;
  s.SeriesInclude[1] = 1;
  s.SeriesInclude[2] = 0;
  s.SeriesColor[3] = 0x123456;
  s.SeriesColor[40] = 0x654321;
  s.SeriesMarkerStyle[3] = 4;
  s.SeriesMarkerForeColor[3] = 0xFF;
  s.SeriesMarkerBackColor[3] = 0;
  s.SeriesMarkerSize[3] = 9;
  s.VerticalGridlines = "true";
  s.TimeAxisMode = 2;
  s.TimeStepIndex = "3";
  s.TimeAxisStep = 2;
  s.TempAxisStep = 5;
  s.TempAxisMin = -30;
  s.TempAxisMax = 10;
  s.StartupDir = "/data";

  s.Reset();

  EXPECT_EQ(s.min, 0);
  EXPECT_EQ(s.m, 0);
  EXPECT_TRUE(s.SourceFiles.empty());
  EXPECT_TRUE(s.UnloadedRememberedFiles.empty());
  EXPECT_EQ(s.StrokaSt, 1);
  ExpectDefaultStyles(s);
  ExpectDefaultChartSettings(s);
  // Left as they were.
  EXPECT_EQ(s.TimeAxisMode, 2);
  EXPECT_EQ(s.TimeStepIndex, "3");
  EXPECT_EQ(s.SeriesInclude[1], 1);
  EXPECT_EQ(s.SeriesInclude[2], 0);
  EXPECT_EQ(s.StartupDir, "/data");
}

}  // namespace
}  // namespace vx
