#include "report/StatisticsPage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <memory>

namespace vx {
namespace {

constexpr double kMargin = 36;         // points around the page's content
constexpr double kCellFontSize = 6.5;  // points
constexpr double kHeadingFontSize = 12;
constexpr double kHeadingHeight = 20;
constexpr double kLineHeight = 14;    // a context or summary line
constexpr double kRowHeight = 19;     // two lines: a date above its time
constexpr double kCellPadding = 1.5;
constexpr double kMaxCaptionHeight = 96;
constexpr double kGap = 6;  // between the lines and the table, the table and the summary

QString Q(const std::string& text) { return QString::fromStdString(text); }

QFont Font(double size, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(size);
  font.setBold(bold);
  return font;
}

// The widest word of a text: cells and captions wrap between words only.
double WidestWord(const QFontMetricsF& metrics, const QString& text) {
  double widest = 0;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, metrics.horizontalAdvance(word));
  return widest;
}

// Each column as wide as its widest word, the room left shared out in
// proportion. A table wider than the page is drawn smaller as a whole.
std::vector<double> ColumnWidths(const QFontMetricsF& captionMetrics, const QFontMetricsF& cellMetrics,
                                 const std::vector<std::string>& captions,
                                 const std::vector<std::vector<StatisticsCell>>& rows, double total) {
  std::vector<double> widths(captions.size(), 0);
  for (size_t i = 0; i < captions.size(); ++i) {
    widths[i] = WidestWord(captionMetrics, Q(captions[i]));
    // Series names are kept on one line, as far as the page allows.
    for (const auto& row : rows) {
      if (i >= row.size()) continue;
      const QString text = Q(StatisticsCellText(row[i]));
      widths[i] = std::max(widths[i], i == 0 ? cellMetrics.horizontalAdvance(text) : WidestWord(cellMetrics, text));
    }
    // Text set on the page runs a little wider than measured.
    widths[i] = widths[i] * 1.1 + 2 * kCellPadding + 2;
  }
  double sum = 0;
  for (double w : widths) sum += w;
  if (sum < total)
    for (double& w : widths) w = w / sum * total;
  return widths;
}

// What one page holds: parts of the context lines, the table rows and the
// summary lines, each a run [first, first + count).
struct PagePlan {
  size_t firstLine = 0, lines = 0;
  size_t firstRow = 0, rows = 0;
  size_t firstSummary = 0, summaries = 0;
};

// Fills pages top to bottom, a page's height counted as drawn at full size
// with the tallest captions (a table drawn smaller only takes less).
std::vector<PagePlan> PlanPages(size_t lines, size_t rows, size_t summaries, double paperHeight) {
  const double room = std::max(paperHeight - 2 * kMargin - kHeadingHeight, kMaxCaptionHeight + kRowHeight);
  std::vector<PagePlan> pages;
  size_t line = 0, row = 0, summary = 0;
  do {
    PagePlan page;
    double used = 0;
    page.firstLine = line;
    while (line < lines && used + kLineHeight <= room) used += kLineHeight, ++line;
    page.lines = line - page.firstLine;
    page.firstRow = row;
    if (line == lines && row < rows) {
      if (page.lines > 0) used += kGap;
      if (used + kMaxCaptionHeight + kRowHeight <= room || used == 0) {
        used += kMaxCaptionHeight;
        while (row < rows && (used + kRowHeight <= room || row == page.firstRow)) used += kRowHeight, ++row;
      }
    }
    page.rows = row - page.firstRow;
    page.firstSummary = summary;
    if (line == lines && row == rows) {
      if (summary < summaries && (page.lines > 0 || page.rows > 0)) used += kGap;
      // The summary stays together where a page of its own holds it.
      const double need = (summaries - summary) * kLineHeight;
      const bool together = used + need <= room || need > room;
      while (together && summary < summaries && (used + kLineHeight <= room || used == 0))
        used += kLineHeight, ++summary;
    }
    page.summaries = summary - page.firstSummary;
    pages.push_back(page);
  } while (line < lines || row < rows || summary < summaries);
  return pages;
}

class StatisticsPageDrawer {
 public:
  StatisticsPageDrawer(const StatisticsPageContent& content, const PagePlan& plan, int page, int pages)
      : content_(content), plan_(plan), page_(page), pages_(pages) {}

  void Draw(QPainter& p, double paperWidth, double /*paperHeight*/) {
    const double width = paperWidth - 2 * kMargin;
    double y = kMargin;
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);

