#include "stats/Journal.h"

#include <algorithm>
#include <memory>

#include "common/DateTime.h"
#include "stats/StepCounter.h"

namespace vx {
namespace {

constexpr std::int64_t kDayMinutes = 1440;

// Reading times are whole minutes; counting in them keeps midnight exact.
std::int64_t MinuteOf(TDateTime t) { return RoundedWhole(t * static_cast<double>(kDayMinutes)); }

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

// The time beyond one limit or zone day by day, counted as the statistics
// count an excursion: from its first reading to its last one plus one
// interval, a gap inside it included; that time goes to the days it falls
// on. The days of an alarm follow the zone's own rules, as the statistics
// judge them:
// - an excursion that lasts the zone's delay marks every day its time falls on;
// - the time beyond the threshold summed from the range's start, reaching
//   the zone's total delay, marks the day it is reached and every later day
//   with time beyond it.
// A series has a day marked exactly when its statistics give it the alarm.
// The excursions are kept as they pass; the interval, known only after the
// last reading, measures them at the end.
class DaysBeyond {
 public:
  // `minutesOf`: where a day's line gives the minutes beyond it (the upper
  // and the lower limit); null for a further zone, which only marks alarms.
  DaysBeyond(const AlarmZone& zone, std::optional<std::int64_t> JournalDay::*minutesOf)
      : limit_(zone.threshold),
        upper_(zone.above),
        delayMinutes_(zone.delayMinutes),
        totalMinutes_(zone.totalMinutes),
        minutesOf_(minutesOf) {}

  void Add(std::int64_t minute, double value) {
    // On the limit is still inside the band.
    const bool beyond = upper_ ? value > limit_ : value < limit_;
    if (beyond && inRun_) runs_.back().last = minute;
    else if (beyond) runs_.push_back({minute, minute});
    inRun_ = beyond;
  }

  // The minutes of each day (none without an interval) and the days of an
  // alarm, into `days`.
  void Finish(std::optional<int> interval, DaySpan span, std::vector<JournalDay>& days) const {
    std::vector<std::int64_t> minutes(span.count, 0);
    std::vector<bool> touched(span.count, false), alarm(span.count, false);
    std::int64_t sum = 0;
    std::optional<std::int64_t> totalReachedAt;
    const std::int64_t spanStart = span.first * kDayMinutes;
    const std::int64_t spanEnd = (span.first + static_cast<std::int64_t>(span.count)) * kDayMinutes;
    for (const Run& run : runs_) {
      std::optional<std::int64_t> length;
      if (interval) length = run.last - run.start + *interval;
      // The minutes [run.start, end) are beyond the limit; without an
      // interval the excursion has no length and stands on its readings' days.
      const std::int64_t end = length ? run.start + *length : run.last + 1;
      for (std::size_t d = span.Clipped(run.start); d <= span.Clipped(end - 1); ++d) touched[d] = true;
      if (length)
        // Time past the last day (after the range) is on no line.
        for (std::int64_t at = std::max(run.start, spanStart), stop = std::min(end, spanEnd); at < stop;) {
          const std::int64_t dayEnd = std::min(stop, (DayOf(at) + 1) * kDayMinutes);
          minutes[static_cast<std::size_t>(DayOf(at) - span.first)] += dayEnd - at;
          at = dayEnd;
        }
      if (delayMinutes_ && ReachesDelay(length, *delayMinutes_))
        for (std::size_t d = span.Clipped(run.start); d <= span.Clipped(end - 1); ++d) alarm[d] = true;
      if (totalMinutes_ && !totalReachedAt) {
        const std::int64_t total = *totalMinutes_;
        if (total <= 0) totalReachedAt = run.start;
        else if (length && sum + *length >= total) totalReachedAt = run.start + (total - sum) - 1;
      }
      sum += length.value_or(0);
    }
    // Reached past the last day (the last excursion's interval): the alarm
    // stands on the last day.
    if (totalReachedAt)
      for (std::size_t d = span.Clipped(*totalReachedAt), first = d; d < span.count; ++d)
        if (d == first || touched[d]) alarm[d] = true;
    for (std::size_t d = 0; d < span.count; ++d) {
      if (interval && minutesOf_) days[d].*minutesOf_ = minutes[d];
      days[d].alarm = days[d].alarm || alarm[d];
    }
  }

