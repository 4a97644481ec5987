// The chart window's plot: its picture, painted with the span being dragged,
// the reading the keys name and the focus mark; what the pointer and the keys
// do on it.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "preview/ChartImage.h"
#include "preview/PreviewWindow.h"

namespace vx {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A drag shorter than this is a click, not a span.
constexpr double kShortestSpan = 3;
// A drag that starts or ends this close to a tick of the time axis starts
// or ends at the tick (pixels).
constexpr double kTickReach = 3;
const QColor kKeyReadingColor(0x20, 0x20, 0x20);
// In widget pixels, so the ring keeps its size at any zoom; MarkHovered derives its repaint area
// from it.
constexpr double kMarkRadius = 6;  // of the ring on the reading named

// The result only points into the chart's own storage and must not outlive a change of that chart.
SeriesPoints PointsOf(const PreviewChart& chart, std::size_t series) {
  const PreviewChart::View view = chart.PointsOf(series);
  return {view.x, view.y, view.count};
}

}  // namespace

// The panel holds no chart state of its own: painting, pointer and keys are passed on to the form.
ChartPanel::ChartPanel(TForm7& form) : QWidget(&form), form_(form) {
  // Without tracking, moves arrive only while a button is held and the reading under the pointer
  // would not be named.
  setMouseTracking(true);
  // The picture covers the whole panel, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(200, 150);
}

void ChartPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  form_.PaintPanel(painter);
}

void ChartPanel::resizeEvent(QResizeEvent* event) {
  // The picture is made for one size. Until the next paint makes it anew, shown_ is empty and the
  // pointer handlers do nothing.
  form_.ForgetPicture();
  QWidget::resizeEvent(event);
}

void ChartPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) form_.PaintBox1MouseDown(event->position());
}

void ChartPanel::mouseMoveEvent(QMouseEvent* event) {
  form_.PaintBox1MouseMove(event->position(), event->buttons() & Qt::LeftButton);
}

void ChartPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) form_.PaintBox1MouseUp(event->position());
}

// Qt sends this in place of the second press, so no new drag begins and the release that follows
// finds none to finish.
void ChartPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) form_.PaintBox1DblClick();
}

void ChartPanel::leaveEvent(QEvent* event) {
  // A reading named by the keys keeps its text when the pointer leaves; only the hover text is
  // cleared.
  if (!form_.keyReading_) form_.readingLabel_->clear();
  form_.MarkHovered(std::nullopt);
  QWidget::leaveEvent(event);
}

void ChartPanel::keyPressEvent(QKeyEvent* event) {
  // Combinations with Ctrl or Alt and keys the form does not take go to the base class, which lets
  // the parent widgets have them.
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || !form_.PaintBox1KeyDown(event->key()))
    QWidget::keyPressEvent(event);
}

void ChartPanel::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* back = menu.addAction(QString::fromUtf8(kBackText));
  back->setShortcut(Qt::Key_Backspace);
  back->setEnabled(form_.zoom_.CanGoBack());
  QAction* whole = menu.addAction(QString::fromUtf8(kWholeRangeText));
  menu.addSeparator();
  QAction* copy = menu.addAction(QString::fromUtf8(kCopyChartText));
  copy->setShortcut(QKeySequence::Copy);
  QAction* save = menu.addAction(QString::fromUtf8(kSaveAsText));
  save->setShortcut(QKeySequence::Save);
  save->setEnabled(form_.Button2->isEnabled());
  // An excursion under the pointer can be explained from here.
  const std::optional<std::size_t> excursion =
      event->reason() == QContextMenuEvent::Mouse ? form_.ExcursionAtPoint(event->pos()) : std::nullopt;
  QAction* explain = nullptr;
  if (excursion) {
    menu.addSeparator();
    explain = menu.addAction(QString::fromUtf8(kExplainText));
  }
  QAction* chosen = menu.exec(event->globalPos());
  // A dismissed menu returns null, and explain is null too without an excursion. Testing chosen
  // first keeps the empty optional from being read.
  if (chosen && chosen == explain) form_.ExplainExcursion(*excursion);
  if (chosen == back) form_.StepBack();
  if (chosen == whole) form_.Button1Click();
  if (chosen == copy) form_.CopyChart();
  if (chosen == save) form_.Button2Click();
}

// The focus mark is drawn with the picture, around it.
void ChartPanel::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void ChartPanel::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

