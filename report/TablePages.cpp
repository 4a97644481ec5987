#include "report/TablePages.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <memory>

#include "report/ColumnParts.h"
#include "report/ReportPages.h"

namespace vx {
namespace {

constexpr double kCellFontSize = 8;  // points
constexpr double kTextFontSize = 9;  // a context or summary line
constexpr double kHeadingFontSize = 12;
constexpr double kHeadingHeight = 20;
constexpr double kLineHeight = 14;
constexpr double kCellPadding = 2;
constexpr double kGap = 6;  // between the lines and the table, the table and the summary
// A series' name keeps to one line as far as this share of the page allows,
// and to this many lines beyond it.
constexpr double kNameShare = 0.22;
constexpr int kNameLines = 3;
// Columns are widened to fill the page, but a part of few columns stays
// narrow rather than spread thin.
constexpr double kMostWidening = 1.3;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The table measured once for all its pages: each column as wide as its
// widest word (a name as its whole text, as far as allowed), each row as high
// as its tallest cell, the same on every part.
struct MeasuredTable {
  std::vector<QString> captions;
  std::vector<std::vector<QString>> rows;
  std::vector<bool> alarms;
  std::vector<bool> texts;  // columns of long texts, which wrap
  std::vector<double> widths;
  std::vector<double> rowHeights;
  std::vector<std::vector<size_t>> parts;
  // Per part: its columns widened by this to fill the page, up to a limit;
  // the captions' height at those widths.
  std::vector<double> scales;
  std::vector<double> captionHeights;
  double TallestCaption() const {
    return captionHeights.empty() ? 0 : *std::max_element(captionHeights.begin(), captionHeights.end());
  }
};

QFont CaptionFont() { return PageFont(kCellFontSize, true); }
QFont CellFont() { return PageFont(kCellFontSize); }

// The names in the first column keep to a few lines; texts in others wrap
// into as many as they need.
TextLines CellLines(const QString& text, size_t column, double width, QPaintDevice* device) {
  return LayOutText(text, CellFont(), width - 2 * kCellPadding, device, column == 0 ? kNameLines : 0);
}

MeasuredTable MeasureTable(const PagedTable& table, double width, QPaintDevice* device) {
  MeasuredTable t;
  std::vector<std::string> groups;
  for (const StatisticsColumn& c : table.columns) {
    t.captions.push_back(Q(c.caption));
    groups.push_back(c.group);
  }
  for (const std::vector<std::string>& row : table.rows) {
    std::vector<QString> texts;
    for (const std::string& text : row) texts.push_back(Q(text));
    t.rows.push_back(std::move(texts));
  }
  t.alarms = table.highlighted;
  t.alarms.resize(t.rows.size(), false);
  t.texts.assign(table.columns.size(), false);
  for (size_t c : table.textColumns)
    if (c < t.texts.size()) t.texts[c] = true;
  const QFontMetricsF cellMetrics(CellFont(), device);
  const double maxName = width * kNameShare;
  // Text set on the page runs a little wider than measured.
  const auto padded = [](double w) { return w * 1.05 + 2 * kCellPadding + 1; };
  for (size_t i = 0; i < t.captions.size(); ++i) {
    double w = WidestWord(t.captions[i], CaptionFont(), device);
    for (const auto& row : t.rows) {
      if (i >= row.size()) continue;
      if (i == 0 || t.texts[i]) w = std::max(w, std::min(maxName, cellMetrics.horizontalAdvance(row[i])));
      else w = std::max(w, WidestWord(row[i], CellFont(), device));
    }
    t.widths.push_back(padded(w));
  }
  for (const auto& row : t.rows) {
    double height = 0;
    for (size_t i = 0; i < row.size() && i < t.widths.size(); ++i)
      height = std::max(height, CellLines(row[i], i, t.widths[i], device).Height());
    t.rowHeights.push_back(height + 2 * kCellPadding);
  }
  t.parts = SplitIntoColumnParts(t.widths, groups, 1, width);
  for (const auto& part : t.parts) {
    double natural = 0;
    for (size_t i : part) natural += t.widths[i];
    const double scale = std::clamp(width / natural, 1.0, kMostWidening);
    double height = 0;
    for (size_t i : part)
      height = std::max(height, LayOutText(t.captions[i], CaptionFont(), t.widths[i] * scale - 2 * kCellPadding, device).Height());
    t.scales.push_back(scale);
    t.captionHeights.push_back(height + 2 * kCellPadding);
  }
  return t;
}

// What one page holds: runs [first, first + count) of the context lines, of
// the table's rows (in one part of its columns) and of the summary lines.
struct PagePlan {
  size_t firstLine = 0, lines = 0;
  size_t firstRow = 0, rows = 0;
  size_t part = 0;
  size_t firstSummary = 0, summaries = 0;
};

// The context lines first, over as many pages as they take; then the rows
// in runs that fit a page under the tallest captions, each run on one page
// per part of the columns, the first beside the last lines; the summary
// under the last run, or together on a page of its own.
std::vector<PagePlan> PlanPages(size_t lines, const MeasuredTable& table, size_t summaries, double room) {
  std::vector<PagePlan> pages(1);
  double used = 0;  // of the last page
  const auto startPage = [&] {
    pages.emplace_back();
    used = 0;
  };
  for (size_t line = 0; line < lines; ++line) {
    if (used > 0 && used + kLineHeight > room) startPage();
    if (pages.back().lines == 0) pages.back().firstLine = line;
    ++pages.back().lines;
    used += kLineHeight;
  }
  const size_t rows = table.rowHeights.size();
  const double captions = table.TallestCaption();
  for (size_t row = 0; row < rows;) {
    double bottom = used > 0 ? used + kGap + captions : captions;
    if (used > 0 && bottom + table.rowHeights[row] > room) {
      startPage();
      bottom = captions;
    }
    PagePlan run = pages.back();
    run.firstRow = row;
    // At least one row a page, however tall.
    while (row < rows && (run.rows == 0 || bottom + table.rowHeights[row] <= room)) {
      bottom += table.rowHeights[row++];
      ++run.rows;
    }
    pages.back() = run;
    for (size_t part = 1; part < table.parts.size(); ++part) {
      PagePlan next;
      next.firstRow = run.firstRow;
      next.rows = run.rows;
      next.part = part;
      pages.push_back(next);
    }
    used = bottom;  // the tallest of the run's pages
    if (row < rows) startPage();
  }
  if (summaries == 0) return pages;
  if (used > 0) {
    // The summary stays together where a page of its own holds it.
    const double need = static_cast<double>(summaries) * kLineHeight + kGap;
    if (used + need > room) startPage();
    else used += kGap;
  }
  for (size_t summary = 0; summary < summaries; ++summary) {
    if (used > 0 && used + kLineHeight > room) startPage();
    if (pages.back().summaries == 0) pages.back().firstSummary = summary;
    ++pages.back().summaries;
    used += kLineHeight;
  }
  return pages;
}

struct Layout {
  PagedTable content;
  MeasuredTable table;
  std::vector<PagePlan> pages;
};

class TablePageDrawer {
 public:
  TablePageDrawer(const Layout& layout, size_t page) : layout_(layout), plan_(layout.pages[page]), page_(page) {}

