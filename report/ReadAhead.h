#pragma once
// The report's files read on every core while the rows before them go onto
// the sheet: each thread takes the next file in row order and reads it to
// its end (into its row's block of cells, which waits on disk), and the rows
// take what their files came to, in order. A file's failure comes out at
// its own turn, on the thread that takes that row, as the row's failure.
// What the files keep in memory for their figures counts against one budget
// for all of them, so that the threads together hold a bounded amount
// whatever the number and size of the files.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "report/ReportInfo.h"
#include "stats/Journal.h"
#include "stats/Statistics.h"

namespace vx {

// Bytes that the files being read keep until their end, for all of them: a
// file asks before it keeps more, and waits while the others hold the
// budget; the earliest file being read never waits, so that the files
// always come to their end in turn.
class ReadingsBudget {
 public:
  explicit ReadingsBudget(std::size_t bytes) : limit_(bytes) {}
  void Begin(std::size_t file);
  // Waits for room unless `file` is the earliest being read; false when the
  // reading was stopped meanwhile.
  bool Take(std::size_t file, std::size_t bytes);
  void End(std::size_t file);  // gives back what the file took
  void Stop();
  // True once the reading was told to stop: a file may end early.
  bool Stopped() const;
  std::size_t Peak() const;  // the most bytes taken at one time

 private:
  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::size_t, std::size_t> taken_;  // by file being read
  std::size_t used_ = 0, peak_ = 0;
  bool stopped_ = false;
};

// What reading one file into its row's block came to.
struct ReadBlock {
  int rows = 0;                                // rows of cells streamed
  std::optional<SourceFacts> source;           // for the sheet "Сведения"
  std::optional<SeriesStatistics> statistics;  // when the figures are asked for
  std::optional<std::string> deviceLine;       // the logger the file came from
  std::optional<SeriesJournal> journal;        // when the journal is
};

class ReadAhead {
 public:
  // Reads file `index` to its end; what it throws is that file's failure.
  using Reader = std::function<ReadBlock(std::size_t index, ReadingsBudget& budget)>;
  static constexpr std::size_t kDefaultBudget = 32 << 20;
  // Readings a reader takes from its file at a time.
  static constexpr std::size_t kBatchReadings = 1 << 13;

  // Starts reading files 0 .. count - 1 on `threads` threads (0: one a
  // core) beside the calling one.
  ReadAhead(std::size_t count, Reader read, std::size_t threads = 0, std::size_t budgetBytes = kDefaultBudget);
  // Stops: the files not started are left unread, and those being read
  // end before it returns.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // What file `index` came to, once it is read; throws its failure. Each
  // file is taken once.
  ReadBlock Take(std::size_t index);
  std::size_t BudgetPeak() const { return budget_.Peak(); }

 private:
  struct Done {
    ReadBlock block;
    std::exception_ptr error;
  };
  void ReadOne(std::size_t index);

  const std::size_t count_;
  Reader read_;
  ReadingsBudget budget_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::size_t, Done> done_;
  std::thread worker_;
};

}  // namespace vx
