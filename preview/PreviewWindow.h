#pragma once
// The chart window "Просмотр графика": the chart the report would make now,
// following every change in the main window and its dialogs; a span dragged
// across the plot becomes the visualized range, and the window gives back
// what a narrower range took.
#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chartdraw/ChartRenderer.h"
#include "preview/ExcursionList.h"
#include "preview/LiveUpdates.h"
#include "preview/PlotPicking.h"
#include "preview/PreviewChart.h"
#include "preview/PreviewStatistics.h"
#include "preview/PreviewWork.h"
#include "preview/ReadingsCache.h"
#include "preview/ZoomHistory.h"
#include "state/ProgramState.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTableWidget;

namespace vx {

inline constexpr const char* kPreviewCaption = "Просмотр графика";
inline constexpr const char* kSaveChartTitle = "Сохранить график";
inline constexpr const char* kSaveChartFilter = "Рисунок PNG|*.png|Документ PDF|*.pdf";
inline constexpr const char* kBackText = "Назад";
inline constexpr const char* kWholeRangeText = "Весь диапазон";
inline constexpr const char* kSaveAsText = "Сохранить как...";
inline constexpr const char* kCopyChartText = "Копировать";
constexpr int kPreviewWidth = 900;
constexpr int kPreviewHeight = 600;
// Below this the chart's labels run into each other.
constexpr int kPreviewMinimumWidth = 640;
constexpr int kPreviewMinimumHeight = 420;
// The plot's least share of the window's height; the table scrolls instead
// (but keeps its captions and two rows in sight).
constexpr double kPlotShare = 0.6;
// Said in place of the chart while the files are read.
inline constexpr const char* kPreviewReadingFiles = "Чтение файлов...";
// Work of more than this is done off the window's thread: files to read
// (bytes; some 140,000 readings, read in some tens of milliseconds on one
// core) and readings to figure for the table.
constexpr std::uintmax_t kBytesReadWaiting = 4 << 20;
constexpr std::size_t kReadingsFiguredWaiting = 250000;
// Work taking longer than this shows how far it is.
constexpr int kProgressAfterMs = 1000;

class TForm7;
class TForm9;
class ExcursionGrid;
class StatisticsGrid;

// The drawing surface: the chart, the span being dragged, the text instead
// of a chart.
class ChartPanel : public QWidget {
 public:
  explicit ChartPanel(TForm7& form);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TForm7& form_;
};

class TForm7 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm7(ProgramState& state, QWidget* parent = nullptr);

  // What the main window gives the chart: its inputs, the range selectors
  // (set as if the user had chosen those items) and the loading of files.
  std::function<PreviewInputs()> ReadInputs;
  std::function<void(const RangeTexts&)> ChooseRange;
  std::function<void()> ChooseWholeRange;
  std::function<void(const std::vector<std::string>&)> LoadFiles;
  // The main window's save directory: saving starts there.
  std::function<std::string()> SaveDirectory;

  ChartPanel* PaintBox1;
  StatisticsGrid* StringGrid1;  // the statistics of the series, under the chart
  ExcursionGrid* StringGrid2;   // the excursions, under the statistics
  TForm9* Form9;                // "Пояснение к отклонению"
  QLabel* Label1;               // the summary across series, under the table
  QSplitter* Splitter1;         // between the chart and the table
  QPushButton* Button1;  // "Весь диапазон"
  QPushButton* Button2;  // "Сохранить как..."
  QStatusBar* StatusBar1;

  // Shows the window where it was last, as it was (the main window's
  // "График").
  void Open();
  // A change in the main window: the picture follows once the events of the
  // moment are handled, however many changes they bring.
  void ScheduleUpdate();
  // Builds the chart anew from the inputs and the kept readings.
  void UpdateChart();
  // A row was taken out of the list, the rows after it numbered anew: the
  // steps back name rows that are no more.
  void ForgetZoomSteps();
  // The window's place and size as Qt saves a window's geometry (with the
  // normal size of a maximised window); nullopt while it is not open.
  std::optional<ProgramState::WindowPlace> CurrentPlace() const;
  // Keeps CurrentPlace in the program state, where the window opens again.
  void RememberPlace();

  // Handlers.
  void Button1Click();
  void Button2Click();
  void StepBack();   // Backspace, "Назад"
  void CopyChart();  // Ctrl+C on the chart
  void CopyKeyPress();  // Ctrl+C: the table's cells when it has the focus
  void EscapeKeyPress();
  void PaintBox1MouseDown(QPointF at);
  void PaintBox1MouseMove(QPointF at, bool leftDown);
  void PaintBox1MouseUp(QPointF at);
  void PaintBox1DblClick();
  // Arrow keys, Home, End, Page Up and Page Down move the reading named in
  // the status line; true when the key was one of them.
  bool PaintBox1KeyDown(int key);

