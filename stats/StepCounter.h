#pragma once
// The steps between readings in time order, counted to find the interval a
// series was recorded at: one count for the statistics and the journal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/DateTime.h"

namespace vx {

// A number rounded to the nearest whole one, half away from zero, as
// llround rounds it, without a call into the library: a million readings
// ask for it once each, and every zone of the statistics again. Exact, since
// a double less its whole part is. Without a branch: reading times a minute
// apart come out a hair above or below their whole minute as it happens,
// which no branch predicts.
inline std::int64_t RoundedWhole(double x) {
  const auto whole = static_cast<std::int64_t>(x);  // towards zero
  const double part = x - static_cast<double>(whole);
  return whole + (part >= 0.5) - (part <= -0.5);
}

// Whole minutes between two reading times (minute resolution in the program).
inline std::int64_t MinutesBetween(TDateTime from, TDateTime to) { return RoundedWhole((to - from) * 1440.0); }

// Counts how often each step between readings occurs. Loggers record at one
// interval, so a short list searched from the last hit answers almost every
// reading at once; a series with many different steps moves to a hash map.
class StepCounter {
 public:
  void Add(std::int64_t step) {
    if (!many_.empty()) {
      ++many_[step];
      return;
    }
    if (last_ < few_.size() && few_[last_].first == step) {
      ++few_[last_].second;
      return;
    }
    for (std::size_t i = 0; i < few_.size(); ++i)
      if (few_[i].first == step) {
        ++few_[i].second;
        last_ = i;
        return;
      }
    if (few_.size() < kFew) {
      few_.emplace_back(step, 1);
      last_ = few_.size() - 1;
      return;
    }
    for (const auto& [g, n] : few_) many_[g] = n;
    ++many_[step];
  }

  // f(step, how often) for every step seen.
  template <class F>
  void ForEach(F f) const {
    if (!many_.empty())
      for (const auto& [step, n] : many_) f(step, n);
    else
      for (const auto& [step, n] : few_) f(step, n);
  }

  // The most frequent positive step, the smaller one on a tie: readings of
  // one minute are not a step of the record.
  std::optional<std::int64_t> Interval() const {
    std::optional<std::int64_t> best;
    std::int64_t bestCount = 0;
    ForEach([&](std::int64_t step, std::int64_t n) {
      if (step <= 0) return;
      if (n > bestCount || (n == bestCount && best && step < *best)) {
        best = step;
        bestCount = n;
      }
    });
    return best;
  }

 private:
  static constexpr std::size_t kFew = 16;
  std::vector<std::pair<std::int64_t, std::int64_t>> few_;
  std::size_t last_ = 0;
  std::unordered_map<std::int64_t, std::int64_t> many_;
};

}  // namespace vx
