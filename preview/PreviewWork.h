#pragma once
// The chart window's work that can take long, done off the window's thread
// so that the window goes on answering the user: the readings of files not
// yet kept, read on all cores, and the figures of the statistics table. Each
// piece of work says with a signal, on the thread that asked for it, that it
// is done; what it made is taken then. No widgets.
#include <QFutureWatcher>
#include <QObject>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "preview/PreviewChart.h"
#include "preview/PreviewStatistics.h"
#include "preview/ReadingsCache.h"
#include "state/ProgramState.h"

namespace vx {

// The statistics table of a chart, or why it could not be made.
struct PreviewFigures {
  std::uint64_t generation = 0;  // of the chart it was made for
  PreviewStatisticsTable table;
  std::string failure;
};

// The table of `chart` from `statistics`, which keeps the figures for the
// next one; a failure (memory running out on the cores) is said, not thrown.
// `done` counts the series figured.
PreviewFigures MakePreviewFigures(PreviewStatistics& statistics, const PreviewChart& chart, const ProgramState& state,
                                  std::atomic<std::size_t>* done = nullptr);

class PreviewWork : public QObject {
  Q_OBJECT

 public:
  explicit PreviewWork(QObject* parent = nullptr);
  // Work under way is told to stop and waited for.
  ~PreviewWork() override;

  // Reads `files` (ReadingsCache::ReadAll); nothing while a reading is
  // under way.
  void Read(std::vector<ReadingsCache::ReadFile> files);
  // What reads them, in place of ReadAll (a test's reader that takes its
  // time); called on another thread.
  using Reader = std::function<std::vector<ReadingsCache::ReadFile>(
      std::vector<ReadingsCache::ReadFile>, std::atomic<std::size_t>* done, const std::atomic<bool>* stop)>;
  void SetReader(Reader reader) { reader_ = std::move(reader); }
  bool Reading() const { return reading_.isRunning(); }
  // The files read, once ReadingDone came.
  std::vector<ReadingsCache::ReadFile> TakeRead();

  // Makes the table of `chart` (numbered `generation`) from a copy of
  // `statistics`. A request made while figures are being made waits for
  // them, in place of any request that waited before it.
  void Figure(std::uint64_t generation, PreviewChart chart, ProgramState state, PreviewStatistics statistics);
  bool Figuring() const { return figuring_.isRunning() || waiting_.has_value(); }
  // The table made, and the statistics with its figures kept; once
  // FiguresDone came.
  std::pair<PreviewFigures, PreviewStatistics> TakeFigures();

  bool Busy() const { return Reading() || Figuring(); }
  // Of the work under way: the files read or the series figured so far, and
  // all there are.
  std::size_t Done() const;
  std::size_t Total() const;

 signals:
  void ReadingDone();
  void FiguresDone();

 private:
  struct FiguresRequest {
    std::uint64_t generation = 0;
    PreviewChart chart;
    ProgramState state;
    PreviewStatistics statistics;
  };
  void StartFigures(FiguresRequest request);

  QFutureWatcher<std::vector<ReadingsCache::ReadFile>> reading_;
  QFutureWatcher<std::pair<PreviewFigures, PreviewStatistics>> figuring_;
  std::optional<FiguresRequest> waiting_;
  Reader reader_;
  // Shared with the work's threads, which may outlive a reading given up.
  std::shared_ptr<std::atomic<std::size_t>> filesRead_, seriesFigured_;
  std::shared_ptr<std::atomic<bool>> stop_;
  std::size_t filesToRead_ = 0, seriesToFigure_ = 0;
};

}  // namespace vx