  // The picture as shown, at the panel's size, of the chart as it is now.
  QImage ShownImage();
  const PreviewChart& Chart() const { return chart_; }
  const PreviewStatisticsTable& StatisticsTable() const { return table_; }
  const PreviewStatistics& Statistics() const { return statistics_; }
  ReadingsCache& Cache() { return cache_; }
  // The status line: the reading under the pointer, and the rows the chart
  // cannot show.
  std::string StatusText() const;
  // Points to screen pixels.
  double PixelsPerPoint() const;
  const ZoomHistory& Zoom() const { return zoom_; }
  // Frames painted so far that showed the chart of the inputs as they were
  // then: a benchmark or a test waits for the next one after an input.
  std::size_t ChartFramesPainted() const { return chartFrames_; }
  // Files are being read or the table's figures made, off the window's
  // thread.
  bool Busy() const { return work_.Busy() || figuresWanted_; }
  // That work (a test hands it a reader that takes its time).
  PreviewWork& Work() { return work_; }
  // The plot as shown, in the panel's pixels.
  QRectF PlotRect() const;

  // The excursion log of the series shown, as the report writes it.
  const ExcursionLog& Excursions() const { return log_; }
  // The chart zoomed to an entry of the log, as a range dragged is set (a
  // step back gives the view before).
  void ShowExcursion(std::size_t entry);
  // "Пояснение...": the dialog for an entry of the log; what it stores
  // shows in the list at once.
  void ExplainExcursion(std::size_t entry);
  // The excursion at a place of the panel: of the series whose reading is
  // nearest, the one that holds that reading's time.
  std::optional<std::size_t> ExcursionAtPoint(QPointF at);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class ChartPanel;
  void CreateControls();
  void CreateShortcuts();
  void PaintPanel(QPainter& painter);
  // The picture of the chart made last, at the panel's size.
  const QImage& Picture();
  void ForgetPicture();
  void ShowStatistics(PreviewStatisticsTable table);
  void ShowFigures(const PreviewFigures& figures);
  // The figures of the chart shown, made on the cores once it is painted.
  void StartFigures();
  void ReadingDone();
  void FiguresDone();
  // The wait cursor while work goes on and, past a second, its progress.
  void ShowBusy();
  void ShowProblems();
  // The log of the figures just shown, into the list; empty where the
  // figures failed.
  void ShowExcursions(bool figuresMade);
  // The table's height to its series, until the user chose one, and never
  // less than its captions and two rows.
  void FitStatistics();
  // The table never takes the plot below its share of the window's height,
  // nor the plot the table below its least.
  void KeepPlotShare();
  void SaveChart(const std::string& path);
  std::optional<QRectF> DraggedSpan() const;
  SpanEnd DragEndAt(double x) const;
  RangeTexts DraggedRange(double from, double to) const;
  IncludeFlags CurrentFlags() const;
  // Ticks the rows again and sets the range, as the user would.
  void GiveBack(const std::vector<int>& rows);
  void WatchFiles();
  void RestorePlace();
  // The reading the keyboard points at, kept by its row and time while the
  // chart is made again.
  struct KeyReading {
    int row = 0;
    double time = 0;
  };
  // The series and reading of `keyReading_` in the present chart.
  std::optional<std::pair<std::size_t, std::size_t>> FindKeyReading() const;
  void ShowKeyReading(std::size_t series, std::size_t index);

  ProgramState& state_;
  ReadingsCache cache_;
  PreviewChart chart_;
  std::uint64_t generation_ = 0;  // of chart_
  PreviewWork work_;
  // The figures of chart_ are many: they are made after its picture.
  bool figuresWanted_ = false;
  std::string figuresFailure_;
  QTimer busyTimer_;
  QElapsedTimer busySince_;
  QProgressBar* progress_;
  QTimer updateTimer_;
  LiveUpdates updates_;
  ZoomHistory zoom_;
  QFileSystemWatcher watcher_;
  std::vector<std::string> watched_;
  std::optional<KeyReading> keyReading_;
  mutable std::optional<std::pair<std::size_t, std::size_t>> keyAt_;  // found in the present chart
  // The series and time of the reading last hovered, where the keys go on.
  std::optional<KeyReading> hovered_;
  // The time and temperature of the reading under the pointer, marked on
  // the plot as the keys' reading is.
  std::optional<QPointF> hoverMark_;
  void MarkHovered(std::optional<QPointF> reading);
  bool restoringPlace_ = false;
  std::size_t chartFrames_ = 0;
  // The picture at the panel's size, made again after a change or a resize.
  QImage image_;
  std::optional<sheet::ChartPicture> shown_;  // thinned to the panel's columns
  ThinnedChartMemo thinning_;
  PreviewStatistics statistics_;
  PreviewStatisticsTable table_;  // as the table shows it
  ExcursionLog log_;
  // The excursion last chosen, kept chosen while the log is made again.
  std::optional<ExcursionLogEntry> chosenExcursion_;
  bool splitterMoved_ = false;
  sheet::PlotGeometry geometry_;
  std::optional<double> dragFrom_, dragTo_;  // panel x of the span being dragged
  QLabel* readingLabel_;
  QLabel* problemLabel_;
};

// The chart window, created with the others after TForm6 and hidden.
extern TForm7* Form7;

}  // namespace vx