  void Draw(QPainter& p, double paperWidth) {
    const double width = paperWidth - 2 * kPageMargin;
    double y = kContentTop;
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    const PagedTable& content = layout_.content;
    p.setFont(PageFont(kHeadingFontSize, true));
    // A long title gives way to what the page is.
    const QFontMetricsF metrics(p.font(), p.device());
    const QString what = Q(content.heading), more = page_ > 0 ? QStringLiteral(" (продолжение)") : QString();
    QString heading = what + more;
    if (!content.title.empty()) {
      const double room = width - metrics.horizontalAdvance(what + QStringLiteral(": ") + more);
      heading = what + QStringLiteral(": ") + metrics.elidedText(Q(content.title), Qt::ElideRight, room) + more;
    }
    p.drawText(QRectF(kPageMargin, y, width, 18), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, heading);
    y += kHeadingHeight;
    p.setFont(PageFont(kTextFontSize));
    for (size_t i = plan_.firstLine; i < plan_.firstLine + plan_.lines; ++i) {
      DrawLine(p, y, width, content.lines[i]);
      y += kLineHeight;
    }
    if (plan_.rows > 0) {
      if (plan_.lines > 0) y += kGap;
      y += DrawTable(p, y);
    }
    if (plan_.summaries > 0) {
      if (plan_.lines > 0 || plan_.rows > 0) y += kGap;
      p.setFont(PageFont(kTextFontSize));
      for (size_t i = plan_.firstSummary; i < plan_.firstSummary + plan_.summaries; ++i) {
        DrawLine(p, y, width, content.after[i]);
        y += kLineHeight;
      }
    }
  }

