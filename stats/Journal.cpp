#include "stats/Journal.h"

#include <algorithm>
#include <cmath>

#include "common/DateTime.h"

namespace vx {
namespace {

constexpr std::int64_t kDayMinutes = 1440;

// Reading times are whole minutes; counting in them keeps midnight exact.
std::int64_t MinuteOf(TDateTime t) { return std::llround(t * static_cast<double>(kDayMinutes)); }

std::int64_t DayOf(std::int64_t minute) {
  const std::int64_t day = minute / kDayMinutes;
  return minute % kDayMinutes < 0 ? day - 1 : day;
}

// The days of the journal: their first one and how many.
struct DaySpan {
  std::int64_t first = 0;
  std::size_t count = 0;
  // Index of the day of `minute`, clipped to the span.
  std::size_t Clipped(std::int64_t minute) const {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(DayOf(minute) - first, 0,
                                                             static_cast<std::int64_t>(count) - 1));
  }
};

// The time beyond one limit day by day, counted as the statistics count an
// excursion (from its first reading to its last one plus one interval): each
// reading of an excursion stands for the time to the next one, its last one
// for one interval, and that time goes to the days it falls on. The days of
// an alarm follow the statistics' two rules:
// - an excursion that lasts the alarm delay marks every day its time falls on;
// - the time beyond the limit summed from the range's start, reaching the
//   total delay, marks the day it is reached and every later day with time
//   beyond the limit.
// A series has a day marked exactly when its statistics give it the alarm.
class DaysBeyond {
 public:
  DaysBeyond(double limit, bool upper, const AlarmLimits& limits, std::optional<int> interval, DaySpan days)
      : limit_(limit), upper_(upper), delay_(limits.delayMinutes), total_(limits.totalDelayMinutes),
        interval_(interval), days_(days), minutes_(days.count, 0), touched_(days.count, false),
        alarm_(days.count, false) {}

  void Add(std::int64_t minute, double value) {
    const bool beyond = upper_ ? value > limit_ : value < limit_;
    if (inRun_ && beyond) {
      Count(last_, minute);
      last_ = minute;
      return;
    }
    if (inRun_) CloseRun();
    if (!beyond) return;
    inRun_ = true;
    start_ = last_ = minute;
    Touch(minute);
    if (total_ && *total_ <= 0 && !totalReachedAt_) totalReachedAt_ = minute;
  }

  // Once, after the last reading: the minutes of each day (none without an
  // interval) and the days of an alarm, into `days`.
  void Finish(std::vector<JournalDay>& days, std::optional<std::int64_t> JournalDay::*minutes) {
    if (inRun_) CloseRun();
    if (totalReachedAt_) {
      // Reached past the last day (the last excursion's interval): the
      // alarm stands on the last day.
      for (std::size_t d = days_.Clipped(*totalReachedAt_), first = d; d < days_.count; ++d)
        if (d == first || touched_[d]) alarm_[d] = true;
    }
    for (std::size_t d = 0; d < days_.count; ++d) {
      if (interval_) days[d].*minutes = minutes_[d];
      days[d].alarm = days[d].alarm || alarm_[d];
    }
  }

 private:
  void CloseRun() {
    inRun_ = false;
    std::optional<std::int64_t> length;
    if (interval_) {
      Count(last_, last_ + *interval_);
      length = last_ - start_ + *interval_;
    }
    if (!ReachesDelay(length, delay_)) return;
    const std::int64_t end = length ? start_ + *length - 1 : last_;
    for (std::size_t d = days_.Clipped(start_); d <= days_.Clipped(end); ++d) alarm_[d] = true;
  }

  // The minutes [from, to) beyond the limit.
  void Count(std::int64_t from, std::int64_t to) {
    if (to <= from) return;
    if (total_ && !totalReachedAt_ && sum_ + (to - from) >= *total_) totalReachedAt_ = from + (*total_ - sum_) - 1;
    sum_ += to - from;
    // Time past the last day (after the range) is on no line.
    const std::int64_t first = days_.first * kDayMinutes;
    const std::int64_t last = (days_.first + static_cast<std::int64_t>(days_.count)) * kDayMinutes;
    for (std::int64_t at = std::max(from, first), end = std::min(to, last); at < end;) {
      const std::int64_t day = DayOf(at);
      const std::int64_t dayEnd = std::min(end, (day + 1) * kDayMinutes);
      minutes_[static_cast<std::size_t>(day - days_.first)] += dayEnd - at;
      touched_[static_cast<std::size_t>(day - days_.first)] = true;
      at = dayEnd;
    }
  }