 private:
  struct Run {
    std::int64_t start, last;  // minutes of its first and last reading
  };
  double limit_;
  bool upper_;
  std::optional<int> delayMinutes_, totalMinutes_;
  std::optional<std::int64_t> JournalDay::*minutesOf_;
  bool inRun_ = false;
  std::vector<Run> runs_;
};

// The set times of every day, in time order, each looked for among the
// readings as they pass: the reading of its minute, else the last one before
// it and the first one after it, between which the interval decides at the
// end.
class SetTimes {
 public:
  SetTimes(std::vector<JournalDay>& days, const std::vector<JournalTime>& times, std::int64_t from,
           std::int64_t to, DaySpan span) {
    targets_.reserve(days.size() * times.size());
    for (std::size_t d = 0; d < days.size(); ++d) {
      days[d].atTimes.resize(times.size());
      for (std::size_t t = 0; t < times.size(); ++t) {
        const std::int64_t minute = (span.first + static_cast<std::int64_t>(d)) * kDayMinutes + times[t];
        if (minute < from || minute > to) days[d].atTimes[t].kind = JournalReading::Kind::OutsideRange;
        else targets_.push_back({minute, &days[d].atTimes[t], {}, {}, {}});
      }
    }
  }

  void Add(std::int64_t minute, const Reading& r) {
    // The first reading after a set time ends the search for it.
    for (; next_ < targets_.size() && targets_[next_].minute < minute; ++next_) {
      Target& target = targets_[next_];
      target.before = last_;
      target.after = Timed{r, minute};
    }
    if (next_ < targets_.size() && targets_[next_].minute == minute && !targets_[next_].exact)
      targets_[next_].exact = r;
    last_ = Timed{r, minute};
  }

  // Once, after the last reading: within one interval the nearer of the
  // reading before and after, on a tie the one before (the last reading known
  // at the set time); nothing else without an interval.
  void Finish(std::optional<int> interval) {
    for (; next_ < targets_.size(); ++next_) targets_[next_].before = last_;
    for (const Target& target : targets_) {
      JournalReading& result = *target.result;
      if (target.exact) {
        result = {JournalReading::Kind::AtTime, *target.exact};
        continue;
      }
      if (!interval) continue;
      const Reading* nearest = nullptr;
      std::int64_t distance = *interval;
      if (target.before && target.minute - target.before->minute <= distance) {
        nearest = &target.before->reading;
        distance = target.minute - target.before->minute;
      }
      if (target.after && target.after->minute - target.minute <= *interval &&
          (!nearest || target.after->minute - target.minute < distance))
        nearest = &target.after->reading;
      if (nearest) result = {JournalReading::Kind::Nearest, *nearest};
    }
  }

 private:
  struct Timed {
    Reading reading;
    std::int64_t minute;
  };
  struct Target {
    std::int64_t minute;
    JournalReading* result;
    std::optional<Reading> exact;
    std::optional<Timed> before, after;
  };

  std::vector<Target> targets_;
  std::size_t next_ = 0;
  std::optional<Timed> last_;
};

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

// What the journal keeps while the readings pass: the days, the readings
// about the set times, the excursions, the steps that give the interval, and
// of the day going on its readings (for its figures) alone.
struct JournalBuilder::Impl {
  SeriesJournal journal;
  std::int64_t from = 0, to = 0;
  DaySpan span;
  std::optional<SetTimes> setTimes;
  std::vector<DaysBeyond> beyond;  // the limits' and the zones', as ZonesOf gives them
  StepCounter steps;
  ReadingFiguresSum figures;
  std::vector<Reading> dayReadings;
  std::size_t day = 0;
  // The minutes of the day going on, [dayStart, dayEnd): a reading within
  // them needs no division to find its day.
  std::int64_t dayStart = 0, dayEnd = 0;
  std::optional<TDateTime> last;             // of any reading taken
  std::optional<TDateTime> lastInRange;

