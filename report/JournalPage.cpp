#include "report/JournalPage.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <memory>
#include <numeric>

namespace vx {
namespace {

constexpr double kHeadingSize = 12;
constexpr double kHeadingHeight = 22;
constexpr double kTextSize = 9;
constexpr int kHeadingLines = 2;  // a long name or label ends in "…" after these
// The type size and the room around a cell's text, tried in turn until the
// month fits its page.
struct CellSetting {
  double size, padding;
};
constexpr CellSetting kCellSettings[] = {{8, 2}, {kSmallestPrintedSize, 2}, {kSmallestPrintedSize, 1}};
// A line is high enough to sign in.
constexpr double kLeastRowHeight = 16;
constexpr double kGap = 6;
constexpr double kSignatureGap = 18;  // room above the line to sign on
// The column "Подпись" is at least this wide, and takes what the page has
// to spare.
constexpr double kSignatureWidth = 60;
constexpr double kMostWidening = 1.25;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A month's table measured at one type size.
struct Table {
  double size = 0, padding = 0;
  std::vector<QString> captions;
  std::vector<std::vector<QString>> rows;
  std::vector<bool> alarms;
  std::vector<double> widths;
  double captionHeight = 0;
  std::vector<double> rowHeights;
  // The lines of each cell at its column's width, as measured: drawn as they are.
  std::vector<TextLines> captionLines;
  std::vector<std::vector<TextLines>> rowLines;
  bool fitsWidth = true;

  QFont CellFont() const { return PageFont(size); }
  QFont CaptionFont() const { return PageFont(size, true); }
  double RowsHeight(size_t first, size_t count) const {
    return std::accumulate(rowHeights.begin() + static_cast<std::ptrdiff_t>(first),
                           rowHeights.begin() + static_cast<std::ptrdiff_t>(first + count), 0.0);
  }
};

// The width of each text on one line and of its widest word; a year of
// days repeats most of its texts ("5,00", "00:00"), measured once each.
class TextWidths {
 public:
  TextWidths(const QFont& font, QPaintDevice* device) : font_(font), device_(device), metrics_(font, device) {}
  double Whole(const QString& text) {
    const auto known = whole_.constFind(text);
    if (known != whole_.constEnd()) return *known;
    return *whole_.insert(text, metrics_.horizontalAdvance(text));
  }
  double Word(const QString& text) {
    return text.contains(QLatin1Char(' ')) ? WidestWord(text, font_, device_) : Whole(text);
  }

