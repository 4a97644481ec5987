/*
 * Runs two kinds of slow work on Qt's thread pool, reading files and figuring the table, each
 * under its own watcher so that both can go on at once. A start method sets a new progress counter
 * and hands the watcher a future; once the end is signalled, a take method moves the result out. A
 * second reading is refused while one runs, but a second request for figures waits, and the newest
 * one wins. The statistics travel into the task by value and come back with its result.
 */
#include "preview/PreviewWork.h"

#include <QtConcurrent/QtConcurrentRun>
#include <new>
#include <stdexcept>

namespace vx {

PreviewFigures MakePreviewFigures(PreviewStatistics& statistics, const PreviewChart& chart, const ProgramState& state,
                                  std::atomic<std::size_t>* done) {
  PreviewFigures figures;
  try {
    figures.table = statistics.Table(chart, state, done);
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so its handler has to stand first to give this text.
    figures.failure = "недостаточно памяти";
  } catch (const std::exception& e) {
    figures.failure = e.what();
  }
  return figures;
}

PreviewWork::PreviewWork(QObject* parent)
    : QObject(parent),
      filesRead_(std::make_shared<std::atomic<std::size_t>>(0)),
      seriesFigured_(std::make_shared<std::atomic<std::size_t>>(0)),
      stop_(std::make_shared<std::atomic<bool>>(false)) {
  connect(&reading_, &QFutureWatcherBase::finished, this, &PreviewWork::ReadingDone);
  connect(&figuring_, &QFutureWatcherBase::finished, this, [this] {
    // A request that waited makes the figures that are wanted now.
    if (waiting_) {
      FiguresRequest next = std::move(*waiting_);
      // Moving out of an optional leaves it engaged; without the reset Figuring() would stay true
      // and the same request would start again.
      waiting_.reset();
      StartFigures(std::move(next));
      return;
    }
    emit FiguresDone();
  });
}

PreviewWork::~PreviewWork() {
  *stop_ = true;
  // A watcher never given work would wait for ever.
  if (reading_.isRunning()) reading_.waitForFinished();
  // The stop flag is given to the reading task alone: figures under way are waited for to their
  // end.
  if (figuring_.isRunning()) figuring_.waitForFinished();
}

void PreviewWork::Read(std::vector<ReadingsCache::ReadFile> files) {
  if (Reading()) return;
  filesToRead_ = files.size();
  filesRead_ = std::make_shared<std::atomic<std::size_t>>(0);
  Reader reader = reader_ ? reader_ : Reader(&ReadingsCache::ReadAll);
  // The task holds both shared pointers, which keeps the atomics alive behind the raw pointers the
  // reader gets.
  reading_.setFuture(QtConcurrent::run(
      [reader = std::move(reader), files = std::move(files), done = filesRead_, stop = stop_]() mutable {
        return reader(std::move(files), done.get(), stop.get());
      }));
}

std::vector<ReadingsCache::ReadFile> PreviewWork::TakeRead() {
  // Taking a result makes its future invalid, so a second take gives an empty list.
  if (Reading() || !reading_.future().isValid() || reading_.future().resultCount() == 0) return {};
  QFuture<std::vector<ReadingsCache::ReadFile>> future = reading_.future();
  return future.takeResult();  // and lets go of the readings
}

void PreviewWork::Figure(std::uint64_t generation, PreviewChart chart, ProgramState state,
                         PreviewStatistics statistics) {
  FiguresRequest request{generation, std::move(chart), std::move(state), std::move(statistics)};
  if (figuring_.isRunning()) {
    // With generation 5 running, requests 6 and then 7 leave only 7 waiting, and 6 is never
    // figured.
    waiting_ = std::move(request);
    return;
  }
  // The work before may have ended with its end not yet told: a request
  // that waited for it is older than this one and must not follow it.
  waiting_.reset();
  StartFigures(std::move(request));
}

void PreviewWork::StartFigures(FiguresRequest request) {
  // Counted before the request is moved into the task below.
  seriesToFigure_ = request.chart.seriesRows.size();
  seriesFigured_ = std::make_shared<std::atomic<std::size_t>>(0);
  figuring_.setFuture(QtConcurrent::run([request = std::move(request), done = seriesFigured_]() mutable {
    PreviewFigures figures = MakePreviewFigures(request.statistics, request.chart, request.state, done.get());
    figures.generation = request.generation;
    return std::make_pair(std::move(figures), std::move(request.statistics));
  }));
}

std::pair<PreviewFigures, PreviewStatistics> PreviewWork::TakeFigures() {
  if (Figuring() || !figuring_.future().isValid() || figuring_.future().resultCount() == 0) return {};
  QFuture<std::pair<PreviewFigures, PreviewStatistics>> future = figuring_.future();
  return future.takeResult();
}

std::size_t PreviewWork::Done() const {
  // Both kinds are added up under the same conditions as in Total: 3 of 10 files and 2 of 8 series
  // show as 5 of 18.
  return (Reading() ? filesRead_->load() : 0) + (Figuring() ? seriesFigured_->load() : 0);
}

std::size_t PreviewWork::Total() const {
  return (Reading() ? filesToRead_ : 0) + (Figuring() ? seriesToFigure_ : 0);
}

}  // namespace vx
