#pragma once
// The report's files read ahead on another thread while the rows before
// them go onto the sheet: their readings wait in batches, never more than a
// few MB of them in all, whatever the number and size of the files. A file's
// failure (also one of the thread itself) comes out at its own turn, on the
// thread that asks for that row, as the row's failure.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "report/ReportData.h"

namespace vx {

class ReadAhead {
 public:
  struct File {
    int row = 0;  // grid row; rows are asked for in this order
    std::string path;
  };
  static constexpr std::size_t kDefaultBudget = 4 << 20;   // bytes of readings waiting
  static constexpr std::size_t kBatchReadings = 1 << 13;

  ReadAhead(std::vector<File> files, RangeBounds bounds, std::size_t maxReadings,
            std::size_t budgetBytes = kDefaultBudget);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next batch of row `row`'s readings into `batch`; false once its file
  // is read to its end (or the row was not among the files), and then what
  // was found beside the readings in `surroundings`. Throws the file's
  // failure. Asking for a row drops what is left of the rows before.
  bool Next(int row, ReadingBatch& batch, ReadingSurroundings* surroundings = nullptr);

  // The most bytes of readings that waited at one time.
  std::size_t PeakBytes() const;

 private:
  struct Item {
    int row = 0;
    ReadingBatch batch;
    std::size_t bytes = 0;
    bool end = false;
    ReadingSurroundings surroundings;  // of the end
    std::exception_ptr error;
  };
  void Work();
  void ReadFile(const File& file);
  // Waits for room (or for the row to be passed over); false when the
  // batch is no longer wanted.
  bool Push(Item item);
  bool Passed(int row) const;  // under the lock

  std::vector<File> files_;
  RangeBounds bounds_;
  std::size_t maxReadings_, budget_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Item> waiting_;
  std::size_t bytes_ = 0, peakBytes_ = 0;
  int askedRow_ = 0;
  bool stopping_ = false, finished_ = false;
  std::exception_ptr broken_;  // the thread itself failed
  std::thread worker_;
};

}  // namespace vx
