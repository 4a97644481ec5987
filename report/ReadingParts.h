#pragma once
// The rest of a large file read on spare cores: from where its reader can
// go on at a line's start, its bytes are cut at line ends into parts, each
// part read by a reader of its own (ReadingsReader::Continuation) on a
// helper thread, and the readings of the parts handed on in file order, so
// that one large file is not read on one core while the others wait. A
// bounded number of parts is read ahead, whatever the file's size.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/TextFile.h"
#include "loggerfile/ReadingsReader.h"
#include "range/VisibleRange.h"
#include "report/ReportData.h"

namespace vx {

// What one part of the file came to.
struct ReadPart {
  ReadingBatch batch;  // the readings it keeps, in file order
  std::size_t kept = 0;
  NeighbourTexts neighbours;  // its readings next to the range outside it
  // Its first bad line's failure, after its readings; `failureKept` when the
  // failure is that of a reading the range keeps (it counts as kept first).
  std::exception_ptr failure;
  bool failureKept = false;
};

class ReadingParts {
 public:
  // Bytes of a part.
  static constexpr std::size_t kPartBytes = 256 << 10;
  // Helper threads one file may have at most.
  static constexpr std::size_t kMostHelpers = 8;

  // `reader` stands at a line's start (Continuation gives a reader);
  // `carry` are the bytes after its last line already taken from `pieces`,
  // which gives the rest of the file. Readings outside `bounds` are not kept.
  ReadingParts(const ReadingsReader& reader, std::string carry, FilePieces& pieces, const RangeBounds& bounds,
               std::size_t helpers);
  // Stops the helpers: the parts not read are left.
  ~ReadingParts();
  ReadingParts(const ReadingParts&) = delete;
  ReadingParts& operator=(const ReadingParts&) = delete;

  // The next part in file order; false once the file is read to its end.
  // Throws FileError when the file cannot be read.
  bool Next(ReadPart& part);

 private:
  struct Slot {
    std::string bytes;
    std::size_t linesBefore = 0;
    bool last = false;
    bool started = false, done = false;
    ReadPart result;
  };
  bool CutPart(Slot& slot);
  void Append(std::string_view piece);
  void Read(Slot& slot) const;
  void Help();

  const ReadingsReader& reader_;
  FilePieces& pieces_;
  RangeBounds bounds_;
  std::string carry_;
  std::size_t lineHeld_ = 0;  // bytes of carry_ after its last line end
  std::size_t lines_ = 0;     // line ends in the parts cut so far
  bool fileEnded_ = false, lastCut_ = false;
  std::size_t inFlight_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Slot>> slots_;  // in file order, the next to hand on first
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace vx
