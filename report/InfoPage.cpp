#include "report/InfoPage.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace vx {
namespace {

constexpr double kMargin = 36;  // points around the page's content
constexpr double kHeadingSize = 12;
constexpr double kTextSize = 9;
constexpr double kSmallSize = 8;
constexpr double kIndent = 14;
constexpr double kBlockGap = 8;
constexpr double kHeadingHeight = 26;
constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;  // at blanks, a path or hash anywhere

QString Q(const std::string& text) { return QString::fromStdString(text); }

enum class Style { Heading, Bold, Text, Small };

QFont FontOf(Style style) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(style == Style::Heading ? kHeadingSize : style == Style::Small ? kSmallSize : kTextSize);
  font.setBold(style == Style::Heading || style == Style::Bold);
  return font;
}

struct Paragraph {
  Style style = Style::Text;
  QString text;
  double indent = 0;
  double height = 0;  // measured
  double gapAfter = 1;
};

// Paragraphs one under the other, at `x` from the content's left edge.
struct Column {
  double x = 0, width = 0;
  std::vector<Paragraph> paragraphs;
  double Height() const {
    double h = 0;
    for (const Paragraph& p : paragraphs) h += p.height + p.gapAfter;
    return h;
  }
};

// What goes on one page together where it can: a heading across the width,
// then columns side by side.
struct Block {
  std::vector<Paragraph> head;
  std::vector<Column> columns;
  double HeadHeight() const {
    double h = 0;
    for (const Paragraph& p : head) h += p.height + p.gapAfter;
    return h;
  }
  double Height() const {
    double tallest = 0;
    for (const Column& c : columns) tallest = std::max(tallest, c.Height());
    return HeadHeight() + tallest;
  }
};

Paragraph Line(Style style, const std::string& text, double indent = 0) { return {style, Q(text), indent, 0, 1}; }

Block OneColumn(std::vector<Paragraph> paragraphs, double width) {
  Block block;
  block.columns.push_back({0, width, std::move(paragraphs)});
  return block;
}

Block GeneralBlock(const ReportFacts& facts, double width) {
  std::vector<Paragraph> lines;
  for (const InfoFact& fact : GeneralFacts(facts))
    lines.push_back(Line(Style::Text, fact.caption + ": " + InfoCellText(fact.value)));
  return OneColumn(std::move(lines), width);
}

// The source's facts at the left, a few to a line, its label block at the
// right as the file has it, line under line.
Block SourceBlock(const SourceFacts& source, size_t number, double width) {
  const std::vector<std::string> captions = SourceCaptions();
  const std::vector<InfoCell> cells = SourceRow(source);
  // A value that begins with its caption ("Устройство - 2107, ...") says it once.
  const auto fact = [&](size_t i) {
    const std::string value = InfoCellText(cells[i]);
    return value.rfind(captions[i], 0) == 0 ? value : captions[i] + ": " + value;
  };
  Block block;
  block.head.push_back(Line(Style::Bold, std::to_string(number) + ". " + source.seriesName));
  constexpr double kGap = 12;
  const double left = std::floor(width * 0.58);
  Column facts{0, left, {}};
  // Columns of the table, those joined on one line in braces.
  const std::vector<std::vector<size_t>> lines = {{1}, {2}, {3}, {5, 6}, {7, 8, 9}, {10, 11}, {12}};
  for (const auto& line : lines) {
    std::string text;
    for (size_t i : line) text += (text.empty() ? "" : "; ") + fact(i);
    facts.paragraphs.push_back(Line(Style::Small, text, kIndent));
  }
  Column label{left + kGap, width - left - kGap, {}};
  label.paragraphs.push_back(Line(Style::Small, captions[4] + ":"));
  for (const std::string& text : source.labelBlock) label.paragraphs.push_back(Line(Style::Small, text, kIndent));
  if (source.labelBlock.empty()) label.paragraphs.push_back(Line(Style::Small, "нет в файле", kIndent));
  if (source.labelBlockCut) label.paragraphs.push_back(Line(Style::Small, "…", kIndent));
  block.columns = {std::move(facts), std::move(label)};
  return block;
}

Block SignatureBlock(double width) {
  std::vector<Paragraph> lines;
  for (const char* line : kSignatureLines) {
    Paragraph p = Line(Style::Text, line);
    p.gapAfter = 22;  // room to write by hand
    lines.push_back(p);
  }
  return OneColumn(std::move(lines), width);
}

void Measure(Paragraph& p, double width, QPaintDevice* device) {
  const QFontMetricsF metrics(FontOf(p.style), device);
  const QRectF room(0, 0, width - p.indent, 1e6);
  p.height = std::max(metrics.height(), metrics.boundingRect(room, kWrap, p.text).height());
}