  void Touch(std::int64_t minute) { touched_[days_.Clipped(minute)] = true; }

  double limit_;
  bool upper_;
  int delay_;
  std::optional<int> total_;
  std::optional<int> interval_;
  DaySpan days_;
  std::vector<std::int64_t> minutes_;
  std::vector<bool> touched_, alarm_;
  bool inRun_ = false;
  std::int64_t start_ = 0, last_ = 0, sum_ = 0;
  std::optional<std::int64_t> totalReachedAt_;
};

// The set times of every day, in time order, each looked for among the
// readings as they pass.
class SetTimes {
 public:
  SetTimes(std::vector<JournalDay>& days, const std::vector<JournalTime>& times, std::int64_t from,
           std::int64_t to, DaySpan span, std::optional<int> interval)
      : interval_(interval) {
    for (std::size_t d = 0; d < days.size(); ++d) {
      days[d].atTimes.resize(times.size());
      for (std::size_t t = 0; t < times.size(); ++t) {
        const std::int64_t minute = (span.first + static_cast<std::int64_t>(d)) * kDayMinutes + times[t];
        if (minute < from || minute > to) days[d].atTimes[t].kind = JournalReading::Kind::OutsideRange;
        else targets_.push_back({minute, &days[d].atTimes[t], std::nullopt});
      }
    }
  }

  void Add(std::int64_t minute, const Reading& r) {
    // The first reading after a set time ends the search for it.
    for (; next_ < targets_.size() && targets_[next_].minute < minute; ++next_) Resolve(targets_[next_], &r, minute);
    Target* target = next_ < targets_.size() ? &targets_[next_] : nullptr;
    if (target && target->minute == minute && !target->exact) target->exact = r;
    last_ = r;
    lastMinute_ = minute;
  }

  void Finish() {
    for (; next_ < targets_.size(); ++next_) Resolve(targets_[next_], nullptr, 0);
  }

 private:
  struct Target {
    std::int64_t minute;
    JournalReading* result;
    std::optional<Reading> exact;
  };

  // The reading of the minute; else the nearer of the last one before and
  // the first one after, within one interval. On a tie the one before: the
  // last reading known at the set time.
  void Resolve(const Target& target, const Reading* after, std::int64_t afterMinute) {
    JournalReading& result = *target.result;
    if (target.exact) {
      result = {JournalReading::Kind::AtTime, *target.exact};
      return;
    }
    if (!interval_) return;
    const Reading* nearest = nullptr;
    std::int64_t distance = *interval_;
    if (last_ && target.minute - lastMinute_ <= distance) {
      nearest = &*last_;
      distance = target.minute - lastMinute_;
    }
    if (after && afterMinute - target.minute <= *interval_ && (!nearest || afterMinute - target.minute < distance))
      nearest = after;
    if (nearest) result = {JournalReading::Kind::Nearest, *nearest};
  }

  std::optional<int> interval_;
  std::vector<Target> targets_;
  std::size_t next_ = 0;
  std::optional<Reading> last_;
  std::int64_t lastMinute_ = 0;
};

// A day's figures from the statistics of its readings: one way of summing
// and rounding for the journal and the statistics.
void TakeFigures(std::vector<Reading>& dayReadings, JournalDay& day) {
  if (dayReadings.empty()) return;
  const SeriesStatistics s = ComputeStatistics(dayReadings, AlarmLimits{});
  day.readings = s.readings;
  day.min = s.min;
  day.max = s.max;
  day.minTime = s.minTime;
  day.maxTime = s.maxTime;
  day.mean = s.mean;
  dayReadings.clear();
}

}  // namespace

std::int64_t JournalDayCount(TDateTime from, TDateTime to) {
  const std::int64_t first = DayOf(MinuteOf(from)), last = DayOf(MinuteOf(to));
  return MinuteOf(from) > MinuteOf(to) ? 0 : last - first + 1;
}

std::string JournalRangeFault(TDateTime from, TDateTime to) {
  const std::int64_t count = JournalDayCount(from, to);
  if (count <= kMaxJournalDays) return {};
  return "Журнал не составлен: дней в диапазоне " + std::to_string(count) +
         ", а журнал составляется не более чем за " + std::to_string(kMaxJournalDays) + " дней";
}