  void CloseDay() {
    journal.days[day].figures = figures.Figures(dayReadings.data(), dayReadings.data() + dayReadings.size(), false);
    figures = {};
    dayReadings.clear();
  }
};

JournalBuilder::JournalBuilder(const AlarmLimits& limits, const JournalRequest& request)
    : impl_(std::make_unique<Impl>()) {
  Impl& b = *impl_;
  SeriesJournal& journal = b.journal;
  journal.times = request.times;
  std::sort(journal.times.begin(), journal.times.end());
  journal.limits = limits;
  if (const std::string fault = JournalRangeFault(request.from, request.to); !fault.empty())
    throw JournalTooLong(fault);
  const std::int64_t count = JournalDayCount(request.from, request.to);
  b.from = MinuteOf(request.from);
  b.to = MinuteOf(request.to);
  b.span = {DayOf(b.from), static_cast<std::size_t>(count)};
  journal.days.resize(b.span.count);
  for (std::size_t d = 0; d < b.span.count; ++d) {
    JournalDay& day = journal.days[d];
    const std::int64_t start = (b.span.first + static_cast<std::int64_t>(d)) * kDayMinutes;
    day.date = static_cast<double>(b.span.first + static_cast<std::int64_t>(d));
    day.partial = b.from > start || b.to < start + kDayMinutes - 1;
  }
  b.setTimes.emplace(journal.days, journal.times, b.from, b.to, b.span);
  if (const auto upper = UpperZone(limits)) b.beyond.emplace_back(*upper, &JournalDay::upperMinutes);
  if (const auto lower = LowerZone(limits)) b.beyond.emplace_back(*lower, &JournalDay::lowerMinutes);
  for (const AlarmZone& zone : limits.zones) b.beyond.emplace_back(zone, nullptr);
}

JournalBuilder::~JournalBuilder() = default;

bool JournalBuilder::Add(const Reading& r) {
  Impl& b = *impl_;
  if (b.last && r.time < *b.last) return false;
  b.last = r.time;
  const std::int64_t minute = MinuteOf(r.time);
  if (minute < b.from || minute > b.to) return true;
  if (b.lastInRange) b.steps.Add(MinutesBetween(*b.lastInRange, r.time));
  if (minute < b.dayStart || minute >= b.dayEnd) {
    const std::int64_t day = DayOf(minute);
    const std::size_t d = static_cast<std::size_t>(day - b.span.first);
    if (d != b.day && !b.dayReadings.empty()) b.CloseDay();
    b.day = d;
    b.dayStart = day * kDayMinutes;
    b.dayEnd = b.dayStart + kDayMinutes;
  }
  b.lastInRange = r.time;
  b.figures.Add(r);
  b.dayReadings.push_back(r);
  b.setTimes->Add(minute, r);
  for (DaysBeyond& zone : b.beyond) zone.Add(minute, r.value);
  return true;
}

SeriesJournal JournalBuilder::Finish() {
  Impl& b = *impl_;
  SeriesJournal& journal = b.journal;
  if (!b.dayReadings.empty()) b.CloseDay();
  if (const auto interval = b.steps.Interval()) journal.intervalMinutes = static_cast<int>(*interval);
  b.setTimes->Finish(journal.intervalMinutes);
  for (const DaysBeyond& zone : b.beyond) zone.Finish(journal.intervalMinutes, b.span, journal.days);
  return std::move(journal);
}

SeriesJournal JournalInTimeOrder(const std::vector<Reading>& readings, const AlarmLimits& limits,
                                 const JournalRequest& request) {
  JournalBuilder builder(limits, request);
  for (const Reading& r : readings)
    if (!builder.Add(r)) throw std::invalid_argument("JournalInTimeOrder: readings out of time order");
  return builder.Finish();
}

SeriesJournal MakeJournal(std::vector<Reading> readings, const AlarmLimits& limits, const JournalRequest& request) {
  PutInTimeOrder(readings);
  return JournalInTimeOrder(readings, limits, request);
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