void Measure(Block& block, double width, QPaintDevice* device) {
  for (Paragraph& p : block.head) Measure(p, width, device);
  for (Column& column : block.columns)
    for (Paragraph& p : column.paragraphs) Measure(p, column.width, device);
}

struct PlacedParagraph {
  Paragraph paragraph;
  double x = 0, y = 0, width = 0;
};

struct Layout {
  double paperWidth = 0, paperHeight = 0;
  std::vector<std::vector<PlacedParagraph>> pages;
};

// Blocks in order, each whole on a page where it fits one. A block taller
// than a page (a label block or a path of thousands of characters) runs on
// over pages in one column, split between its paragraphs.
Layout Paginate(std::vector<Block> blocks, double paperWidth, double paperHeight, QPaintDevice* device) {
  Layout layout{paperWidth, paperHeight, {{}}};
  const double width = paperWidth - 2 * kMargin;
  const double top = kMargin + kHeadingHeight, bottom = paperHeight - kMargin;
  double y = top;
  const auto newPage = [&] {
    layout.pages.emplace_back();
    y = top;
  };
  const auto place = [&](const Paragraph& p, double x, double at, double w) {
    layout.pages.back().push_back({p, x, at, w});
  };
  for (Block& block : blocks) {
    Measure(block, width, device);
    if (y > top && y + block.Height() > bottom) newPage();
    if (y + block.Height() <= bottom) {
      for (const Paragraph& p : block.head) {
        place(p, 0, y, width);
        y += p.height + p.gapAfter;
      }
      double below = y;
      for (const Column& column : block.columns) {
        double at = y;
        for (const Paragraph& p : column.paragraphs) {
          place(p, column.x, at, column.width);
          at += p.height + p.gapAfter;
        }
        below = std::max(below, at);
      }
      y = below + kBlockGap;
      continue;
    }
    std::vector<Paragraph> lines = block.head;
    for (const Column& column : block.columns) lines.insert(lines.end(), column.paragraphs.begin(), column.paragraphs.end());
    for (Paragraph& p : lines) {
      Measure(p, width, device);
      if (y > top && y + p.height > bottom) newPage();
      place(p, 0, y, width);
      y += p.height + p.gapAfter;
    }
    y += kBlockGap;
  }
  return layout;
}

void DrawPage(QPainter& painter, const Layout& layout, size_t page) {
  const double width = layout.paperWidth - 2 * kMargin;
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(FontOf(Style::Heading));
  std::string heading = kInfoHeading;
  if (layout.pages.size() > 1)
    heading += " (лист " + std::to_string(page + 1) + " из " + std::to_string(layout.pages.size()) + ")";
  painter.drawText(QRectF(kMargin, kMargin, width, kHeadingHeight - 6), Qt::AlignLeft | Qt::AlignVCenter, Q(heading));
  for (const PlacedParagraph& placed : layout.pages[page]) {
    const Paragraph& p = placed.paragraph;
    painter.setFont(FontOf(p.style));
    painter.drawText(QRectF(kMargin + placed.x + p.indent, placed.y, placed.width - p.indent, p.height + 2),
                     Qt::AlignLeft | Qt::AlignTop | kWrap, p.text);
  }
}

}  // namespace

std::vector<sheet::PageDrawer> InfoPages(const ReportFacts& facts, double paperWidth, double paperHeight) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw std::runtime_error("Не удается подготовить страницу сведений: графическая часть программы не запущена");
  const double width = paperWidth - 2 * kMargin;
  std::vector<Block> blocks;
  blocks.push_back(GeneralBlock(facts, width));
  std::vector<Paragraph> heading{Line(Style::Bold, kSourcesHeading)};
  if (facts.sources.empty()) heading.push_back(Line(Style::Text, "нет"));
  blocks.push_back(OneColumn(std::move(heading), width));
  for (size_t i = 0; i < facts.sources.size(); ++i) blocks.push_back(SourceBlock(facts.sources[i], i + 1, width));
  blocks.push_back(SignatureBlock(width));

  // Measured on the same kind of page the export draws on, so that the
  // lines break here as they will there.
  QBuffer scratch;
  scratch.open(QIODevice::WriteOnly);
  QPdfWriter measuring(&scratch);
  measuring.setResolution(72);
  measuring.setPageLayout(QPageLayout(QPageSize(QSizeF(paperWidth, paperHeight), QPageSize::Point),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
  const auto layout = std::make_shared<const Layout>(Paginate(std::move(blocks), paperWidth, paperHeight, &measuring));
  std::vector<sheet::PageDrawer> drawers;
  for (size_t page = 0; page < layout->pages.size(); ++page)
    drawers.push_back([layout, page](QPainter& painter, double, double) { DrawPage(painter, *layout, page); });
  return drawers;
}

}  // namespace vx