SeriesJournal JournalInTimeOrder(const std::vector<Reading>& readings, std::optional<int> intervalMinutes,
                                 const AlarmLimits& limits, const JournalRequest& request) {
  SeriesJournal journal;
  journal.times = request.times;
  std::sort(journal.times.begin(), journal.times.end());
  journal.limits = limits;
  journal.intervalMinutes = intervalMinutes;
  if (const std::string fault = JournalRangeFault(request.from, request.to); !fault.empty())
    throw JournalTooLong(fault);
  const std::int64_t count = JournalDayCount(request.from, request.to);
  if (count == 0) return journal;
  const std::int64_t from = MinuteOf(request.from), to = MinuteOf(request.to);
  const DaySpan span{DayOf(from), static_cast<std::size_t>(count)};
  journal.days.resize(span.count);
  for (std::size_t d = 0; d < span.count; ++d) {
    JournalDay& day = journal.days[d];
    const std::int64_t start = (span.first + static_cast<std::int64_t>(d)) * kDayMinutes;
    day.date = static_cast<double>(span.first + static_cast<std::int64_t>(d));
    day.partial = from > start || to < start + kDayMinutes - 1;
  }

  SetTimes setTimes(journal.days, journal.times, from, to, span, intervalMinutes);
  std::optional<DaysBeyond> upper, lower;
  if (limits.upper) upper.emplace(*limits.upper, true, limits, intervalMinutes, span);
  if (limits.lower) lower.emplace(*limits.lower, false, limits, intervalMinutes, span);
  std::vector<Reading> dayReadings;
  std::size_t day = 0;
  for (const Reading& r : readings) {
    const std::int64_t minute = MinuteOf(r.time);
    if (minute < from || minute > to) continue;
    const std::size_t d = static_cast<std::size_t>(DayOf(minute) - span.first);
    if (d != day) TakeFigures(dayReadings, journal.days[day]);
    day = d;
    dayReadings.push_back(r);
    setTimes.Add(minute, r);
    if (upper) upper->Add(minute, r.value);
    if (lower) lower->Add(minute, r.value);
  }
  TakeFigures(dayReadings, journal.days[day]);
  setTimes.Finish();
  if (upper) upper->Finish(journal.days, &JournalDay::upperMinutes);
  if (lower) lower->Finish(journal.days, &JournalDay::lowerMinutes);
  return journal;
}

SeriesJournal MakeJournal(std::vector<Reading> readings, const AlarmLimits& limits, const JournalRequest& request) {
  PutInTimeOrder(readings);
  const SeriesStatistics s = ComputeStatistics(readings, limits);
  return JournalInTimeOrder(readings, s.intervalMinutes, limits, request);
}

std::optional<JournalTime> ReadJournalTime(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon < 1 || colon > 2 || text.size() != colon + 3) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != colon && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  int hours = 0;
  for (size_t i = 0; i < colon; ++i) hours = hours * 10 + (text[i] - '0');
  const int minutes = (text[colon + 1] - '0') * 10 + (text[colon + 2] - '0');
  if (hours > 23 || minutes > 59) return std::nullopt;
  return hours * 60 + minutes;
}

std::string JournalTimesFault(const std::vector<JournalTime>& times) {
  if (times.empty()) return "не задано ни одного времени";
  if (times.size() > kMaxJournalTimes)
    return "задано " + std::to_string(times.size()) + " времен, в журнале не более " +
           std::to_string(kMaxJournalTimes);
  for (size_t i = 0; i < times.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (times[i] == times[j]) return "время " + JournalTimeText(times[i]) + " задано дважды";
  return {};
}

std::vector<JournalTime> ReadJournalTimes(std::string_view text) {
  std::vector<JournalTime> times;
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    const std::optional<JournalTime> time = ReadJournalTime(item);
    if (!time)
      throw JournalTimesError("\"" + std::string(item) +
                              "\" не является временем (ожидается чч:мм от 00:00 до 23:59, например 08:00)");
    times.push_back(*time);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (const std::string fault = JournalTimesFault(times); !fault.empty()) throw JournalTimesError(fault);
  std::sort(times.begin(), times.end());
  return times;
}

std::string JournalTimeText(JournalTime time) { return TwoDigits(time / 60) + ":" + TwoDigits(time % 60); }

std::string JournalTimesText(const std::vector<JournalTime>& times) {
  std::string text;
  for (JournalTime time : times) text += (text.empty() ? "" : ",") + JournalTimeText(time);
  return text;
}

}  // namespace vx
