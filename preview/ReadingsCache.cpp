/*
 * Turns files into arrays of times and values and keeps them by path, each with a stamp that
 * decides whether a later request may use them again. Get does this for one file on the calling
 * thread; the parallel way goes through MissingOf, which takes the stamps, ReadAll, which touches
 * no member, and Keep, which stores the results. Layouts are part of the stamp, so they have to be
 * set before stamps are taken. Readings are handed out as shared pointers and outlive a dropped
 * entry for whoever holds them.
 */
#include "preview/ReadingsCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "common/Convert.h"
#include "common/OnAllCores.h"
#include "common/TextFile.h"
#include "loggerfile/SeriesName.h"
#include "report/ReportData.h"
#include "stats/Statistics.h"

namespace vx {

std::shared_ptr<const FileReadings> ReadFileReadings(const std::string& path, const std::string& layout) {
  auto readings = std::make_shared<FileReadings>();
  const RangeBounds everything{std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max()};
  try {
    // The numbers the data sheet's two cells would hold, to the last bit,
    // without making their texts, as the report reads them.
    SheetReadingReader reader(path, everything, SIZE_MAX, layout);
    // A reading line takes some 29 bytes: room for them all at once.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    if (!ec) {
      // Dividing by a little less than a line's length errs towards too much room: 2,900,000 bytes
      // reserve 103,587 places for some 100,000 readings.
      readings->time.reserve(static_cast<std::size_t>(bytes / 28 + 16));
      readings->value.reserve(static_cast<std::size_t>(bytes / 28 + 16));
    }
    ReadingBatch batch;
    constexpr std::size_t kBatch = 1 << 14;
    // The flag is tested only after the batch is copied, so readings that come with the final
    // false are kept too.
    for (bool more = true; more;) {
      batch.Clear();
      more = reader.Read(batch, kBatch);
      for (const SheetReading& r : batch.readings)
        if (r.Timed()) {
          // Both arrays grow together, so one index names a reading's time and its value.
          readings->time.push_back(r.date);
          readings->value.push_back(r.value);
        }
    }
    readings->logger = LoggerIdentity(reader.Surroundings().deviceLine, path);
  } catch (const FileError& e) {
    *readings = {};
    // Set after the reset above, which drops the readings gathered so far and would wipe this text
    // as well.
    readings->error = e.what();
    return readings;
  } catch (const ConversionError& e) {
    *readings = {};
    readings->error = e.what();
    return readings;
  } catch (const std::runtime_error&) {
    // No error text here: the file counts as read and empty, and the cache keeps that until its
    // stamp changes.
    return std::make_shared<FileReadings>();  // nothing to draw
  }
  // Spare room up to a quarter plus 16 is left alone, to spare the copying: 1000 readings are
  // shrunk only from a capacity above 1266.
  if (readings->time.capacity() > readings->time.size() + readings->time.size() / 4 + 16) {
    readings->time.shrink_to_fit();
    readings->value.shrink_to_fit();
  }
  // Equal neighbouring times still count as in order, and so does an empty file.
  readings->inTimeOrder = std::is_sorted(readings->time.begin(), readings->time.end());
  readings->gaps = GapsInRecord(readings->time.data(), readings->time.size());
  if (readings->inTimeOrder) readings->extremes = ExtremesPyramid(readings->value);
  return readings;
}

bool ReadingsCache::StampOf(const std::string& path, Stamp& stamp) const {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const auto layout = layouts_.find(path);
  stamp.layout = layout == layouts_.end() ? std::string() : layout->second;
  stamp.size = static_cast<std::uintmax_t>(info.st_size);
  // Widened before multiplying, so the product is made in 64 bits: 2 s and 5 ns give 2000000005.
  stamp.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

bool ReadingsCache::IsCurrent(const std::string& path, const Stamp& stamp) const {
  const auto it = entries_.find(path);
  return it != entries_.end() && it->second.stamp == stamp;
}

std::shared_ptr<const FileReadings> ReadingsCache::Get(const std::string& path) {
  Stamp stamp;
  if (!StampOf(path, stamp)) {
    entries_.erase(path);
    return nullptr;
  }
  if (IsCurrent(path, stamp)) return entries_[path].readings;
  // The stamp was taken before the reading, so a file that changes meanwhile is kept under its old
  // stamp and read again next time.
  Entry entry{stamp, ReadFileReadings(path, stamp.layout)};
  ++filesRead_;
  return entries_[path] = entry, entries_[path].readings;
}

ReadingsCache::Missing ReadingsCache::MissingOf(const std::vector<std::string>& paths) const {
  Missing missing;
  for (const std::string& path : paths) {
    Stamp stamp;
    if (!StampOf(path, stamp) || IsCurrent(path, stamp)) continue;
    // A path listed twice would otherwise be read twice and its size added twice to the bytes.
    if (std::any_of(missing.files.begin(), missing.files.end(), [&](const ReadFile& m) { return m.path == path; }))
      continue;
    missing.files.push_back({path, stamp, nullptr});
    missing.bytes += stamp.size;
  }
  return missing;
}

std::vector<ReadingsCache::ReadFile> ReadingsCache::ReadAll(std::vector<ReadFile> files,
                                                            std::atomic<std::size_t>* done,
                                                            const std::atomic<bool>* stop) {
  // Each call writes only to its own element and the vector keeps its size, so the calls need no
  // lock between them.
  OnAllCores(files.size(), [&](std::size_t i) {
    if (stop && *stop) return;
    files[i].readings = ReadFileReadings(files[i].path, files[i].stamp.layout);
    if (done) ++*done;
  });
  return files;
}

void ReadingsCache::Keep(std::vector<ReadFile> read) {
  for (ReadFile& file : read) {
    // Files passed over after a stop have no readings; an older entry for such a path stays as it
    // was.
    if (!file.readings) continue;
    entries_[file.path] = {file.stamp, std::move(file.readings)};
    ++filesRead_;
  }
}

void ReadingsCache::Prefetch(const std::vector<std::string>& paths) { Keep(ReadAll(MissingOf(paths).files)); }

void ReadingsCache::KeepOnly(const std::vector<std::string>& paths) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (std::find(paths.begin(), paths.end(), it->first) == paths.end())
      it = entries_.erase(it);
    else
      ++it;
  }
}

std::size_t ReadingsCache::MemoryBytes() const {
  std::size_t bytes = 0;
  // Readings are followed without a null check: Get stores what ReadFileReadings made, and Keep
  // skips empty pointers.
  for (const auto& [path, entry] : entries_)
    bytes += (entry.readings->time.capacity() + entry.readings->value.capacity()) * sizeof(double) +
             entry.readings->extremes.MemoryBytes() + entry.readings->gaps.capacity() * sizeof(std::size_t);
  return bytes;
}

}  // namespace vx
