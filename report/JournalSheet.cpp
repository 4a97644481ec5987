#include "report/JournalSheet.h"

#include <map>
#include <utility>

#include "report/SheetFit.h"
#include "stats/StatisticsTable.h"

namespace vx {
namespace {

using namespace sheet;
using Kind = JournalCell::Kind;

constexpr const char* kDateFormat = "DD.MM.YYYY";
constexpr const char* kTimeFormat = "hh:mm";
constexpr const char* kTemperatureFormat = "0.00";  // shown with the decimal comma
constexpr const char* kMinutesFormat = "0";
// Room in the column "Подпись" for a signature by hand, as wide as a line of this.
constexpr const char* kSignatureRoom = "________________";

// A day's note that begins with "тревога" stands out.
bool AlarmNote(const JournalCell& cell) { return cell.kind == Kind::Text && cell.text.rfind(kAlarmText, 0) == 0; }

void WriteText(Range cell, const std::string& text, bool bold = false) {
  cell.SetNumberFormat("@");
  cell.SetValue2(text);
  if (bold) cell.Font().SetBold(true);
}

// The cell's value; its format goes with its column, set once for the table.
void WriteValue(Range cell, const JournalCell& value) {
  switch (value.kind) {
    case Kind::Empty: break;
    case Kind::Text: WriteText(cell, value.text, AlarmNote(value)); break;
    case Kind::Date:
    case Kind::Time:
    case Kind::Temperature:
    case Kind::Minutes: cell.SetValue2(value.number); break;
  }
}

const char* FormatOf(Kind kind) {
  switch (kind) {
    case Kind::Date: return kDateFormat;
    case Kind::Time: return kTimeFormat;
    case Kind::Temperature: return kTemperatureFormat;
    case Kind::Minutes: return kMinutesFormat;
    case Kind::Empty:
    case Kind::Text: break;
  }
  return nullptr;
}

// The texts each column's width is made of. A number's text grows with its
// distance from zero, and every digit is as wide as another: of the numbers
// of a column only the lowest and the highest need measuring, which spares
// measuring a year of days cell by cell. Texts are measured as they come.
class ColumnTexts {
 public:
  void Add(ColumnFit& fit, int column, const JournalCell& cell) {
    if (cell.kind == Kind::Empty) return;
    if (cell.kind == Kind::Text) {
      fit.OneLine(column, cell.text, AlarmNote(cell));
      return;
    }
    Extremes& e = numbers_[{column, cell.kind}];
    if (!e.any || cell.number < e.lowest) e.lowest = cell.number;
    if (!e.any || cell.number > e.highest) e.highest = cell.number;
    e.any = true;
  }

  void Apply(ColumnFit& fit) const {
    for (const auto& [key, e] : numbers_)
      for (double value : {e.lowest, e.highest}) fit.OneLine(key.first, JournalCellText({key.second, value, {}}));
  }

 private:
  struct Extremes {
    bool any = false;
    double lowest = 0, highest = 0;
  };
  std::map<std::pair<int, Kind>, Extremes> numbers_;
};

class SheetWriter {
 public:
  SheetWriter(Worksheet& ws, const JournalColumns& columns) : ws_(ws), columns_(columns) {}

  void Line(const std::string& text, bool bold = false) { WriteText(ws_.Cells(row_++, 1), text, bold); }
  void Skip() { ++row_; }

  void Table(const NamedJournal& series, const JournalMonth& month) {
    const std::vector<std::string> heading = JournalTableHeading(series, month);
    for (size_t i = 0; i < heading.size(); ++i) Line(heading[i], i == 0);
    const std::vector<std::string> captions = JournalCaptions(columns_);
    const int width = static_cast<int>(captions.size());
    const int captionRow = row_++;
    for (int c = 0; c < width; ++c) {
      Range caption = ws_.Cells(captionRow, c + 1);
      caption.SetValue2(captions[static_cast<size_t>(c)]);
      caption.Font().SetBold(true);
      caption.SetWrapText(true);
      caption.SetVerticalAlignment(xlCenter);
      fit_.Caption(c + 1, captions[static_cast<size_t>(c)]);
    }
    // Each column's format once for the table, from the kind of its cells;
    // a text among numbers keeps its own.
    std::vector<std::vector<JournalCell>> lines;
    for (size_t d = month.firstDay; d < month.firstDay + month.dayCount; ++d)
      lines.push_back(JournalLine(series.journal, series.journal.days[d], columns_));
    const int firstRow = row_, lastRow = row_ + static_cast<int>(lines.size()) - 1;
    for (int c = 0; c < width && !lines.empty(); ++c)
      for (const auto& cells : lines)
        if (const char* format = FormatOf(cells[static_cast<size_t>(c)].kind)) {
          ws_.Range(ws_.Cells(firstRow, c + 1), ws_.Cells(lastRow, c + 1)).SetNumberFormat(format);
          break;
        }
    for (const auto& cells : lines) {
      for (int c = 0; c < width; ++c) {
        const JournalCell& cell = cells[static_cast<size_t>(c)];
        WriteValue(ws_.Cells(row_, c + 1), cell);
        texts_.Add(fit_, c + 1, cell);
      }
      ++row_;
    }
    fit_.OneLine(width, kSignatureRoom);
    Range table = ws_.Range(ws_.Cells(captionRow, 1), ws_.Cells(lastRow, width));
    table.Borders().SetLineStyle(xlContinuous);
    table.SetHorizontalAlignment(xlCenter);
    table.SetVerticalAlignment(xlCenter);
    ws_.Cells(captionRow, 1).AutoFitRows();
    ++row_;
  }

  void Finish() {
    texts_.Apply(fit_);
    fit_.Apply(ws_);
  }

 private:
  Worksheet& ws_;
  const JournalColumns& columns_;
  ColumnFit fit_;
  ColumnTexts texts_;
  int row_ = 1;
};

}  // namespace

void WriteJournalSheet(Worksheet& ws, const std::vector<NamedJournal>& series, const std::string& organisation,
                       const std::string& range) {
  ws.SetName(kJournalSheetName);
  const JournalColumns columns = JournalColumnsOf(series);
  SheetWriter writer(ws, columns);
  // The lines above the tables stand alone in their rows and run on over
  // the empty cells beside them: they leave the columns' widths alone.
  writer.Line(kJournalHeading, true);
  if (!organisation.empty()) writer.Line(OrganisationLine(organisation));
  writer.Line("Визуализируемый диапазон: " + range);
  writer.Skip();
  for (const NamedJournal& s : series)
    for (const JournalMonth& month : JournalMonths(s.journal)) writer.Table(s, month);
  writer.Finish();
}

}  // namespace vx
