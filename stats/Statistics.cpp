#include "stats/Statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "stats/StepCounter.h"

namespace vx {
namespace {

// Runs of readings beyond one limit, followed reading by reading. A run is
// kept as the minutes from its first to its last reading; the interval each
// excursion adds is known only at the end.
class RunTracker {
 public:
  RunTracker(double limit, bool upper) : limit_(limit), upper_(upper) {}

  void Add(const Reading& r) {
    // On the limit is still inside the band.
    const bool beyond = upper_ ? r.value > limit_ : r.value < limit_;
    if (beyond) {
      if (!inRun_) {
        ++result_.count;
        if (!result_.firstStart) result_.firstStart = r.time;
        runStart_ = r.time;
        inRun_ = true;
      }
      runLast_ = r.time;
    } else {
      CloseRun();
    }
  }

  Excursions Finish(std::optional<int> interval, const AlarmLimits& limits) {
    CloseRun();  // a run that reaches the last reading ends there
    if (interval) {
      result_.totalMinutes = spanSum_ + result_.count * static_cast<std::int64_t>(*interval);
      result_.longestMinutes = result_.count > 0 ? longestSpan_ + *interval : 0;
    }
    // Without an interval an excursion has no length; it still raises the
    // alarm when any excursion is enough.
    const auto reaches = [&](const std::optional<std::int64_t>& minutes, int delay) {
      return result_.count > 0 && ReachesDelay(minutes, delay);
    };
    result_.singleAlarm = reaches(result_.longestMinutes, limits.delayMinutes);
    result_.totalAlarm = limits.totalDelayMinutes && reaches(result_.totalMinutes, *limits.totalDelayMinutes);
    return result_;
  }

 private:
  void CloseRun() {
    if (!inRun_) return;
    const std::int64_t span = MinutesBetween(runStart_, runLast_);
    spanSum_ += span;
    longestSpan_ = std::max(longestSpan_, span);
    inRun_ = false;
  }

  double limit_;
  bool upper_;
  bool inRun_ = false;
  TDateTime runStart_ = 0, runLast_ = 0;
  std::int64_t spanSum_ = 0, longestSpan_ = 0;
  Excursions result_;
};

// Σ exp(a_i) kept as exp(shift) × sum, the shift being the largest a_i seen:
// every term then lies in (0, 1], so nothing overflows, and terms far below
// the largest vanish only where they could not change the result. The sum is
// compensated (Kahan) in long double, so a million terms lose nothing.
class LogSumExp {
 public:
  void Add(double a) {
    if (!started_) {
      shift_ = a;
      sum_ = 1;
      started_ = true;
      return;
    }
    if (a > shift_) {
      const long double scale = std::exp(static_cast<long double>(shift_) - a);
      sum_ *= scale;
      compensation_ *= scale;
      shift_ = a;
      Accumulate(1);
      return;
    }
    Accumulate(std::exp(a - shift_));
  }

  // ln Σ exp(a_i).
  long double Log() const { return shift_ + std::log(sum_); }

 private:
  void Accumulate(long double term) {
    const long double y = term - compensation_;
    const long double t = sum_ + y;
    compensation_ = (t - sum_) - y;
    sum_ = t;
  }

