#pragma once
// vexplot-report started as a user starts it, for the tests that run it: its
// exit status and what it printed, and what it left in a folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/DateTime.h"
#include "tests/support/TempDir.h"

namespace vx::cli {

inline constexpr TDateTime k05March0900 = 41703.375;

struct ExeRun {
  int status = -1;  // -1 when it did not end by itself (a signal)
  std::string out, err;
  std::vector<std::string> OutLines() const;
};

// With `fileSizeLimit` (KiB), run under a shell that caps the size of the
// files the program may write, so that a save fails part-way as on a full
// disk.
ExeRun RunReportExe(const std::vector<std::string>& args, const std::string& workingDir = "",
                    int fileSizeLimit = 0);
// Every run started at once, each with its own arguments; waits for all.
std::vector<ExeRun> RunReportExeTogether(const std::vector<std::vector<std::string>>& argsOfEach);

// Every part of the package, one after the other: enough to find a text or a
// value wherever the workbook keeps it.
std::string WorkbookXml(const std::string& path, const std::string& part = "");
// The names in `dir`, hidden ones included, sorted.
std::vector<std::string> FilesIn(const std::string& dir);
// Quarter-hour readings 100.25, 101.25, ... from `first`: each value tells
// which reading it was.
std::string WriteNumbered(const test::TempDir& dir, const std::string& name, TDateTime first,
                          double base = 100.25);
bool Has(const std::string& text, const std::string& part);

class ReportExe : public ::testing::Test {
 protected:
  void SetUp() override;
  test::TempDir in;
  std::string out;  // a folder of its own for the reports
};

}  // namespace vx::cli
