#include "stats/ExcursionRuns.h"

#include <algorithm>

#include "stats/StepCounter.h"

namespace vx {
namespace {

// A time `minutes` after `from`, made as a reading's time is made from its
// day and its clock, so that it shows that minute and no second before it.
TDateTime MinutesAfter(TDateTime from, std::int64_t minutes) {
  if (from < 0) return from + static_cast<double>(minutes) / 1440.0;
  const std::int64_t at = RoundedWhole(from * 1440.0) + minutes;
  const std::int64_t day = at / 1440;
  return static_cast<double>(day) + static_cast<double>((at - day * 1440) * 60) / 86400.0;
}

// On the threshold is still inside the band.
template <bool kAbove>
bool Beyond(double value, double threshold) {
  return kAbove ? value > threshold : value < threshold;
}

class RunCloser {
 public:
  RunCloser(const AlarmZone& zone, std::optional<int> interval, std::size_t logLimit,
            std::optional<TDateTime>& firstUnlogged)
      : zone_(zone), interval_(interval), logLimit_(logLimit), firstUnlogged_(firstUnlogged) {}

  // The run of readings `first` .. `last` beyond the threshold, the farthest
  // at `extreme`.
  void Close(const std::vector<Reading>& readings, std::size_t first, std::size_t last, std::size_t extreme,
             bool startCut, bool endCut) {
    ExcursionRecord run;
    run.start = readings[first].time;
    run.extreme = readings[extreme].value;
    run.extremeTime = readings[extreme].time;
    run.startCut = startCut;
    run.endCut = endCut;
    ++result_.count;
    if (!result_.firstStart) result_.firstStart = run.start;
    const TDateTime lastTime = readings[last].time;
    if (interval_) {
      run.minutes = MinutesBetween(run.start, lastTime) + *interval_;
      run.end = MinutesAfter(lastTime, *interval_);
      sum_ += *run.minutes;
      result_.longestMinutes = std::max(result_.longestMinutes.value_or(0), *run.minutes);
    } else {
      run.end = lastTime;
    }
    // Without an interval an excursion has no length; it still raises the
    // alarm when any excursion is enough.
    const bool single = zone_.delayMinutes && ReachesDelay(run.minutes, *zone_.delayMinutes);
    bool total = false;
    if (zone_.totalMinutes && !result_.totalAlarm) {
      total = ReachesDelay(interval_ ? std::optional<std::int64_t>(sum_) : std::nullopt, *zone_.totalMinutes);
      result_.totalAlarm = total;
    }
    run.alarm = single || total;
    result_.singleAlarm = result_.singleAlarm || single;
    if (result_.log.size() < logLimit_) result_.log.push_back(run);
    else if (!firstUnlogged_) firstUnlogged_ = run.start;
  }

  Excursions Finish() {
    if (interval_) {
      result_.totalMinutes = sum_;
      result_.longestMinutes = result_.longestMinutes.value_or(0);
    }
    return std::move(result_);
  }

 private:
  const AlarmZone& zone_;
  std::optional<int> interval_;
  std::size_t logLimit_;
  std::optional<TDateTime>& firstUnlogged_;
  std::int64_t sum_ = 0;  // minutes of the runs closed so far
  Excursions result_;
};

// The runs of one zone, swept over the readings a block at a time: a run
// may go on from one block into the next.
class ZoneSweep {
 public:
  ZoneSweep(const AlarmZone& zone, std::optional<int> interval, const RangeNeighbours& neighbours,
            std::size_t logLimit, std::optional<TDateTime>& firstUnlogged)
      : above_(zone.above), threshold_(zone.threshold), closer_(zone, interval, logLimit, firstUnlogged) {
    const auto continues = [&](const std::optional<Reading>& r) { return r && IsBeyond(r->value); };
    continuesBefore_ = continues(neighbours.before);
    continuesAfter_ = continues(neighbours.after);
  }

  void Sweep(const std::vector<Reading>& readings, std::size_t begin, std::size_t end) {
    if (above_) Sweep<true>(readings, begin, end);
    else Sweep<false>(readings, begin, end);
  }

  // A run that reaches the last reading ends there.
  Excursions Finish(const std::vector<Reading>& readings) {
    if (inRun_) closer_.Close(readings, first_, readings.size() - 1, extreme_, first_ == 0 && continuesBefore_,
                              continuesAfter_);
    return closer_.Finish();
  }

 private:
  bool IsBeyond(double value) const { return above_ ? value > threshold_ : value < threshold_; }

  template <bool kAbove>
  void Sweep(const std::vector<Reading>& readings, std::size_t i, std::size_t end) {
    // In locals while the readings are swept: the members would be written
    // back at every reading.
    const Reading* r = readings.data();
    const double threshold = threshold_;
    std::size_t extreme = extreme_;
    double farthest = inRun_ ? r[extreme].value : 0;
    for (;;) {
      if (!inRun_) {
        // Most readings lie inside the band: four are tested at a time, with
        // one branch for them.
        for (; i + 4 <= end; i += 4)
          if (Beyond<kAbove>(r[i].value, threshold) | Beyond<kAbove>(r[i + 1].value, threshold) |
              Beyond<kAbove>(r[i + 2].value, threshold) | Beyond<kAbove>(r[i + 3].value, threshold))
            break;
        while (i < end && !Beyond<kAbove>(r[i].value, threshold)) ++i;
        if (i == end) break;
        first_ = extreme = i;
        farthest = r[i++].value;
        inRun_ = true;
      }
      for (; i < end && Beyond<kAbove>(r[i].value, threshold); ++i)
        if (Beyond<kAbove>(r[i].value, farthest)) {
          extreme = i;
          farthest = r[i].value;
        }
      if (i == end) break;
      closer_.Close(readings, first_, i - 1, extreme, first_ == 0 && continuesBefore_, false);
      inRun_ = false;
    }
    extreme_ = extreme;
  }

  bool above_;
  double threshold_;
  bool continuesBefore_ = false, continuesAfter_ = false;
  RunCloser closer_;
  bool inRun_ = false;
  std::size_t first_ = 0, extreme_ = 0;
};

}  // namespace

std::vector<Excursions> FindExcursions(const std::vector<Reading>& readings, const std::vector<AlarmZone>& zones,
                                       std::optional<int> interval, const RangeNeighbours& neighbours,
                                       std::size_t logLimit, std::vector<std::optional<TDateTime>>& firstUnlogged) {
  firstUnlogged.assign(zones.size(), std::nullopt);
  std::vector<ZoneSweep> sweeps;
  sweeps.reserve(zones.size());
  for (std::size_t z = 0; z < zones.size(); ++z)
    sweeps.emplace_back(zones[z], interval, neighbours, logLimit, firstUnlogged[z]);
  // Blocks that stay in the cache while every zone sweeps them.
  constexpr std::size_t kBlock = 4096;
  for (std::size_t begin = 0; begin < readings.size(); begin += kBlock) {
    const std::size_t end = std::min(readings.size(), begin + kBlock);
    for (ZoneSweep& sweep : sweeps) sweep.Sweep(readings, begin, end);
  }
  std::vector<Excursions> found;
  for (ZoneSweep& sweep : sweeps) found.push_back(sweep.Finish(readings));
  return found;
}

}  // namespace vx