    p.setFont(Font(kHeadingFontSize, true));
    std::string heading = content_.title.empty() ? "Статистика" : "Статистика: " + content_.title;
    if (pages_ > 1) heading += " (лист " + std::to_string(page_) + " из " + std::to_string(pages_) + ")";
    p.drawText(QRectF(kMargin, y, width, 18), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(heading));
    y += kHeadingHeight;
    p.setFont(Font(9, false));
    for (size_t i = plan_.firstLine; i < plan_.firstLine + plan_.lines; ++i) {
      p.drawText(QRectF(kMargin, y, width, kLineHeight - 1), Qt::AlignLeft | Qt::AlignVCenter,
                 Q(content_.context[i]));
      y += kLineHeight;
    }
    if (plan_.rows > 0) {
      if (plan_.lines > 0) y += kGap;
      y += DrawTable(p, width, y);
    }
    if (plan_.summaries > 0) {
      if (plan_.lines > 0 || plan_.rows > 0) y += kGap;
      p.setFont(Font(9, false));
      const std::vector<std::vector<StatisticsCell>> summary = StatisticsSummary(content_.series);
      for (size_t i = plan_.firstSummary; i < plan_.firstSummary + plan_.summaries && i < summary.size(); ++i) {
        p.drawText(QRectF(kMargin, y, width, kLineHeight - 1), Qt::AlignLeft | Qt::AlignVCenter,
                   Q(SummaryLineText(summary[i])));
        y += kLineHeight;
      }
    }
  }

 private:
  // The captions and this page's rows from `top`; returns the height taken.
  double DrawTable(QPainter& p, double width, double top) {
    const LimitColumns columns = LimitColumnsFor(content_.series);
    const std::vector<std::string> captions = StatisticsCaptions(columns);
    std::vector<std::vector<StatisticsCell>> rows;
    for (size_t i = plan_.firstRow; i < plan_.firstRow + plan_.rows; ++i)
      rows.push_back(StatisticsRow(content_.series[i], columns));
    // Captions and cells wrap inside their columns; the caption row is as
    // high as its tallest caption.
    const QFont captionFont = Font(kCellFontSize, true);
    const QFontMetricsF metrics(captionFont, p.device());
    const QFontMetricsF cellMetrics(Font(kCellFontSize, false), p.device());
    const std::vector<double> widths = ColumnWidths(metrics, cellMetrics, captions, rows, width);
    double captionHeight = kRowHeight;
    for (size_t i = 0; i < captions.size(); ++i) {
      const QRectF room(0, 0, widths[i] - 2 * kCellPadding, kMaxCaptionHeight);
      const QRectF need = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, Q(captions[i]));
      captionHeight = std::max(captionHeight, std::min(kMaxCaptionHeight, need.height() + 2 * kCellPadding));
    }
    double tableWidth = 0;
    for (double w : widths) tableWidth += w;
    const double scale = std::min(1.0, width / tableWidth);
    p.save();
    p.translate(kMargin, top);
    p.scale(scale, scale);
    double y = 0;
    p.setFont(captionFont);
    DrawRow(p, y, captionHeight, widths, [&](size_t i) { return Q(captions[i]); });
    y += captionHeight;

    p.setFont(Font(kCellFontSize, false));
    for (const auto& row : rows) {
      // A series with an alarm stands out.
      const bool alarm = std::any_of(row.begin(), row.end(), [](const StatisticsCell& c) {
        return c.kind == StatisticsCell::Kind::Text && c.text == kAlarmText;
      });
      if (alarm) p.fillRect(QRectF(0, y, tableWidth, kRowHeight), QColor(255, 220, 220));
      DrawRow(p, y, kRowHeight, widths, [&](size_t i) { return Q(StatisticsCellText(row[i])); });
      y += kRowHeight;
    }
    p.restore();
    return y * scale;
  }

  template <class TextOf>
  void DrawRow(QPainter& p, double y, double height, const std::vector<double>& widths, TextOf textOf) {
    double x = 0;
    p.setPen(QPen(Qt::black, 0.5));
    for (size_t i = 0; i < widths.size(); ++i) {
      const QRectF cell(x, y, widths[i], height);
      p.drawRect(cell);
      p.drawText(cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding),
                 Qt::AlignCenter | Qt::TextWordWrap, textOf(i));
      x += widths[i];
    }
  }

  const StatisticsPageContent& content_;
  PagePlan plan_;
  int page_, pages_;
};

}  // namespace

std::vector<sheet::PageDrawer> StatisticsPages(const StatisticsPageContent& content, double paperHeight) {
  // The drawers run after this returns: they share one copy of the content.
  const auto shared = std::make_shared<StatisticsPageContent>(content);
  const std::vector<PagePlan> plans = PlanPages(shared->context.size(), shared->series.size(),
                                                StatisticsSummary(shared->series).size(), paperHeight);
  const int pages = static_cast<int>(plans.size());
  std::vector<sheet::PageDrawer> drawers;
  for (int page = 0; page < pages; ++page)
    drawers.push_back([shared, plan = plans[page], page, pages](QPainter& p, double w, double h) {
      StatisticsPageDrawer(*shared, plan, page + 1, pages).Draw(p, w, h);
    });
  return drawers;
}

}  // namespace vx
