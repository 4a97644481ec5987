#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/ReportButton.h"

namespace vx {
namespace {

ReportControls TwoRows() {
  ReportControls controls;
  controls.seriesNames = {"Камера 1", "Камера 2"};
  controls.range = {"05.03.2014", "9", "00", "12.03.2014", "17", "30"};
  controls.saveDir = "/srv/Отчёты";
  controls.title = "Склад А";
  controls.pdf = true;
  controls.statisticsSheet = true;
  return controls;
}

TEST(ReportButton, NothingRunsWhileNoListedRowIsIncluded) {
  ProgramState state;
  state.SeriesInclude[1] = state.SeriesInclude[2] = 0;
  // A flag beyond the listed rows counts for nothing.
  state.SeriesInclude[3] = 1;
  EXPECT_EQ(PrepareReport(state, TwoRows(), false).message, kNothingIncluded);
  // After Reset the list has no rows at all.
  EXPECT_EQ(PrepareReport(state, ReportControls{}, false).message, kNothingIncluded);
}

TEST(ReportButton, RequestCarriesWhatTheControlsHold) {
  ProgramState state;
  state.SeriesInclude[1] = 0;
  state.SeriesInclude[2] = 1;
  const PreparedReport prepared = PrepareReport(state, TwoRows(), true);
  ASSERT_EQ(prepared.message, "");
  const ReportRequest& request = prepared.request;
  EXPECT_EQ(request.seriesNames, (std::vector<std::string>{"Камера 1", "Камера 2"}));
  EXPECT_EQ(request.state, &state);
  EXPECT_EQ(request.range.fromDate, "05.03.2014");
  EXPECT_EQ(request.range.toMinute, "30");
  EXPECT_EQ(request.saveDir, "/srv/Отчёты");
  EXPECT_EQ(request.title, "Склад А");
  EXPECT_TRUE(request.pdf);
  EXPECT_TRUE(request.statisticsSheet);
  EXPECT_TRUE(request.showWhenDone);
  EXPECT_FALSE(request.collectStatistics);

  ReportControls plain = TwoRows();
  plain.pdf = plain.statisticsSheet = false;
  const ReportRequest quiet = PrepareReport(state, plain, false).request;
  EXPECT_FALSE(quiet.pdf);
  EXPECT_FALSE(quiet.statisticsSheet);
  EXPECT_FALSE(quiet.showWhenDone);
}

}  // namespace
}  // namespace vx
