// Cells streamed into a block are kept in a file beside the workbook and
// come out of every reading of the sheet (saving, both cell writings, values,
// formats, the chart's points) as the same cells typed as texts would.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>

#include "common/DateTime.h"
#include "pdfexport/SheetExport.h"
#include "spreadsheet/EngineInternal.h"
#include "tests/support/TempDir.h"
#include "xlsx/Saving.h"
#include "zip/ZipReader.h"

using namespace vx::sheet;

namespace {

// Texts of every kind typed input makes: dates with and without their time
// (also before the date system's day 0), numbers in their usual and odd
// forms, texts (with characters XML escapes, a blank at either end, the
// format's own escape), and an empty entry.
const std::vector<std::string> kFirstColumn = {
    "05.03.2014 09:00", "05.03.2014", "05.03.2014 23:59", "12,5",  "05.03.2014 09:00x", " a & <b> ",
    "_x0041_",          "",           "01.01.1899 09:15", "31.12.1899 00:01", "1,5E300", "-0"};
const std::vector<std::string> kSecondColumn = {"23,50000", "-7,25000", "0,00001",  "1,2345679E9", "99999999,5",
                                                "0,1",      "-0,00000", "41703,375", "0,30000000000000004"};

// The same sheet made twice, its blocks typed as texts or streamed: a file
// row's title and captions, a block of odd cells, and a block of many
// readings (dates on whole minutes, values of five decimals, many pieces).
struct TwoWays {
  Application app;
  Workbook* wb = nullptr;
  Worksheet* data = nullptr;
  static constexpr int kReadings = 20000;

  TwoWays(bool streamed, const std::string& saveAs) {
    app.SetOpenOnShow(false);
    wb = &app.Workbooks().Add();
    wb->SaveAs(saveAs);
    data = &wb->Sheets(2);
    Range title = data->Range(data->Cells(1, 1), data->Cells(1, 2));
    title.Merge(false);
    title.SetNumberFormat("@");
    title.SetValue2("Логгер");
    title.Font().SetBold(true);
    data->Cells(2, 2).SetColumnWidth(15);

    std::vector<std::vector<std::string>> odd, many;
    for (size_t i = 0; i < 60; ++i) odd.push_back({kFirstColumn[i % kFirstColumn.size()], kSecondColumn[i % kSecondColumn.size()]});
    for (int i = 0; i < kReadings; ++i) {
      const int minute = 9 * 60 + 15 * i;
      char time[16], value[32];
      std::snprintf(time, sizeof time, " %d:%02d", minute % 1440 / 60, minute % 60);
      std::snprintf(value, sizeof value, "%.5f", 4 + 3 * std::sin(i / 7.0));
      std::string v = value;
      std::replace(v.begin(), v.end(), '.', ',');
      many.push_back({vx::FormatDate(41703 + minute / 1440) + time, v});
    }
    Put(streamed, 3, 1, odd);
    Put(streamed, 3, 5, many);
  }

  void Put(bool streamed, int row, int column, const std::vector<std::vector<std::string>>& table) {
    const int last = row + static_cast<int>(table.size()) - 1;
    Range block = data->Range(data->Cells(row, column), data->Cells(last, column + 1));
    if (streamed) {
      CellStream stream(*data, row, column, 2);
      for (const auto& line : table)
        for (const std::string& text : line) stream.Add(ReadTypedInput(text));
      EXPECT_EQ(stream.Commit().Ref(), block.Ref());
    } else {
      block.SetFormulaR1C1Local(table);
    }
    block.Borders().SetLineStyle(xlContinuous);
    block.SetHorizontalAlignment(xlCenter);
    data->Range(data->Cells(row, column), data->Cells(last, column)).SetNumberFormatLocal("ДД/ММ/ГГ Ч:ММ;@");
  }
};

// Every part of two saved workbooks alike, but the time they were made.
void ExpectSameParts(const std::string& a, const std::string& b) {
  const ZipReader left(a), right(b);
  ASSERT_EQ(left.Entries().size(), right.Entries().size());
  for (size_t i = 0; i < left.Entries().size(); ++i) {
    const std::string& name = left.Entries()[i].name;
    ASSERT_EQ(name, right.Entries()[i].name);
    if (name == "docProps/core.xml") continue;
    EXPECT_EQ(ReadZipEntry(a, name), ReadZipEntry(b, name)) << name;
  }
}

}  // namespace