// Both go together, since shown_ describes what image_ contains. geometry_ keeps its old values,
// which is why its users check shown_ first.
void TForm7::ForgetPicture() {
  image_ = QImage();
  shown_.reset();
}

// At 96 dpi this is 96 / 72, about 1.33. Widget positions are divided by it to reach the chart's
// points, and chart positions multiplied to come back.
double TForm7::PixelsPerPoint() const { return PaintBox1->logicalDpiX() / 72.0; }

// Updates a stale chart at once, where painting leaves that to the timer.
QImage TForm7::ShownImage() {
  if (updates_.Stale()) UpdateChart();
  return Picture();
}

const QImage& TForm7::Picture() {
  const QSize size = PaintBox1->size();
  // Only the size is compared, so a change of chart_ needs ForgetPicture before the new chart can
  // appear.
  if (!image_.isNull() && image_.size() == size) return image_;
  if (chart_.chart) {
    // shown_ is what the pointer searches; the keys step through the full readings of chart_
    // instead.
    shown_ = FittedChart(thinning_.Thinned(chart_, size.width()), size, PixelsPerPoint());
    // Rendering also fills geometry_, on which the later conversions between pixels, times and
    // values depend.
    image_ = RenderChartImage(*shown_, size, PixelsPerPoint(), &geometry_);
    return image_;
  }
  image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  image_.fill(Qt::white);
  QPainter painter(&image_);
  QFont font = painter.font();
  font.setPointSizeF(14);
  painter.setFont(font);
  painter.setPen(QColor(0x60, 0x60, 0x60));
  painter.drawText(image_.rect(), Qt::AlignCenter | Qt::TextWordWrap,
                   Q(work_.Reading() ? kPreviewReadingFiles : chart_.emptyText));
  return image_;
}

// In widget pixels, and meaningful only once Picture has rendered a chart.
QRectF TForm7::PlotRect() const {
  const double scale = PixelsPerPoint();
  return QRectF(geometry_.plot.topLeft() * scale, geometry_.plot.bottomRight() * scale);
}

void TForm7::PaintPanel(QPainter& painter) {
  // The chart is made anew outside the painting, which must not change the
  // widgets (a progress bar shown, the table filled) while it paints.
  if (updates_.Stale() && !work_.Reading()) updateTimer_.start();
  painter.drawImage(0, 0, Picture());
  if (chart_.chart && !updates_.Stale()) {
    ++chartFrames_;
    // The zero timer starts the work from the event loop, after this paint has returned.
    if (figuresWanted_) QTimer::singleShot(0, this, [this] { StartFigures(); });
  }
  if (const std::optional<QRectF> span = DraggedSpan()) {
    painter.setPen(QPen(QColor(0x30, 0x60, 0xC0), 1));
    painter.setBrush(QColor(0x30, 0x60, 0xC0, 0x40));
    painter.drawRect(*span);
  }
  // Picture has run above, so shown_ is set whenever there is a chart; before it, a reading not
  // yet placed would count as gone.
  if (keyReading_ && !FindKeyReading()) {
    // Its series left the chart (unticked, out of the range, Reset).
    keyReading_.reset();
    readingLabel_->clear();
  }
  // The reading the keys name, else the one under the pointer.
  std::optional<QPointF> marked = hoverMark_;
  // The point comes from the full readings, so the ring sits on the exact reading even if the
  // drawn lines leave it out.
  if (const auto at = FindKeyReading(); at && shown_) {
    const SeriesPoints points = PointsOf(chart_, at->first);
    marked = QPointF(points.x[at->second], points.y[at->second]);
  }
  if (marked && shown_) {
    // Marks are kept as axis values and placed at each paint, so they follow their reading when
    // the panel is resized.
    const QPointF p = PointAt(geometry_, marked->x(), marked->y()) * PixelsPerPoint();
    // A dark ring on a white one shows over lines of any colour.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(p, kMarkRadius, kMarkRadius);
    // Two pixels wide over the white four, leaving a white rim of one pixel on either side.
    painter.setPen(QPen(kKeyReadingColor, 2));
    painter.drawEllipse(p, kMarkRadius, kMarkRadius);
  }
  if (PaintBox1->hasFocus()) {
    // The style's own mark is a faint line that the chart's white hides.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(PaintBox1->palette().color(QPalette::Highlight), 2));
    // The pen is centred on the rectangle's line; without the inset half of it would fall outside
    // the panel.
    painter.drawRect(PaintBox1->rect().adjusted(1, 1, -1, -1));
  }
}

