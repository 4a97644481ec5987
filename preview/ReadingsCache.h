#pragma once
// The readings of the loaded files, read once and kept: the chart window
// redraws from here without reading any file. A file is read again when its
// size or modification time has changed since.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "preview/ExtremesPyramid.h"

namespace vx {

// Every reading of one file as the report's data sheet cells hold it: the
// date-time cell's day count and the corrected temperature cell's number, in
// file order (16 bytes a reading).
struct FileReadings {
  std::vector<double> time, value;
  // Times never decreasing, as a logger writes them: a range is then a run
  // of the readings, found by halving, and thinned from `extremes`.
  bool inTimeOrder = true;
  ExtremesPyramid extremes;  // of `value`, for readings in time order
  // The logger the file was read out from (LoggerIdentity), which the
  // explanations of its excursions are tied to.
  std::string logger;
  // The places i whose step on to reading i + 1 is a gap in the record: the
  // chart window's line breaks there.
  std::vector<std::size_t> gaps;
  // Why the file's readings could not be read (a reading time or temperature
  // that does not convert, a bad coefficient line); empty when they could.
  std::string error;
};

class ReadingsCache {
 public:
  // A file as it was when it was read: a change of size or modification
  // time, or of the layout its row reads it with, means it must be read again.
  struct Stamp {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::string layout;         // ProgramState::SeriesLayout: empty for a logger file
    bool operator==(const Stamp&) const = default;
  };
  struct ReadFile {
    std::string path;
    Stamp stamp;
    std::shared_ptr<const FileReadings> readings;
  };
  // The files of a list whose readings are not kept, or changed since, each
  // once, with their stamps and the bytes they hold together.
  struct Missing {
    std::vector<ReadFile> files;  // without readings yet
    std::uintmax_t bytes = 0;
  };

  // The readings of `path`: kept ones while the file's size and modification
  // time are unchanged, else read now. nullptr when the file is gone.
  std::shared_ptr<const FileReadings> Get(const std::string& path);
  // What of `paths` is to be read (a file gone is not).
  Missing MissingOf(const std::vector<std::string>& paths) const;
  // Reads the files on the machine's cores, so that the first picture after
  // a load does not wait for one file after the other. It touches no cache,
  // so it may run on any thread. `done` counts the files read; once `stop`
  // is set, files not yet begun are left without readings.
  static std::vector<ReadFile> ReadAll(std::vector<ReadFile> files, std::atomic<std::size_t>* done = nullptr,
                                       const std::atomic<bool>* stop = nullptr);
  // Keeps files read by ReadAll.
  void Keep(std::vector<ReadFile> read);
  // Reads and keeps the missing files of `paths` (MissingOf, ReadAll, Keep).
  void Prefetch(const std::vector<std::string>& paths);
  // The layout each listed table is read with, by its path (a row's
  // SeriesLayout); a file not named is a logger file.
  void SetLayouts(std::unordered_map<std::string, std::string> layouts) { layouts_ = std::move(layouts); }
  // Drops the files not in `paths` (after Reset, nothing is kept).
  void KeepOnly(const std::vector<std::string>& paths);

  // Files read so far, counting every re-read.
  std::size_t FilesRead() const { return filesRead_; }
  // Bytes taken by the kept readings and their pyramids.
  std::size_t MemoryBytes() const;

 private:
  struct Entry {
    Stamp stamp;
    std::shared_ptr<const FileReadings> readings;
  };
  bool StampOf(const std::string& path, Stamp& stamp) const;
  bool IsCurrent(const std::string& path, const Stamp& stamp) const;

  std::unordered_map<std::string, Entry> entries_;
  std::unordered_map<std::string, std::string> layouts_;
  std::size_t filesRead_ = 0;
};

// Reads every reading of the file at `path` (a table: with `layout`) with the
// report's own reading and correction, as numbers the data sheet's cells
// would hold.
std::shared_ptr<const FileReadings> ReadFileReadings(const std::string& path, const std::string& layout = {});

}  // namespace vx
