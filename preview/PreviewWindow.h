#pragma once
// The chart window "Просмотр графика": the chart the report would make now,
// following every change in the main window and its dialogs; a span dragged
// across the plot becomes the visualized range.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/ProgramState.h"
#include "preview/PreviewChart.h"
#include "preview/PreviewStatistics.h"
#include "preview/ReadingsCache.h"
#include "spreadsheet/ChartRenderer.h"

class QLabel;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTableWidget;

namespace vx {

inline constexpr const char* kPreviewCaption = "Просмотр графика";
inline constexpr const char* kSaveChartTitle = "Сохранить график";
inline constexpr const char* kSaveChartFilter = "Рисунок PNG|*.png|Документ PDF|*.pdf";
constexpr int kPreviewWidth = 900;
constexpr int kPreviewHeight = 600;

class TForm7;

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

  ChartPanel* PaintBox1;
  QTableWidget* StringGrid1;  // the statistics of the series, under the chart
  QSplitter* Splitter1;       // between the chart and the table
  QPushButton* Button1;  // "Весь диапазон"
  QPushButton* Button2;  // "Сохранить как..."
  QStatusBar* StatusBar1;

  // A change in the main window: the picture follows once the events of the
  // moment are handled, however many changes they bring.
  void ScheduleUpdate();
  // Builds the chart anew from the inputs and the kept readings.
  void UpdateChart();

  // Handlers.
  void Button1Click();
  void Button2Click();
  void CopyChart();  // Ctrl+C
  void PaintBox1MouseDown(QPointF at);
  void PaintBox1MouseMove(QPointF at, bool leftDown);
  void PaintBox1MouseUp(QPointF at);
  void PaintBox1DblClick();

  // The picture as shown, at the panel's size.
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

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  friend class ChartPanel;
  void PaintPanel(QPainter& painter);
  void ForgetPicture();
  void ShowStatistics(PreviewStatisticsTable table);
  // The table's height to its series, until the user chose one.
  void FitStatistics();
  void SaveChart(const std::string& path);
  std::optional<QRectF> DraggedSpan() const;

  ProgramState& state_;
  ReadingsCache cache_;
  PreviewChart chart_;
  QTimer updateTimer_;
  bool stale_ = true;
  // The picture at the panel's size, made again after a change or a resize.
  QImage image_;
  std::optional<sheet::ChartPicture> shown_;  // thinned to the panel's columns
  ThinnedChartMemo thinning_;
  PreviewStatistics statistics_;
  PreviewStatisticsTable table_;  // as the table shows it
  bool splitterMoved_ = false;
  sheet::PlotGeometry geometry_;
  std::optional<double> dragFrom_, dragTo_;  // panel x of the span being dragged
  QLabel* readingLabel_;
  QLabel* problemLabel_;
};

// The chart window, created with the others after TForm6 and hidden.
extern TForm7* Form7;

}  // namespace vx