SpanEnd TForm7::DragEndAt(double x) const {
  const double scale = PixelsPerPoint();
  // Both the position and the reach are turned into points: 3 pixels are 2.25 points at 96 dpi.
  return SpanEndAtX(geometry_, x / scale, kTickReach / scale);
}

RangeTexts TForm7::DraggedRange(double from, double to) const {
  const double pixels = geometry_.plot.width() * PixelsPerPoint();
  // A day across 720 pixels is 2 minutes per pixel, which SnapStepMinutes turns into a step of 10
  // minutes. A plot without width counts as 1.
  const double minutesPerPixel = pixels > 0 ? (geometry_.x.maximum - geometry_.x.minimum) * 24 * 60 / pixels : 1;
  return RangeForSpan(DragEndAt(from), DragEndAt(to), state_.min, state_.m, SnapStepMinutes(minutesPerPixel));
}

std::optional<QRectF> TForm7::DraggedSpan() const {
  if (!dragFrom_ || !dragTo_ || !shown_) return std::nullopt;
  const QRectF plot = PlotRect();
  // These raw positions remain in use if the range texts cannot be read as bounds.
  double left = std::min(*dragFrom_, *dragTo_), right = std::max(*dragFrom_, *dragTo_);
  // The span as it will be chosen: snapped to its step.
  try {
    // Taken from the same DraggedRange as the final choice, so the rectangle shows what releasing
    // the button will select.
    const RangeBounds bounds = ReadBounds(DraggedRange(*dragFrom_, *dragTo_));
    const double scale = PixelsPerPoint();
    // Snapping goes outward and may pass the end of the axis, so the rectangle is held to the
    // plot.
    left = std::max(plot.left(), XAtTime(geometry_, bounds.from) * scale);
    right = std::min(plot.right(), XAtTime(geometry_, bounds.to) * scale);
  } catch (const std::exception&) {
  }
  return QRectF(QPointF(left, plot.top()), QPointF(right, plot.bottom()));
}

void TForm7::PaintBox1MouseDown(QPointF at) {
  if (!shown_) return;
  if (!PlotRect().contains(at)) return;
  // Setting both ends makes a press without a move a span of zero length, and dragTo_ can be read
  // whenever dragFrom_ is set.
  dragFrom_ = dragTo_ = at.x();
}

void TForm7::PaintBox1MouseMove(QPointF at, bool leftDown) {
  if (!shown_) return;
  const double scale = PixelsPerPoint();
  if (dragFrom_ && leftDown) {
    const QRectF plot = PlotRect();
    // A drag may leave the plot; its end then stays at the nearer edge.
    dragTo_ = std::clamp(at.x(), plot.left(), plot.right());
    const RangeTexts span = DraggedRange(*dragFrom_, *dragTo_);
    readingLabel_->setText(Q(RangeTextsLine(span)));
    hoverMark_.reset();
    PaintBox1->update();
    return;
  }
  // The limit lines follow the series of the rows, so the count of rows keeps them from being
  // picked.
  const NearestReading nearest = FindNearestReading(*shown_, geometry_, at / scale, chart_.seriesRows.size());
  if (keyReading_) {
    // The pointer takes over from the keys.
    keyReading_.reset();
    keyAt_.reset();
    PaintBox1->update();
  }
  if (nearest.series < 0) {
    readingLabel_->clear();
    MarkHovered(std::nullopt);
    return;
  }
  // Grid row and time are kept, not an index, because an index into the drawn series need not fit
  // the full readings. It stays after the pointer leaves, so the keys can go on from there.
  hovered_ = KeyReading{chart_.seriesRows[nearest.series], nearest.x};
  readingLabel_->setText(Q(ReadingStatusText(shown_->series[nearest.series].name, nearest.x, nearest.y)));
  MarkHovered(QPointF(nearest.x, nearest.y));
}

void TForm7::MarkHovered(std::optional<QPointF> reading) {
  if (reading == hoverMark_) return;
  // Only around the mark that goes and the one that comes is painted anew.
  const double scale = PixelsPerPoint();
  for (const std::optional<QPointF>& mark : {hoverMark_, reading})
    if (mark && shown_) {
      const QPointF p = PointAt(geometry_, mark->x(), mark->y()) * scale;
      // The wider pen reaches 2 pixels beyond the radius; the rest is room for smoothed edges.
      const double reach = kMarkRadius + 4;
      PaintBox1->update(QRectF(p - QPointF(reach, reach), p + QPointF(reach, reach)).toAlignedRect());
    }
  hoverMark_ = reading;
}

