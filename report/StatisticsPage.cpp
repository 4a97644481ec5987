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
constexpr double kRowHeight = 19;     // two lines: a date above its time
constexpr double kCellPadding = 1.5;
constexpr double kMaxCaptionHeight = 96;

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

class PageTable {
 public:
  PageTable(const StatisticsPageContent& content, size_t firstRow, size_t rowCount, int page,
            int pages)
      : content_(content), firstRow_(firstRow), rowCount_(rowCount), page_(page), pages_(pages) {}

  void Draw(QPainter& p, double paperWidth, double /*paperHeight*/) {
    const double width = paperWidth - 2 * kMargin;
    double y = kMargin;
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);

    p.setFont(Font(kHeadingFontSize, true));
    std::string heading = content_.title.empty() ? "Статистика" : "Статистика: " + content_.title;
    if (pages_ > 1) heading += " (лист " + std::to_string(page_) + " из " + std::to_string(pages_) + ")";
    const QRectF headingBox(kMargin, y, width, 18);
    p.drawText(headingBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(heading));
    y += 20;
    p.setFont(Font(9, false));
    p.drawText(QRectF(kMargin, y, width, 13), Qt::AlignLeft | Qt::AlignVCenter,
               Q("Визуализируемый диапазон: " + content_.range));
    y += 14;
    const std::string limits = LimitsText(content_.limits);
    if (!limits.empty()) {
      p.drawText(QRectF(kMargin, y, width, 13), Qt::AlignLeft | Qt::AlignVCenter,
                 Q("Пределы тревоги: " + limits));
      y += 14;
    }
    y += 6;

    const std::vector<std::string> captions = StatisticsCaptions(content_.limits);
    std::vector<std::vector<StatisticsCell>> rows;
    for (size_t i = firstRow_; i < firstRow_ + rowCount_; ++i)
      rows.push_back(StatisticsRow(content_.series[i], content_.limits));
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
    p.translate(kMargin, y);
    p.scale(scale, scale);
    y = 0;
    p.setFont(captionFont);
    DrawRow(p, y, captionHeight, widths, [&](size_t i) { return Q(captions[i]); },
            Qt::TextWordWrap);
    y += captionHeight;

    p.setFont(Font(kCellFontSize, false));
    for (const auto& row : rows) {
      // A series with an alarm stands out.
      const bool alarm = std::any_of(row.begin(), row.end(), [](const StatisticsCell& c) {
        return c.kind == StatisticsCell::Kind::Text && c.text == kAlarmText;
      });
      if (alarm) p.fillRect(QRectF(0, y, tableWidth, kRowHeight), QColor(255, 220, 220));
      DrawRow(p, y, kRowHeight, widths, [&](size_t i) { return Q(StatisticsCellText(row[i])); },
              Qt::TextWordWrap);
      y += kRowHeight;
    }
    p.restore();
  }

 private:
  template <class TextOf>
  void DrawRow(QPainter& p, double y, double height, const std::vector<double>& widths, TextOf textOf,
               int flags) {
    double x = 0;
    p.setPen(QPen(Qt::black, 0.5));
    for (size_t i = 0; i < widths.size(); ++i) {
      const QRectF cell(x, y, widths[i], height);
      p.drawRect(cell);
      p.drawText(cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding),
                 Qt::AlignCenter | flags, textOf(i));
      x += widths[i];
    }
  }

  const StatisticsPageContent& content_;
  size_t firstRow_, rowCount_;
  int page_, pages_;
};

}  // namespace

std::vector<sheet::PageDrawer> StatisticsPages(const StatisticsPageContent& content) {
  // The drawers run after this returns: they share one copy of the content.
  const auto shared = std::make_shared<StatisticsPageContent>(content);
  const size_t rows = shared->series.size();
  const int pages = std::max<int>(1, static_cast<int>((rows + kStatisticsRowsPerPage - 1) / kStatisticsRowsPerPage));
  std::vector<sheet::PageDrawer> drawers;
  for (int page = 0; page < pages; ++page) {
    const size_t first = static_cast<size_t>(page) * kStatisticsRowsPerPage;
    const size_t count = std::min(kStatisticsRowsPerPage, rows - std::min(rows, first));
    drawers.push_back([shared, first, count, page, pages](QPainter& p, double w, double h) {
      PageTable(*shared, first, count, page + 1, pages).Draw(p, w, h);
    });
  }
  return drawers;
}

}  // namespace vx