 private:
  QFont font_;
  QPaintDevice* device_;
  QFontMetricsF metrics_;
  QHash<QString, double> whole_;
};

// Every column as wide as its texts on one line where the page allows;
// otherwise the columns that can wrap (a caption, "3,50 (07:45)", a note)
// give up width down to their widest word, each in proportion to what it
// can give. What is left over goes to the signature.
void SetWidths(Table& t, double width, const std::vector<double>& whole, const std::vector<double>& least) {
  const size_t columns = t.captions.size();
  const auto padded = [&](double w) { return w * 1.05 + 2 * t.padding + 1; };
  std::vector<double> natural(columns), narrowest(columns);
  for (size_t c = 0; c < columns; ++c) {
    natural[c] = padded(whole[c]);
    narrowest[c] = padded(least[c]);
  }
  natural.back() = narrowest.back() = std::max(natural.back(), kSignatureWidth);
  const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
  t.widths = natural;
  if (total <= width) {
    // Room to spare widens the columns a little, and the rest is room to sign.
    const double signature = natural.back(), others = total - signature;
    const double scale = others > 0 ? std::min(kMostWidening, (width - signature) / others) : 1.0;
    for (size_t c = 0; c + 1 < columns; ++c) t.widths[c] *= scale;
    t.widths.back() = width - others * scale;
    return;
  }
  double spare = 0;
  for (size_t c = 0; c < columns; ++c) spare += natural[c] - narrowest[c];
  const double need = total - width;
  t.fitsWidth = spare >= need;
  // At the smallest size a table still too wide keeps its least widths and
  // runs past the margin rather than set a text over its neighbour.
  const double share = t.fitsWidth ? need / spare : 1.0;
  for (size_t c = 0; c < columns; ++c) t.widths[c] = natural[c] - (natural[c] - narrowest[c]) * share;
}

Table MeasureTable(const NamedJournal& series, const JournalMonth& month, CellSetting setting, double width,
                   QPaintDevice* device) {
  Table t;
  t.size = setting.size;
  t.padding = setting.padding;
  const JournalColumns columns = JournalColumnsOf({series});
  for (const std::string& caption : JournalCaptions(columns)) t.captions.push_back(Q(caption));
  for (size_t d = month.firstDay; d < month.firstDay + month.dayCount; ++d) {
    const JournalDay& day = series.journal.days[d];
    std::vector<QString> texts;
    for (const JournalCell& cell : JournalLine(series.journal, day, columns)) texts.push_back(Q(JournalCellText(cell)));
    t.rows.push_back(std::move(texts));
    t.alarms.push_back(day.alarm);
  }
  TextWidths cellWidths(t.CellFont(), device), captionWidths(t.CaptionFont(), device);
  std::vector<double> whole(t.captions.size()), least(t.captions.size());
  for (size_t c = 0; c < t.captions.size(); ++c) {
    whole[c] = least[c] = captionWidths.Word(t.captions[c]);
    for (const auto& row : t.rows) {
      whole[c] = std::max(whole[c], cellWidths.Whole(row[c]));
      least[c] = std::max(least[c], cellWidths.Word(row[c]));
    }
  }
  SetWidths(t, width, whole, least);
  // A text well within its cell is its one line; another is laid out.
  const QFont cellFont = t.CellFont(), captionFont = t.CaptionFont();
  const double cellLine = QFontMetricsF(cellFont, device).height();
  const auto layOut = [&](const std::vector<QString>& texts, bool caption, std::vector<TextLines>& lines) {
    double tallest = 0;
    for (size_t c = 0; c < texts.size(); ++c) {
      const double room = t.widths[c] - 2 * t.padding;
      if (!caption && !texts[c].contains(QLatin1Char('\n')) && cellWidths.Whole(texts[c]) < room - 0.5)
        lines.push_back({QStringList{texts[c]}, cellFont, cellLine});
      else
        lines.push_back(LayOutText(texts[c], caption ? captionFont : cellFont, room, device));
      tallest = std::max(tallest, lines.back().Height());
    }
    return tallest + 2 * t.padding;
  };
  t.captionHeight = layOut(t.captions, true, t.captionLines);
  t.rowLines.resize(t.rows.size());
  for (size_t r = 0; r < t.rows.size(); ++r)
    t.rowHeights.push_back(std::max(kLeastRowHeight, layOut(t.rows[r], false, t.rowLines[r])));
  return t;
}

// A month of a series: the lines of its header, measured, and its table.
struct Month {
  std::vector<TextLines> header;
  Table table;
  double HeaderHeight() const {
    double h = 0;
    for (const TextLines& lines : header) h += lines.Height();
    return h;
  }
};

// One page: a run of the month's days, the first page's of them with the
// header, the last one's with the signature line.
struct PagePlan {
  std::shared_ptr<const Month> month;
  size_t firstRow = 0, rows = 0;
  bool continued = false, last = true;
};

struct Layout {
  double paperWidth = 0, paperHeight = 0;
  std::vector<PagePlan> pages;
};

double SignatureHeight(QPaintDevice* device) {
  return kSignatureGap + QFontMetricsF(PageFont(kTextSize), device).height();
}

// The month at the first size at which it fits its page, else over pages
// at the smallest: each page at least one day, the captions on every page.
void PlanMonth(Layout& layout, std::vector<TextLines> header, const NamedJournal& series, const JournalMonth& month,
               QPaintDevice* device) {
  const double width = layout.paperWidth - 2 * kPageMargin;
  const double room = layout.paperHeight - kPageMargin - kContentTop - kHeadingHeight;
  const double signature = SignatureHeight(device);
  auto m = std::make_shared<Month>();
  m->header = std::move(header);
  for (const CellSetting setting : kCellSettings) {
    m->table = MeasureTable(series, month, setting, width, device);
    const double needed = m->HeaderHeight() + kGap + m->table.captionHeight + m->table.RowsHeight(0, month.dayCount) + signature;
    if (m->table.fitsWidth && needed <= room) {
      layout.pages.push_back({m, 0, month.dayCount, false, true});
      return;
    }
  }
  const Table& t = m->table;
  size_t row = 0;
  double used = m->HeaderHeight() + kGap;
  while (row < month.dayCount) {
    PagePlan page{m, row, 0, row > 0, false};
    double bottom = used + t.captionHeight;
    while (row < month.dayCount && (page.rows == 0 || bottom + t.rowHeights[row] <= room)) {
      bottom += t.rowHeights[row++];
      ++page.rows;
    }
    layout.pages.push_back(page);
    used = 0;
  }
  // The signature goes under the last day, or on a page of its own after it.
  const PagePlan& lastPage = layout.pages.back();
  const double lastBottom = (lastPage.continued ? 0 : m->HeaderHeight() + kGap) + t.captionHeight +
                            t.RowsHeight(lastPage.firstRow, lastPage.rows);
  if (lastBottom + signature <= room) layout.pages.back().last = true;
  else layout.pages.push_back({m, month.dayCount, 0, true, true});
}

void DrawRow(QPainter& p, const Table& t, const std::vector<TextLines>& cells, double y, double height) {
  double x = kPageMargin;
  p.setPen(QPen(Qt::black, 0.5));
  for (size_t c = 0; c < cells.size(); ++c) {
    const QRectF box(x, y, t.widths[c], height);
    p.drawRect(box);
    DrawTextLines(p, cells[c], box.adjusted(t.padding, t.padding, -t.padding, -t.padding), Qt::AlignHCenter);
    x += t.widths[c];
  }
}

void DrawPage(QPainter& p, const Layout& layout, const PagePlan& page) {
  const double width = layout.paperWidth - 2 * kPageMargin;
  const Month& month = *page.month;
  const Table& t = month.table;
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.setFont(PageFont(kHeadingSize, true));
  const QString heading = Q(kJournalHeading) + (page.continued ? QStringLiteral(" (продолжение)") : QString());
  p.drawText(QRectF(kPageMargin, kContentTop, width, kHeadingHeight - 4),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, heading);
  double y = kContentTop + kHeadingHeight;
  if (!page.continued) {
    for (const TextLines& lines : month.header) {
      DrawTextLines(p, lines, QRectF(kPageMargin, y, width, lines.Height()), Qt::AlignLeft, true);
      y += lines.Height();
    }
    y += kGap;
  }
  if (page.rows > 0) {
    DrawRow(p, t, t.captionLines, y, t.captionHeight);
    y += t.captionHeight;
    const double tableWidth = std::accumulate(t.widths.begin(), t.widths.end(), 0.0);
    for (size_t r = page.firstRow; r < page.firstRow + page.rows; ++r) {
      // A day with an alarm stands out, as a series with one does in the statistics.
      if (t.alarms[r]) p.fillRect(QRectF(kPageMargin, y, tableWidth, t.rowHeights[r]), QColor(255, 220, 220));
      DrawRow(p, t, t.rowLines[r], y, t.rowHeights[r]);
      y += t.rowHeights[r];
    }
  }
  if (page.last) {
    p.setPen(Qt::black);
    p.setFont(PageFont(kTextSize));
    const QFontMetricsF metrics(p.font(), p.device());
    p.drawText(QRectF(kPageMargin, y + kSignatureGap, width, metrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Q(kJournalSignatureLine));
  }
}

}  // namespace

std::vector<sheet::PageDrawer> JournalPages(const JournalPageContent& content, double paperWidth, double paperHeight) {
  const PageMeasure measure;
  QPaintDevice* device = measure.Device();
  auto layout = std::make_shared<Layout>();
  layout->paperWidth = paperWidth;
  layout->paperHeight = paperHeight;
  const double width = paperWidth - 2 * kPageMargin;
  const auto line = [&](const std::string& text, bool bold) {
    return LayOutText(Q(text), PageFont(kTextSize, bold), width, device, kHeadingLines);
  };
  for (const NamedJournal& series : content.series)
    for (const JournalMonth& month : JournalMonths(series.journal)) {
      std::vector<TextLines> header{line(OrganisationLine(content.organisation), false)};
      const std::vector<std::string> heading = JournalTableHeading(series, month);
      for (size_t i = 0; i < heading.size(); ++i) header.push_back(line(heading[i], i == 0));
      PlanMonth(*layout, std::move(header), series, month, device);
    }
  std::vector<sheet::PageDrawer> drawers;
  for (size_t page = 0; page < layout->pages.size(); ++page)
    drawers.emplace_back([layout, page](QPainter& p, double, double) { DrawPage(p, *layout, layout->pages[page]); },
                         true);
  return drawers;
}

}  // namespace vx