void TForm7::PaintBox1MouseUp(QPointF at) {
  if (!dragFrom_) return;
  // Takes in the release position, which may differ from the last move.
  PaintBox1MouseMove(at, true);
  const double from = *dragFrom_, to = *dragTo_;
  // The drag is ended before ChooseRange is called, so a repaint it causes no longer shows the
  // span.
  dragFrom_.reset();
  dragTo_.reset();
  readingLabel_->clear();
  PaintBox1->update();
  // A movement under 3 pixels counts as a click and changes nothing, as does a release while no
  // ChooseRange is set.
  if (std::abs(to - from) < kShortestSpan || !ChooseRange) return;
  ChooseRange(DraggedRange(from, to));
}

void TForm7::PaintBox1DblClick() {
  dragFrom_.reset();
  dragTo_.reset();
  Button1Click();
}

std::optional<std::pair<std::size_t, std::size_t>> TForm7::FindKeyReading() const {
  // The remembered place is returned unchecked, so keyAt_ must be cleared when chart_ gets other
  // series or readings.
  if (keyAt_) return keyAt_;
  if (!keyReading_ || !chart_.chart || !shown_) return std::nullopt;
  // Looked up by grid row because series positions shift: with rows 2 and 5 charted, row 5 is
  // series 1, and without row 2 it is series 0.
  const auto row = std::find(chart_.seriesRows.begin(), chart_.seriesRows.end(), keyReading_->row);
  if (row == chart_.seriesRows.end()) return std::nullopt;
  const std::size_t series = static_cast<std::size_t>(row - chart_.seriesRows.begin());
  // If the exact time is no longer drawn, the nearest drawn reading of the same row takes its
  // place.
  const std::optional<std::size_t> index = ReadingNearestInTime(PointsOf(chart_, series), geometry_, keyReading_->time);
  if (!index) return std::nullopt;
  keyAt_ = std::make_pair(series, *index);
  return keyAt_;
}

// True means the key is used up, even when no reading can be shown; only keys without a move
// return false.
bool TForm7::PaintBox1KeyDown(int key) {
  ReadingMove move;
  switch (key) {
    case Qt::Key_Left: move = ReadingMove::Previous; break;
    case Qt::Key_Right: move = ReadingMove::Next; break;
    case Qt::Key_Home: move = ReadingMove::First; break;
    case Qt::Key_End: move = ReadingMove::Last; break;
    case Qt::Key_PageUp: move = ReadingMove::PageBack; break;
    case Qt::Key_PageDown: move = ReadingMove::PageOn; break;
    case Qt::Key_Up: move = ReadingMove::SeriesBefore; break;
    case Qt::Key_Down: move = ReadingMove::SeriesAfter; break;
    default: return false;
  }
  ShownImage();  // the readings' places need the plot as drawn
  if (!shown_ || !chart_.chart) return true;
  // Going on from the reading last pointed at, where the keys name none.
  if (!FindKeyReading() && hovered_) keyReading_ = hovered_;
  std::optional<ReadingAt> from;
  if (const auto at = FindKeyReading()) from = ReadingAt{at->first, at->second};
  std::vector<SeriesPoints> series;
  // Only the series of the rows are offered, so Up and Down do not stop at limit lines.
  for (std::size_t s = 0; s < chart_.seriesRows.size() && s < chart_.chart->series.size(); ++s)
    series.push_back(PointsOf(chart_, s));
  if (const std::optional<ReadingAt> to = MoveReading(series, geometry_, from, move)) ShowKeyReading(to->series, to->index);
  return true;
}

// Expects a series of the rows and an index within it. keyReading_ and keyAt_ are set together:
// the first finds the reading again in a new chart, the second saves the search in this one.
void TForm7::ShowKeyReading(std::size_t series, std::size_t index) {
  const SeriesPoints points = PointsOf(chart_, series);
  keyReading_ = KeyReading{chart_.seriesRows[series], points.x[index]};
  keyAt_ = std::make_pair(series, index);
  readingLabel_->setText(Q(ReadingStatusText(chart_.chart->series[series].name, points.x[index], points.y[index])));
  PaintBox1->update();
}

}  // namespace vx
