#pragma once
// The daily temperature journal of one series, as a pharmacy or a cold store
// keeps it on paper, made from every reading: for each calendar day of the
// range (the logger's own times, a day from 00:00 to 23:59) the reading at
// each set time, the day's lowest and highest reading with their times, its
// mean, the minutes beyond each limit and whether the day had an alarm.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "stats/Statistics.h"

namespace vx {

// A set time of the journal: minutes after midnight.
using JournalTime = int;

inline constexpr std::size_t kMaxJournalTimes = 4;
// The start and the end of the working day.
inline const std::vector<JournalTime> kDefaultJournalTimes = {8 * 60, 20 * 60};
// About ten years, as the longest relative range of a setup: a longer range
// would give a sheet of millions of lines and a PDF of thousands of pages.
inline constexpr std::int64_t kMaxJournalDays = 3660;

// What stands in a day's line for one set time.
struct JournalReading {
  enum class Kind {
    AtTime,        // the reading of that minute
    Nearest,       // none at that minute: the nearest within one interval
    None,          // no reading within one interval: "нет показания"
    OutsideRange,  // the set time lies outside the range (a partial day)
  };
  Kind kind = Kind::None;
  Reading reading;  // AtTime and Nearest
};

struct JournalDay {
  TDateTime date = 0;    // the day at 00:00
  bool partial = false;  // the range covers only part of it
  std::vector<JournalReading> atTimes;  // one per set time, in their order
  // The day's readings in the range: their count, extremes and mean, as the
  // statistics sum and round them; no figure without readings.
  ReadingFigures figures;
  // Minutes of the day beyond each limit that is set; none for a series
  // without an interval.
  std::optional<std::int64_t> upperMinutes, lowerMinutes;
  // An excursion of the day raised the alarm, beyond a limit or a further
  // zone, each by its own delays.
  bool alarm = false;
};

struct SeriesJournal {
  std::vector<JournalTime> times;  // ascending
  AlarmLimits limits;              // what the series is judged by
  std::optional<int> intervalMinutes;
  std::vector<JournalDay> days;    // every day of the range, in order
};

// The set times and the range, both bounds inclusive.
struct JournalRequest {
  std::vector<JournalTime> times = kDefaultJournalTimes;
  TDateTime from = 0, to = 0;
};

// The days the journal of a range has: 0 when it ends before it starts.
std::int64_t JournalDayCount(TDateTime from, TDateTime to);

// A range longer than kMaxJournalDays days.
class JournalTooLong : public std::length_error {
 public:
  using std::length_error::length_error;
};
// Why no journal is made of this range ("Журнал не составлен: ..."); empty
// when one is.
std::string JournalRangeFault(TDateTime from, TDateTime to);

// The journal made reading by reading, of readings that come in time order
// (readings of one time in any order): a file read from its first line to
// its last makes it as it goes, keeping nothing of the readings but the day
// going on. The series' interval is theirs, as the statistics find it;
// readings outside the range are not part of it.
class JournalBuilder {
 public:
  // Throws JournalTooLong.
  JournalBuilder(const AlarmLimits& limits, const JournalRequest& request);
  ~JournalBuilder();
  JournalBuilder(const JournalBuilder&) = delete;
  JournalBuilder& operator=(const JournalBuilder&) = delete;
  // False, taking nothing, for a reading earlier than the one before: the
  // journal is then one of all the readings put in time order.
  bool Add(const Reading& r);
  // Once, after the last reading.
  SeriesJournal Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The journal of `readings` in time order (PutInTimeOrder), in one pass over
// them. Throws JournalTooLong.
SeriesJournal JournalInTimeOrder(const std::vector<Reading>& readings, const AlarmLimits& limits,
                                 const JournalRequest& request);

// The same of readings in any order, taken in time order.
SeriesJournal MakeJournal(std::vector<Reading> readings, const AlarmLimits& limits, const JournalRequest& request);

// Set times that cannot be used.
class JournalTimesError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// "08:00" or "8:00": hours 0..23, minutes 0..59; none for anything else.
std::optional<JournalTime> ReadJournalTime(std::string_view text);
// Why these set times cannot be used (none, more than kMaxJournalTimes, one
// given twice); empty when they can.
std::string JournalTimesFault(const std::vector<JournalTime>& times);
// "08:00,20:00" (blanks around each allowed), in ascending order. Throws
// JournalTimesError whose text says what is wrong, without the option.
std::vector<JournalTime> ReadJournalTimes(std::string_view text);
// "08:00" and "08:00,20:00".
std::string JournalTimeText(JournalTime time);
std::string JournalTimesText(const std::vector<JournalTime>& times);

}  // namespace vx
