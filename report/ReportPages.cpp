/*
 * Puts numbered running heads on pages already laid out, and breaks texts into lines that fit a
 * box. Widths are taken on a PDF writer set to 72 dots per inch that writes into memory, so one
 * device unit is one point and a layout made before drawing holds on the page. LayOutText returns
 * the lines together with the font and line height they were measured with, and DrawTextLines
 * paints just those lines without breaking them again. The device belongs to PageMeasure, which
 * must live as long as layouts are made with it.
 */
#include "report/ReportPages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <algorithm>
#include <stdexcept>

namespace vx {
namespace {

constexpr double kHeadFontSize = 8;
// The rule lies at 36 + 15 = 51 points, 5 above the content's top at 56.
constexpr double kHeadRule = 15;  // below the page's top margin

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The page number is measured first and the title gets the rest, less a gap of 24 points: on paper
// 841.89 wide the line is 769.89, so a number 120 wide leaves the title 625.89. The painter's
// state is saved and restored, so that the head's pen and font do not reach the page's own
// drawing.
void DrawRunningHead(QPainter& p, double paperWidth, const RunningHead& head, int page, int pages) {
  const double width = paperWidth - 2 * kPageMargin;
  p.save();
  p.setPen(Qt::black);
  p.setFont(PageFont(kHeadFontSize));
  const QFontMetricsF metrics(p.font(), p.device());
  const QString right = Q(head.date + "    стр. " + std::to_string(page) + " из " + std::to_string(pages));
  const double rightWidth = metrics.horizontalAdvance(right);
  const QRectF line(kPageMargin, kPageMargin, width, kHeadRule - 3);
  p.drawText(line, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, right);
  // A long title gives way to the page number.
  const double leftWidth = std::max(0.0, width - rightWidth - 24);
  p.drawText(QRectF(line.left(), line.top(), leftWidth, line.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             metrics.elidedText(Q(head.report), Qt::ElideRight, leftWidth));
  p.setPen(QPen(Qt::black, 0.5));
  p.drawLine(QPointF(kPageMargin, kPageMargin + kHeadRule), QPointF(kPageMargin + width, kPageMargin + kHeadRule));
  p.restore();
}

}  // namespace

QFont PageFont(double size, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(std::max(size, kSmallestPrintedSize));
  font.setBold(bold);
  return font;
}

std::vector<sheet::PageDrawer> WithRunningHeads(std::vector<sheet::PageDrawer> pages, const RunningHead& head) {
  // The chart page counts too: three pages here give a total of 4 and are numbered 2 to 4.
  const int total = static_cast<int>(pages.size()) + 1;
  std::vector<sheet::PageDrawer> headed;
  headed.reserve(pages.size());
  for (size_t i = 0; i < pages.size(); ++i) {
    // Taken before the lambda below moves the page's drawer out of the list.
    const bool portrait = pages[i].Portrait();
    headed.emplace_back(
        [draw = std::move(pages[i]), head, page = static_cast<int>(i) + 2, total](QPainter& p, double paperWidth,
                                                                                  double paperHeight) {
          DrawRunningHead(p, paperWidth, head, page, total);
          draw(p, paperWidth, paperHeight);
        },
        portrait);
  }
  return headed;
}

struct PageMeasure::Impl {
  QBuffer scratch;
  std::unique_ptr<QPdfWriter> writer;
};

PageMeasure::PageMeasure() : impl_(std::make_unique<Impl>()) {
  // Checked first, since Qt cannot measure fonts without a GUI application.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw std::runtime_error("Не удается подготовить страницы отчета: графическая часть программы не запущена");
  // The buffer must be open before the writer uses it; being declared first in Impl, it is also
  // destroyed after the writer.
  impl_->scratch.open(QIODevice::WriteOnly);
  impl_->writer = std::make_unique<QPdfWriter>(&impl_->scratch);
  impl_->writer->setResolution(72);
  impl_->writer->setPageLayout(QPageLayout(QPageSize(QSizeF(kReportPaperWidth, kReportPaperHeight), QPageSize::Point),
                                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
PageMeasure::~PageMeasure() = default;

QPaintDevice* PageMeasure::Device() const { return impl_->writer.get(); }

TextLines LayOutText(const QString& text, const QFont& font, double width, QPaintDevice* device, int maxLines) {
  TextLines out;
  out.font = font;
  const QFontMetricsF metrics(font, device);
  out.lineHeight = metrics.height();
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Lines break at blanks: a slash inside a word ("кДж/моль") is no place
  // to break it while the word fits.
  const QChar joiner(0x2060);
  for (QString paragraph : text.split(QLatin1Char('\n'))) {
    // A paragraph well within the box is its one line, without laying it out.
    if (metrics.horizontalAdvance(paragraph) < width - 0.5) {
      while (paragraph.endsWith(QLatin1Char(' '))) paragraph.chop(1);
      out.lines << paragraph;
      continue;
    }
    // A word joiner after each slash forbids a break there; it is taken out of the finished lines
    // again below.
    paragraph.replace(QLatin1Char('/'), QStringLiteral("/") + joiner);
    QTextLayout layout(paragraph, font, device);
    layout.setTextOption(option);
    layout.beginLayout();
    bool any = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(std::max(width, 1.0));
      QString part = paragraph.mid(line.textStart(), line.textLength());
      part.remove(joiner);
      while (part.endsWith(QLatin1Char(' '))) part.chop(1);
      out.lines << part;
      any = true;
    }
    layout.endLayout();
    if (!any) out.lines << QString();
  }
  // With maxLines at 0 nothing is cut. Otherwise the last kept line loses characters until it fits
  // together with the ellipsis; in a box narrower than that, the ellipsis stands alone.
  if (maxLines > 0 && out.lines.size() > maxLines) {
    out.lines.resize(maxLines);
    const QString ellipsis(QChar(0x2026));
    QString& last = out.lines.back();
    while (!last.isEmpty() && metrics.horizontalAdvance(last + ellipsis) > width) last.chop(1);
    last += ellipsis;
  }
  return out;
}

void DrawTextLines(QPainter& painter, const TextLines& text, const QRectF& box, int horizontal, bool top) {
  painter.setFont(text.font);
  // Three lines of 10 points in a box 40 high start 5 below its top; a text taller than its box
  // sticks out evenly above and below.
  double y = top ? box.top() : box.top() + (box.height() - text.Height()) / 2;
  for (const QString& line : text.lines) {
    painter.drawText(QRectF(box.left(), y, box.width(), text.lineHeight),
                     horizontal | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, line);
    y += text.lineHeight;
  }
}

double WidestWord(const QString& text, const QFont& font, QPaintDevice* device) {
  const QFontMetricsF metrics(font, device);
  // Split by hand: a pattern compiled for every cell of a thousand pages
  // costs more than the measuring.
  double widest = 0;
  // The index runs one past the end, so that the end of the text closes the last word as a blank
  // would. Blanks in a row give empty words, which are skipped.
  for (qsizetype start = 0, i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !text[i].isSpace()) continue;
    if (i > start) widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, i - start)));
    start = i + 1;
  }
  return widest;
}

}  // namespace vx
