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
constexpr double kCellFontSize = 7;    // points
constexpr double kHeadingFontSize = 12;
constexpr double kRowHeight = 12;
constexpr double kCellPadding = 2;
constexpr double kMaxCaptionHeight = 96;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QFont Font(double size, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(size);
  font.setBold(bold);
  return font;
}

// Relative widths: the name and the times need more room than the figures.
std::vector<double> ColumnWidths(const std::vector<std::string>& captions,
                                 const std::vector<std::vector<StatisticsCell>>& rows, double total) {
  std::vector<double> weights(captions.size(), 1.0);
  weights[0] = 1.8;
  for (const auto& row : rows)
    for (size_t i = 0; i < row.size() && i < weights.size(); ++i)
      if (row[i].kind == StatisticsCell::Kind::DateTime) weights[i] = 1.6;
  double sum = 0;
  for (double w : weights) sum += w;
  for (double& w : weights) w = w / sum * total;
  return weights;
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
    const std::vector<double> widths = ColumnWidths(captions, rows, width);

    // Captions wrap inside their columns; the row is as high as the tallest.
    const QFont captionFont = Font(kCellFontSize, true);
    const QFontMetricsF metrics(captionFont, p.device());
    double captionHeight = kRowHeight;
    for (size_t i = 0; i < captions.size(); ++i) {
      const QRectF room(0, 0, widths[i] - 2 * kCellPadding, kMaxCaptionHeight);
      const QRectF need = metrics.boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, Q(captions[i]));
      captionHeight = std::max(captionHeight, std::min(kMaxCaptionHeight, need.height() + 2 * kCellPadding));
    }
    p.setFont(captionFont);
    DrawRow(p, y, captionHeight, widths, [&](size_t i) { return Q(captions[i]); },
            Qt::TextWordWrap);
    y += captionHeight;

    p.setFont(Font(kCellFontSize, false));
    const QFontMetricsF cellMetrics(p.font(), p.device());
    for (const auto& row : rows) {
      // A series with an alarm stands out.
      const bool alarm = std::any_of(row.begin(), row.end(), [](const StatisticsCell& c) {
        return c.kind == StatisticsCell::Kind::Text && c.text == kAlarmText;
      });
      if (alarm) p.fillRect(QRectF(kMargin, y, width, kRowHeight), QColor(255, 220, 220));
      DrawRow(p, y, kRowHeight, widths, [&](size_t i) {
        const QString text = Q(StatisticsCellText(row[i]));
        return cellMetrics.elidedText(text, Qt::ElideRight, widths[i] - 2 * kCellPadding);
      }, 0);
      y += kRowHeight;
    }
  }

 private:
  template <class TextOf>
  void DrawRow(QPainter& p, double y, double height, const std::vector<double>& widths, TextOf textOf,
               int flags) {
    double x = kMargin;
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
