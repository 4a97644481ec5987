#include "stats/Statistics.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace vx {
namespace {

// Whole minutes between two reading times (minute resolution in the program).
std::int64_t MinutesBetween(TDateTime from, TDateTime to) {
  return std::llround((to - from) * 1440.0);
}

// Counts how often each gap occurs. Loggers record at one interval, so a
// short list searched from the last hit answers almost every reading at once;
// a series with many different gaps moves to a hash map.
class GapCounter {
 public:
  void Add(std::int64_t gap) {
    if (!many_.empty()) {
      ++many_[gap];
      return;
    }
    if (last_ < few_.size() && few_[last_].first == gap) {
      ++few_[last_].second;
      return;
    }
    for (std::size_t i = 0; i < few_.size(); ++i)
      if (few_[i].first == gap) {
        ++few_[i].second;
        last_ = i;
        return;
      }
    if (few_.size() < kFew) {
      few_.emplace_back(gap, 1);
      last_ = few_.size() - 1;
      return;
    }
    for (const auto& [g, n] : few_) many_[g] = n;
    ++many_[gap];
  }

  // The most frequent gap, the smaller one on a tie.
  std::optional<std::int64_t> MostFrequent() const {
    std::optional<std::int64_t> best;
    std::int64_t bestCount = 0;
    const auto consider = [&](std::int64_t gap, std::int64_t n) {
      if (n > bestCount || (n == bestCount && best && gap < *best)) {
        best = gap;
        bestCount = n;
      }
    };
    if (!many_.empty())
      for (const auto& [g, n] : many_) consider(g, n);
    else
      for (const auto& [g, n] : few_) consider(g, n);
    return best;
  }

 private:
  static constexpr std::size_t kFew = 16;
  std::vector<std::pair<std::int64_t, std::int64_t>> few_;
  std::size_t last_ = 0;
  std::unordered_map<std::int64_t, std::int64_t> many_;
};

// Runs of readings beyond one limit, followed reading by reading.
class RunTracker {
 public:
  RunTracker(double limit, bool upper) : limit_(limit), upper_(upper) {}

  void Add(const Reading& r) {
    // On the limit is still inside the band.
    const bool beyond = upper_ ? r.value > limit_ : r.value < limit_;
    if (beyond) {
      if (run_ == 0) {
        ++result_.count;
        if (!result_.firstStart) result_.firstStart = r.time;
      }
      ++run_;
      ++result_.readingsBeyond;
    } else {
      CloseRun();
    }
  }

  Excursions Finish(std::optional<int> interval, int delayMinutes) {
    CloseRun();  // a run that reaches the last reading ends there
    if (interval) {
      result_.totalMinutes = result_.readingsBeyond * *interval;
      result_.longestMinutes = result_.longestReadings * *interval;
    }
    // Without an interval an excursion has no length; it still raises the
    // alarm when any excursion is enough.
    const std::int64_t longest = result_.longestMinutes.value_or(0);
    result_.alarm = result_.count > 0 && (delayMinutes <= 0 || longest >= delayMinutes);
    return result_;
  }

 private:
  void CloseRun() {
    if (run_ > result_.longestReadings) result_.longestReadings = run_;
    run_ = 0;
  }

  double limit_;
  bool upper_;
  std::int64_t run_ = 0;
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

SeriesStatistics ComputeStatistics(const std::vector<Reading>& readings, const AlarmLimits& limits) {
  if (readings.empty()) throw std::invalid_argument("Нет показаний для статистики");
  SeriesStatistics s;
  s.readings = readings.size();
  s.first = readings.front().time;
  s.last = readings.back().time;
  s.min = s.max = readings.front().value;
  s.minTime = s.maxTime = readings.front().time;

  // Sums of the deviations from the first reading: the spread of values near
  // each other is then not lost against their size.
  const double origin = readings.front().value;
  long double sum = 0, sumSquares = 0;
  LogSumExp mkt;
  bool mktValid = true;
  GapCounter gaps;
  std::optional<RunTracker> upper, lower;
  if (limits.upper) upper.emplace(*limits.upper, true);
  if (limits.lower) lower.emplace(*limits.lower, false);

  TDateTime previous = readings.front().time;
  bool firstReading = true;
  for (const Reading& r : readings) {
    if (r.value < s.min) {
      s.min = r.value;
      s.minTime = r.time;
    }
    if (r.value > s.max) {
      s.max = r.value;
      s.maxTime = r.time;
    }
    const long double d = static_cast<long double>(r.value) - origin;
    sum += d;
    sumSquares += d * d;
    if (mktValid) {
      if (const auto a = MktExponent(r.value)) mkt.Add(*a);
      else mktValid = false;
    }
    if (!firstReading) gaps.Add(MinutesBetween(previous, r.time));
    firstReading = false;
    previous = r.time;
    if (upper) upper->Add(r);
    if (lower) lower->Add(r);
  }

  const long double n = static_cast<long double>(s.readings);
  s.mean = static_cast<double>(origin + sum / n);
  if (s.readings >= 2) {
    const long double squares = sumSquares - sum * sum / n;
    s.stdev = static_cast<double>(std::sqrt(std::max(0.0L, squares) / (n - 1)));
  }
  if (mktValid) s.mkt = MktFromLogSum(mkt.Log(), s.readings);
  if (const auto gap = gaps.MostFrequent()) s.intervalMinutes = static_cast<int>(*gap);
  if (upper) s.upper = upper->Finish(s.intervalMinutes, limits.delayMinutes);
  if (lower) s.lower = lower->Finish(s.intervalMinutes, limits.delayMinutes);
  return s;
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