TEST(CellStream, StreamedBlocksSaveAsTheSameCellsTypedAsTexts) {
  vx::test::TempDir dir;
  TwoWays typed(false, dir.file("typed.xlsx")), streamed(true, dir.file("streamed.xlsx"));
  // The readings are kept on disk, not as cells in memory.
  EXPECT_LT(streamed.data->Storage().columns[4].Rows(), 3);
  ASSERT_TRUE(streamed.data->Storage().columns[4].spilled);
  ASSERT_TRUE(streamed.data->Storage().columns[5].spilled);
  EXPECT_GT(streamed.data->Storage().columns[5].spilled->pieces.size(), 3u);

  typed.wb->Save();
  streamed.wb->Save();
  ExpectSameParts(typed.wb->FullName(), streamed.wb->FullName());
  // The library's own cell writing reads the streamed cells too.
  SaveOptions library;
  library.cellsThroughLibrary = true;
  SaveWorkbookFile(*typed.wb, dir.file("typed-library.xlsx"), library);
  SaveWorkbookFile(*streamed.wb, dir.file("streamed-library.xlsx"), library);
  ExpectSameParts(dir.file("typed-library.xlsx"), dir.file("streamed-library.xlsx"));
  // Nothing but the workbooks is left in their folder: the cells' file has no name.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 4);
}

TEST(CellStream, StreamedCellsReadBackAsTypedOnes) {
  vx::test::TempDir dir;
  TwoWays typed(false, dir.file("typed.xlsx")), streamed(true, dir.file("streamed.xlsx"));
  EXPECT_EQ(streamed.data->UsedRows(), typed.data->UsedRows());
  EXPECT_EQ(streamed.data->UsedColumns(), typed.data->UsedColumns());
  EXPECT_EQ(streamed.data->ColumnWidth(5), typed.data->ColumnWidth(5));
  EXPECT_EQ(streamed.data->ColumnWidth(1), typed.data->ColumnWidth(1));
  // Cells at the ends of the blocks and of their pieces.
  std::vector<int> rows = {1, 2, 3, 4, 10, 62, 63, 64, TwoWays::kReadings + 2, TwoWays::kReadings + 3};
  for (const auto& piece : streamed.data->Storage().columns[5].spilled->pieces)
    for (int row : {piece.firstRow - 1, piece.firstRow, piece.firstRow + piece.rows - 1}) rows.push_back(row);
  for (int row : rows)
    for (int col = 1; col <= 7; ++col) {
      SCOPED_TRACE(std::to_string(row) + ", " + std::to_string(col));
      EXPECT_EQ(streamed.data->Value(row, col), typed.data->Value(row, col));
      EXPECT_EQ(streamed.data->NumberFormatAt(row, col), typed.data->NumberFormatAt(row, col));
    }
  // A chart on the blocks draws the same points, all of them or thinned.
  for (TwoWays* book : {&typed, &streamed}) {
    Chart& chart = book->wb->Charts().Add();
    chart.SetSourceData(book->data->Range(book->data->Cells(3, 5), book->data->Cells(TwoWays::kReadings + 2, 6)));
    Series& odd = chart.SeriesCollection().NewSeries();
    odd.SetXValues("=Лист2!R3C1:R62C1");
    odd.SetValues("=Лист2!R3C2:R62C2");
  }
  for (int columns : {0, 300}) {
    const ChartPicture a = ToChartPicture(*typed.wb->AllCharts().front(), columns);
    const ChartPicture b = ToChartPicture(*streamed.wb->AllCharts().front(), columns);
    ASSERT_EQ(a.series.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
      EXPECT_EQ(a.series[s].y.size(), b.series[s].y.size());
      for (size_t i = 0; i < a.series[s].y.size() && i < b.series[s].y.size(); ++i) {
        // NaN where a cell holds text; compared by their bits.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.series[s].x[i]), std::bit_cast<std::uint64_t>(b.series[s].x[i]));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(a.series[s].y[i]), std::bit_cast<std::uint64_t>(b.series[s].y[i]));
      }
    }
    if (columns) {
      EXPECT_LE(b.series[0].x.size(), 4u * columns);
    }
  }
}

