#include "report/InfoPage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "report/ReportPages.h"

namespace vx {
namespace {

constexpr double kHeadingSize = 12;
constexpr double kTextSize = 9;
constexpr double kSmallSize = 8;
constexpr double kIndent = 14;
constexpr double kBlockGap = 8;
constexpr double kHeadingHeight = 26;
constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;  // at blanks, a path or hash anywhere
// Lines of the facts that go with the signature lines to their page.
constexpr size_t kLinesKeptWithSignatures = 2;
// The room after a signature line, to sign by hand or to show a signature in.
constexpr double kSignatureRoom = 22;
// A signature shown over its line is at least this wide.
constexpr double kLeastSignatureWidth = 280;

QString Q(const std::string& text) { return QString::fromStdString(text); }

enum class Style { Heading, Bold, Text, Small };

QFont FontOf(Style style) {
  return PageFont(style == Style::Heading ? kHeadingSize : style == Style::Small ? kSmallSize : kTextSize,
                  style == Style::Heading || style == Style::Bold);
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
  // Never alone at the top of a page: the last lines of the block before
  // come along.
  bool keepWithPrevious = false;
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

// A series' name as a source's heading: a name of thousands of characters
// would fill pages; the sheet "Сведения" keeps it whole.
QString NameOnThePage(const std::string& name) {
  constexpr qsizetype kMostCharacters = 300;
  const QString text = Q(name);
  return text.size() <= kMostCharacters ? text : text.left(kMostCharacters) + QChar(0x2026);
}

// The source's facts at the left, a few to a line, its label block at the
// right as the file has it, line under line.
Block SourceBlock(const SourceFacts& source, size_t number, double width) {
  const bool table = !source.layout.empty();
  const std::vector<std::string> captions = SourceCaptions(table);
  const std::vector<InfoCell> cells = SourceRow(source, table);
  // A value that begins with its caption ("Устройство - 2107, ...") says it once.
  const auto fact = [&](size_t i) {
    const std::string value = InfoCellText(cells[i]);
    return value.rfind(captions[i], 0) == 0 ? value : captions[i] + ": " + value;
  };
  Block block;
  Paragraph name = Line(Style::Bold, std::to_string(number) + ". ");
  name.text += NameOnThePage(source.seriesName);
  block.head.push_back(name);
  constexpr double kGap = 12;
  const double left = std::floor(width * 0.58);
  Column facts{0, left, {}};
  // Columns of the table, those joined on one line in braces.
  std::vector<std::vector<size_t>> lines = {{1}, {2}, {3}, {5, 6}, {7, 8, 9}, {10, 11}, {12}};
  if (table) lines.push_back({13});  // the layout a table was read with, under its hash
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

// A row left out of the report: its name, its file and why.
Block LeftOutBlock(const LeftOutSource& source, size_t number, double width) {
  std::vector<Paragraph> lines{Line(Style::Bold, std::to_string(number) + ". " + source.seriesName)};
  lines.push_back(Line(Style::Small, std::string(kSourceFileCaption) + ": " + source.fileName, kIndent));
  lines.push_back(Line(Style::Small, std::string(kSourcePathCaption) + ": " + source.path, kIndent));
  lines.push_back(Line(Style::Small, std::string(kLeftOutReasonCaption) + ": " + source.reason, kIndent));
  return OneColumn(std::move(lines), width);
}

Block SignatureBlock(double width) {
  std::vector<Paragraph> lines;
  for (const char* line : kSignatureLines) {
    Paragraph p = Line(Style::Text, line);
    p.gapAfter = kSignatureRoom;
    lines.push_back(p);
  }
  Block block = OneColumn(std::move(lines), width);
  block.keepWithPrevious = true;
  return block;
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
// over pages in one column, split between its paragraphs; so does a block
// that cannot share a page with the block kept with it, whose page then gets
// its last lines.
Layout Paginate(std::vector<Block> blocks, double paperWidth, double paperHeight, QPaintDevice* device) {
  Layout layout{paperWidth, paperHeight, {{}}};
  const double width = paperWidth - 2 * kPageMargin;
  const double top = kContentTop + kHeadingHeight, bottom = paperHeight - kPageMargin;
  const double room = bottom - top;
  double y = top;
  const auto newPage = [&] {
    layout.pages.emplace_back();
    y = top;
  };
  const auto place = [&](const Paragraph& p, double x, double at, double w) {
    layout.pages.back().push_back({p, x, at, w});
  };
  const auto placeWhole = [&](const Block& block) {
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
  };
  // `reserve`: the height that must follow the block's last lines on their page.
  const auto flow = [&](const Block& block, double reserve) {
    std::vector<Paragraph> lines = block.head;
    for (const Column& column : block.columns) lines.insert(lines.end(), column.paragraphs.begin(), column.paragraphs.end());
    for (Paragraph& p : lines) Measure(p, width, device);
    const size_t tail = reserve > 0 ? lines.size() - std::min(lines.size(), kLinesKeptWithSignatures) : lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
      double need = lines[i].height;
      if (i == tail) {
        for (size_t j = i + 1; j < lines.size(); ++j) need += lines[j].gapAfter + lines[j].height;
        need += kBlockGap + reserve;
      }
      if (y > top && y + need > bottom) newPage();
      place(lines[i], 0, y, width);
      y += lines[i].height + lines[i].gapAfter;
    }
    y += kBlockGap;
  };
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block& block = blocks[i];
    Measure(block, width, device);
    const Block* kept = i + 1 < blocks.size() && blocks[i + 1].keepWithPrevious ? &blocks[i + 1] : nullptr;
    double reserve = 0;
    if (kept) {
      Measure(blocks[i + 1], width, device);
      reserve = kept->Height();
    }
    const double together = block.Height() + (kept ? kBlockGap + reserve : 0);
    if (together <= room) {
      if (y > top && y + together > bottom) newPage();
      placeWhole(block);
    } else if (!kept && block.Height() <= room) {
      if (y > top && y + block.Height() > bottom) newPage();
      placeWhole(block);
    } else {
      flow(block, reserve);
    }
  }
  return layout;
}

void DrawPage(QPainter& painter, const Layout& layout, size_t page) {
  const double width = layout.paperWidth - 2 * kPageMargin;
  painter.setPen(Qt::black);
  painter.setBrush(Qt::NoBrush);
  painter.setFont(FontOf(Style::Heading));
  std::string heading = kInfoHeading;
  if (page > 0) heading += " (продолжение)";
  painter.drawText(QRectF(kPageMargin, kContentTop, width, kHeadingHeight - 6), Qt::AlignLeft | Qt::AlignVCenter,
                   Q(heading));
  for (const PlacedParagraph& placed : layout.pages[page]) {
    const Paragraph& p = placed.paragraph;
    painter.setFont(FontOf(p.style));
    painter.drawText(QRectF(kPageMargin + placed.x + p.indent, placed.y, placed.width - p.indent, p.height + 2),
                     Qt::AlignLeft | Qt::AlignTop | kWrap, p.text);
  }
}

Layout LayOut(const ReportFacts& facts, double paperWidth, double paperHeight) {
  // Measured on the same kind of page the export draws on, so that the
  // lines break here as they will there.
  const PageMeasure measure;
  const double width = paperWidth - 2 * kPageMargin;
  std::vector<Block> blocks;
  blocks.push_back(GeneralBlock(facts, width));
  std::vector<Paragraph> heading{Line(Style::Bold, kSourcesHeading)};
  if (facts.sources.empty()) heading.push_back(Line(Style::Text, "нет"));
  blocks.push_back(OneColumn(std::move(heading), width));
  for (size_t i = 0; i < facts.sources.size(); ++i) blocks.push_back(SourceBlock(facts.sources[i], i + 1, width));
  if (!facts.leftOut.empty()) blocks.push_back(OneColumn({Line(Style::Bold, kLeftOutHeading)}, width));
  for (size_t i = 0; i < facts.leftOut.size(); ++i) blocks.push_back(LeftOutBlock(facts.leftOut[i], i + 1, width));
  blocks.push_back(SignatureBlock(width));
  return Paginate(std::move(blocks), paperWidth, paperHeight, measure.Device());
}

}  // namespace

std::vector<sheet::PageDrawer> InfoPages(const ReportFacts& facts, double paperWidth, double paperHeight) {
  const auto layout = std::make_shared<const Layout>(LayOut(facts, paperWidth, paperHeight));
  std::vector<sheet::PageDrawer> drawers;
  for (size_t page = 0; page < layout->pages.size(); ++page)
    drawers.push_back([layout, page](QPainter& painter, double, double) { DrawPage(painter, *layout, page); });
  return drawers;
}

std::vector<SignatureLinePlace> SignatureLinePlaces(const ReportFacts& facts, double paperWidth, double paperHeight) {
  const Layout layout = LayOut(facts, paperWidth, paperHeight);
  const PageMeasure measure;
  std::vector<SignatureLinePlace> places;
  for (size_t page = 0; page < layout.pages.size(); ++page)
    for (const PlacedParagraph& placed : layout.pages[page])
      for (const char* line : kSignatureLines) {
        const Paragraph& p = placed.paragraph;
        if (p.text != Q(line)) continue;
        const QString caption = p.text.left(p.text.indexOf(':') + 1) + ' ';
        const QFontMetricsF metrics(FontOf(p.style), measure.Device());
        // A little to the left, so that no stroke of the blank shows beside it.
        const double left = kPageMargin + placed.x + p.indent + metrics.horizontalAdvance(caption) - 2;
        const double width = std::max(kLeastSignatureWidth, metrics.horizontalAdvance(p.text.mid(caption.size())));
        places.push_back({caption.left(caption.size() - 2).toStdString(), page, left, placed.y - 2,
                          std::min(width, paperWidth - kPageMargin - left), p.height + kSignatureRoom - 2});
      }
  return places;
}

std::vector<std::vector<std::string>> InfoPageTexts(const ReportFacts& facts, double paperWidth, double paperHeight) {
  std::vector<std::vector<std::string>> pages;
  for (const auto& placed : LayOut(facts, paperWidth, paperHeight).pages) {
    pages.emplace_back();
    for (const PlacedParagraph& p : placed) pages.back().push_back(p.paragraph.text.toStdString());
  }
  return pages;
}

}  // namespace vx