  bool started_ = false;
  double shift_ = 0;
  long double sum_ = 0, compensation_ = 0;
};

// −ΔH/R / T for a reading in °С; nullopt at or below absolute zero.
std::optional<double> MktExponent(double celsius) {
  const double kelvin = celsius + kKelvinOffset;
  if (!(kelvin > 0)) return std::nullopt;
  return -kMktActivationKelvin / kelvin;
}

double MktFromLogSum(long double logSum, std::size_t n) {
  const long double logMean = logSum - std::log(static_cast<long double>(n));
  return static_cast<double>(kMktActivationKelvin / -logMean - kKelvinOffset);
}

}  // namespace

namespace {

// Steps longer than one and a half intervals, from the counted steps.
void FindGaps(const StepCounter& steps, std::int64_t interval, SeriesStatistics& s) {
  std::int64_t gaps = 0, missing = 0, longest = 0;
  steps.ForEach([&](std::int64_t step, std::int64_t n) {
    if (!IsGapStep(step, interval)) return;
    gaps += n;
    missing += n * (step - interval);
    longest = std::max(longest, step - interval);
  });
  s.gaps = gaps;
  s.gapMinutes = missing;
  s.longestGapMinutes = longest;
}

// The mean and the sample deviation of values beyond the sheet's decimals,
// summed as deviations from the first reading: the spread of values near
// each other is then not lost against their size.
void FloatingMeanAndDeviation(const Reading* first, const Reading* last, ReadingFigures& f) {
  const double origin = first->value;
  long double sum = 0, sumSquares = 0;
  for (const Reading* r = first; r != last; ++r) {
    const long double d = static_cast<long double>(r->value) - origin;
    sum += d;
    sumSquares += d * d;
  }
  const long double n = static_cast<long double>(last - first);
  f.mean = static_cast<double>(origin + sum / n);
  if (n >= 2) {
    const long double squares = sumSquares - sum * sum / n;
    f.stdev = static_cast<double>(std::sqrt(std::max(0.0L, squares) / (n - 1)));
  }
}

// The figures of readings already in time order.
SeriesStatistics InTimeOrder(const std::vector<Reading>& readings, const AlarmLimits& limits) {
  SeriesStatistics s;
  if (readings.empty()) return s;
  s.readings = readings.size();
  s.first = readings.front().time;
  s.last = readings.back().time;
  ReadingFiguresSum figures;
  LogSumExp mkt;
  bool mktValid = true;
  StepCounter steps;
  std::optional<RunTracker> upper, lower;
  if (limits.upper) upper.emplace(*limits.upper, true);
  if (limits.lower) lower.emplace(*limits.lower, false);

  TDateTime previous = readings.front().time;
  bool firstReading = true;
  for (const Reading& r : readings) {
    figures.Add(r);
    if (mktValid) {
      if (const auto a = MktExponent(r.value)) mkt.Add(*a);
      else mktValid = false;
    }
    if (!firstReading) steps.Add(MinutesBetween(previous, r.time));
    firstReading = false;
    previous = r.time;
    if (upper) upper->Add(r);
    if (lower) lower->Add(r);
  }

  const ReadingFigures f = figures.Figures(readings.data(), readings.data() + readings.size(), true);
  s.min = f.min;
  s.max = f.max;
  s.minTime = f.minTime;
  s.maxTime = f.maxTime;
  s.mean = f.mean;
  s.stdev = f.stdev;
  if (mktValid) s.mkt = MktFromLogSum(mkt.Log(), s.readings);
  if (const auto interval = steps.Interval()) {
    s.intervalMinutes = static_cast<int>(*interval);
    FindGaps(steps, *interval, s);
  }
  if (upper) s.upper = upper->Finish(s.intervalMinutes, limits);
  if (lower) s.lower = lower->Finish(s.intervalMinutes, limits);
  return s;
}

bool Earlier(const Reading& a, const Reading& b) { return a.time < b.time; }

bool TimeOrdered(const std::vector<Reading>& readings) {
  return std::is_sorted(readings.begin(), readings.end(), Earlier);
}

}  // namespace

SeriesStatistics ComputeStatistics(const std::vector<Reading>& readings, const AlarmLimits& limits) {
  if (TimeOrdered(readings)) return InTimeOrder(readings, limits);
  return ComputeStatistics(std::vector<Reading>(readings), limits);
}

SeriesStatistics ComputeStatistics(std::vector<Reading>&& readings, const AlarmLimits& limits) {
  PutInTimeOrder(readings);
  return InTimeOrder(readings, limits);
}

ReadingFigures ReadingFiguresSum::Figures(const Reading* first, const Reading* last, bool spread) const {
  ReadingFigures f = figures_;
  if (f.readings == 0) return f;
  if (!exact_.Exact()) {
    FloatingMeanAndDeviation(first, last, f);
    if (!spread) f.stdev.reset();
    return f;
  }
  f.mean = exact_.Mean();
  if (spread && f.readings >= 2) f.stdev = exact_.SampleDeviation();
  return f;
}

void PutInTimeOrder(std::vector<Reading>& readings) {
  // A record read out newest first, or two read-outs joined, is judged as
  // the time went, not as the lines stand.
  if (!TimeOrdered(readings)) std::stable_sort(readings.begin(), readings.end(), Earlier);
}

bool ReachesDelay(const std::optional<std::int64_t>& minutes, int delayMinutes) {
  return delayMinutes <= 0 || minutes.value_or(0) >= delayMinutes;
}

std::vector<std::size_t> GapsInRecord(const TDateTime* times, std::size_t count) {
  StepCounter steps;
  for (std::size_t i = 1; i < count; ++i) steps.Add(MinutesBetween(times[i - 1], times[i]));
  std::vector<std::size_t> gaps;
  const std::optional<std::int64_t> interval = steps.Interval();
  if (!interval) return gaps;
  for (std::size_t i = 1; i < count; ++i)
    if (IsGapStep(MinutesBetween(times[i - 1], times[i]), *interval)) gaps.push_back(i - 1);
  return gaps;
}

std::optional<double> MeanKineticTemperature(const std::vector<Reading>& readings) {
  if (readings.empty()) return std::nullopt;
  LogSumExp sum;
  for (const Reading& r : readings) {
    const auto a = MktExponent(r.value);
    if (!a) return std::nullopt;
    sum.Add(*a);
  }
  return MktFromLogSum(sum.Log(), readings.size());
}

}  // namespace vx
