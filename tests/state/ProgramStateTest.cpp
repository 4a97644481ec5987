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

// A row taken out: the range is made of the rows that stay, a reading at
// 30.12.1899 00:00 among them, and nothing loaded once none has readings.
TEST(ProgramState, RemovingARowKeepsTheLoadedRangeApartFromItsValue) {
  ProgramState s;
  s.SourceFiles = {"/a.txt", "/b.txt", "/c.txt"};
  s.StrokaSt = 4;
  s.SeriesExtent[1] = ReadingExtent{41703, 41704};
  s.SeriesExtent[2] = ReadingExtent{0, 0};
  for (int r = 1; r <= 2; ++r) s.WidenLoadedRange(*s.SeriesExtent[static_cast<size_t>(r)]);
  s.RemoveRow(1);
  EXPECT_TRUE(s.AnyReadingLoaded);
  EXPECT_EQ(ReadingExtent({s.min, s.m}), (ReadingExtent{0, 0}));
  s.RemoveRow(1);
  EXPECT_FALSE(s.AnyReadingLoaded);  // the file left has no readings
}

TEST(ProgramState, ResetRestoresDefaultsAndKeepsWhatItMustKeep) {
  ProgramState s;
  s.min = 41703;
  s.m = 41710;
  s.SourceFiles = {"/a.txt", "/b.txt"};
  s.UnloadedRememberedFiles = {{1, "/gone.txt", ""}};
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

// A row taken out leaves every per-row table as if its file had never been
// loaded: the rows after it move up with everything of theirs, the entry the
// last row frees is a fresh row's, and what is kept beside the rows keeps
// its place among them.
TEST(ProgramState, RemovedRowLeavesTheTablesAsIfNeverLoaded) {
  ProgramState s;
  s.SourceFiles = {"/a.txt", "/b.txt", "/c.txt"};
  s.StrokaSt = 4;
  s.SeriesInclude[1] = s.SeriesInclude[3] = 1;
  s.SeriesColor[2] = 0x111111;
  s.SeriesColor[3] = 0x222222;
  s.SeriesMarkerStyle[3] = 4;
  s.SeriesMarkerForeColor[3] = 0xFF;
  s.SeriesMarkerBackColor[3] = 0xAA;
  s.SeriesMarkerSize[3] = 9;
  s.SeriesLimits[3] = AlarmLimits{8, 2, 30, std::nullopt};
  s.SeriesExtent[1] = ProgramState::ReadingExtent{41700, 41701};
  s.SeriesExtent[2] = ProgramState::ReadingExtent{41690, 41720};
  s.SeriesExtent[3] = ProgramState::ReadingExtent{41705, 41712};
  s.SeriesUntickedByZoom[3] = true;
  s.SeriesMissingTick[3] = false;
  s.min = 41690;
  s.m = 41720;
  s.MarkerRow = 3;
  s.UnloadedRememberedFiles = {{1, "/away1.txt", ""}, {2, "/away2.txt", ""}};
  ProgramState::RowSetup kept;
  kept.path = "/kept.txt";
  s.UnloadedSetupRows = {{3, kept}};

  s.RemoveRow(2);

  EXPECT_EQ(s.SourceFiles, (std::vector<std::string>{"/a.txt", "/c.txt"}));
  EXPECT_EQ(s.StrokaSt, 3);
  EXPECT_EQ(s.SeriesInclude[2], 1);
  EXPECT_EQ(s.SeriesColor[2], 0x222222u);
  EXPECT_EQ(s.SeriesMarkerStyle[2], 4);
  EXPECT_EQ(s.SeriesMarkerForeColor[2], 0xFFu);
  EXPECT_EQ(s.SeriesMarkerBackColor[2], 0xAAu);
  EXPECT_EQ(s.SeriesMarkerSize[2], 9);
  EXPECT_EQ(s.SeriesLimits[2], (AlarmLimits{8, 2, 30, std::nullopt}));
  EXPECT_TRUE(s.SeriesUntickedByZoom[2]);
  EXPECT_EQ(s.SeriesMissingTick[2], std::optional<bool>(false));
  EXPECT_EQ(s.MarkerRow, 2);
  // Row 3 is a row never loaded.
  EXPECT_EQ(s.SeriesInclude[3], 0);
  EXPECT_EQ(s.SeriesColor[3], kDefaultPalette[2]);
  EXPECT_EQ(s.SeriesMarkerStyle[3], 0);
  EXPECT_EQ(s.SeriesMarkerForeColor[3], 0u);
  EXPECT_EQ(s.SeriesMarkerBackColor[3], 0xFFFFFFu);
  EXPECT_EQ(s.SeriesMarkerSize[3], 5);
  EXPECT_FALSE(s.SeriesLimits[3]);
  EXPECT_FALSE(s.SeriesExtent[3]);
  EXPECT_FALSE(s.SeriesUntickedByZoom[3]);
  EXPECT_FALSE(s.FileMissing(3));
  // The loaded range of the rows that stay.
  EXPECT_EQ(s.min, 41700);
  EXPECT_EQ(s.m, 41712);
  // Kept entries after the removed one stand one entry earlier.
  EXPECT_EQ(s.UnloadedRememberedFiles[0].before, 1u);
  EXPECT_EQ(s.UnloadedRememberedFiles[1].before, 1u);
  EXPECT_EQ(s.UnloadedSetupRows[0].before, 2u);

  // The last row gone: nothing loaded, the first row's colour for the next.
  s.RemoveRow(2);
  s.RemoveRow(1);
  EXPECT_EQ(s.StrokaSt, 1);
  EXPECT_EQ(s.min, 0);
  EXPECT_EQ(s.m, 0);
  EXPECT_EQ(s.SeriesColor[1], kDefaultPalette[0]);
  EXPECT_EQ(s.MarkerRow, 0);
  s.RemoveRow(1);  // no such row: nothing
  EXPECT_EQ(s.StrokaSt, 1);
}

}  // namespace
}  // namespace vx