// Any other change to a streamed cell brings its block into memory first,
// and then does what it does to typed cells.
TEST(CellStream, ChangingAStreamedCellChangesItAsATypedOne) {
  vx::test::TempDir dir;
  TwoWays typed(false, dir.file("typed.xlsx")), streamed(true, dir.file("streamed.xlsx"));
  const std::vector<std::function<void(Worksheet&)>> changes = {
      [](Worksheet& s) { s.Cells(100, 5).SetValue2("изменено"); },
      [](Worksheet& s) { s.Range(s.Cells(4000, 5), s.Cells(4100, 6)).Font().SetBold(true); },
      [](Worksheet& s) { s.Range(s.Cells(10, 1), s.Cells(11, 2)).Merge(false); },
      [](Worksheet& s) { s.Range(s.Cells(3, 5), s.Cells(TwoWays::kReadings + 10, 6)).SetHorizontalAlignment(xlLeft); },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    SCOPED_TRACE(i);
    changes[i](*typed.data);
    changes[i](*streamed.data);
    typed.wb->Save();
    streamed.wb->Save();
    ExpectSameParts(typed.wb->FullName(), streamed.wb->FullName());
  }
}

TEST(CellStream, RefusesCellsItCannotTakeAndLeavesNothingWhenDropped) {
  vx::test::TempDir dir;
  Application app;
  Workbook& wb = app.Workbooks().Add();
  wb.SaveAs(dir.file("book.xlsx"));
  Worksheet& sheet = wb.Sheets(1);
  sheet.Cells(5, 1).SetValue2(1.0);
  sheet.Cells(7, 3).Borders().SetLineStyle(xlContinuous);
  sheet.Range("E1:F4").Merge(false);
  EXPECT_THROW(CellStream(sheet, 3, 1, 2), SheetError);  // a value below the top
  EXPECT_THROW(CellStream(sheet, 3, 2, 2), SheetError);  // a format
  EXPECT_THROW(CellStream(sheet, 4, 5, 1), SheetError);  // a merged area
  EXPECT_THROW(CellStream(sheet, 1, 16384, 2), SheetError);  // past the last column
  {
    CellStream stream(sheet, 1, 8, 2);
    EXPECT_THROW(stream.Commit(), SheetError);  // nothing streamed
    stream.AddNumber(1);
    EXPECT_THROW(stream.Commit(), SheetError);  // half a row
    EXPECT_THROW(stream.AddNumber(NAN), SheetError);
    EXPECT_THROW(stream.AddDateTime(INFINITY, true), SheetError);
  }
  {
    CellStream stream(sheet, 1048576, 10, 1);
    stream.AddNumber(1);
    EXPECT_THROW(stream.AddNumber(2), SheetError);  // past the last row
  }
  const std::uint64_t before = wb.CellSpill().Size();
  {
    CellStream dropped(sheet, 20, 12, 2);
    for (int i = 0; i < 100000; ++i) dropped.AddNumber(i * 0.25);
  }
  EXPECT_EQ(wb.CellSpill().Size(), before);
  EXPECT_EQ(sheet.UsedColumns(), 3);
  EXPECT_EQ(sheet.UsedRows(), 7);
  EXPECT_EQ(sheet.Value(20, 12), CellValue{});
}