 private:
  // A line above or under the table; one naming a series of a name too long
  // for the page ends in "…" at its edge (the sheet holds it whole).
  static void DrawLine(QPainter& p, double y, double width, const std::string& text) {
    const QString line = QFontMetricsF(p.font(), p.device()).elidedText(Q(text), Qt::ElideRight, width);
    p.drawText(QRectF(kPageMargin, y, width, kLineHeight - 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
  }

  // The captions and this page's rows in its part of the columns, from
  // `top`; returns the height taken.
  double DrawTable(QPainter& p, double top) {
    const MeasuredTable& t = layout_.table;
    const std::vector<size_t>& columns = t.parts[plan_.part];
    double tableWidth = 0;
    for (size_t i : columns) tableWidth += t.widths[i] * t.scales[plan_.part];
    double y = top;
    const double captionHeight = t.captionHeights[plan_.part];
    DrawRow(p, y, captionHeight, columns, [&](size_t i, double w) {
      return LayOutText(t.captions[i], CaptionFont(), w - 2 * kCellPadding, p.device());
    });
    y += captionHeight;
    for (size_t r = plan_.firstRow; r < plan_.firstRow + plan_.rows; ++r) {
      // A series with an alarm stands out.
      if (t.alarms[r]) p.fillRect(QRectF(kPageMargin, y, tableWidth, t.rowHeights[r]), QColor(255, 220, 220));
      DrawRow(p, y, t.rowHeights[r], columns,
              [&](size_t i, double w) { return CellLines(t.rows[r][i], i, w, p.device()); });
      y += t.rowHeights[r];
    }
    return y - top;
  }

  template <class LinesOf>
  void DrawRow(QPainter& p, double y, double height, const std::vector<size_t>& columns, LinesOf linesOf) {
    double x = kPageMargin;
    for (size_t i : columns) {
      const double w = layout_.table.widths[i] * layout_.table.scales[plan_.part];
      const QRectF cell(x, y, w, height);
      p.setPen(QPen(Qt::black, 0.5));
      p.drawRect(cell);
      DrawTextLines(p, linesOf(i, w), cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding),
                    Qt::AlignHCenter);
      x += w;
    }
  }

  const Layout& layout_;
  const PagePlan& plan_;
  size_t page_;
};

}  // namespace

std::vector<sheet::PageDrawer> TablePages(const PagedTable& table, double paperWidth, double paperHeight) {
  const PageMeasure measure;
  const double width = paperWidth - 2 * kPageMargin;
  const double room = paperHeight - kPageMargin - kContentTop - kHeadingHeight;
  // The drawers run after this returns: they share one layout.
  auto layout = std::make_shared<Layout>();
  layout->content = table;
  layout->table = MeasureTable(table, width, measure.Device());
  layout->pages = PlanPages(table.lines.size(), layout->table, table.after.size(), room);
  std::vector<sheet::PageDrawer> drawers;
  for (size_t page = 0; page < layout->pages.size(); ++page)
    drawers.push_back([layout, page](QPainter& p, double w, double) { TablePageDrawer(*layout, page).Draw(p, w); });
  return drawers;
}

}  // namespace vx
