#include "stats/KineticTemperature.h"

#include <algorithm>
#include <cmath>

#include "common/Convert.h"

namespace vx {
namespace {

std::int64_t MinutesBetween(TDateTime from, TDateTime to) { return std::llround((to - from) * 1440.0); }

}  // namespace

double MktActivationKelvin(double activationEnergy) {
  // As a ratio to the default, so that the default gives 10,000 K exactly.
  return kMktActivationKelvin * (activationEnergy / kDefaultMktActivationEnergy);
}

std::optional<double> ReadActivationEnergy(const std::string& typed) {
  const std::size_t first = typed.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const std::string text = typed.substr(first, typed.find_last_not_of(" \t") - first + 1);
  double value = 0;
  // NaN fails both comparisons and is refused with the values out of reach.
  if (!TryStrToFloat(ReplaceAll(text, ".", ","), value) || !(value >= kLowestMktActivationEnergy) ||
      !(value <= kHighestMktActivationEnergy))
    return std::nullopt;
  return value;
}

KineticTemperature::KineticTemperature(const std::vector<Reading>& readings, double activationEnergy, double warmest,
                                       std::optional<int> interval)
    : readings_(readings), kelvin_(MktActivationKelvin(activationEnergy)) {
  if (readings.empty() || !(warmest + kKelvinOffset > 0)) return;
  if (interval && *interval > 0) {
    unit_ = *interval;
    covering_ = true;
  }
  shift_ = -kelvin_ / (warmest + kKelvinOffset);
  terms_.resize(readings.size());
  // Compensated (Kahan) in long double: a million terms lose nothing.
  long double compensation = 0;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const double kelvin = readings[i].value + kKelvinOffset;
    if (!(kelvin > 0)) {
      terms_.clear();
      return;
    }
    const std::int64_t weight = WeightMinutes(i);
    weights_ += weight;
    double term = 0;
    if (weight > 0) {
      term = std::exp(-kelvin_ / kelvin - shift_);
      if (weight != unit_) term *= static_cast<double>(weight) / static_cast<double>(unit_);
    }
    terms_[i] = term;
    const long double y = term - compensation;
    const long double t = sum_ + y;
    compensation = (t - sum_) - y;
    sum_ = t;
  }
  valid_ = true;
}

std::int64_t KineticTemperature::WeightMinutes(std::size_t i) const {
  if (!covering_) return 1;
  if (i + 1 >= readings_.size()) return unit_;
  return std::min(MinutesBetween(readings_[i].time, readings_[i + 1].time), unit_);
}

double KineticTemperature::FromMeanRate(long double logMean) const {
  return static_cast<double>(kelvin_ / -logMean - kKelvinOffset);
}

std::optional<double> KineticTemperature::Whole() const {
  if (!valid_ || weights_ <= 0) return std::nullopt;
  const long double units = static_cast<long double>(weights_) / static_cast<long double>(unit_);
  return FromMeanRate(shift_ + std::log(sum_) - std::log(units));
}

std::optional<MktWindow> KineticTemperature::Highest(std::int64_t minutes) const {
  if (!valid_) return std::nullopt;
  const std::size_t n = readings_.size();
  const TDateTime origin = readings_.front().time;
  const std::int64_t covered = MinutesBetween(origin, readings_.back().time) + (covering_ ? unit_ : 0);
  // The stretch from reading i takes the readings before its end. Its sum is
  // kept without subtracting (a warm reading leaving the stretch would take
  // the precision of the small ones with it): the readings still in it from
  // an earlier rebuild as sums to its end (`suffix`), the later ones in
  // `back`, each reading summed into a suffix once.
  std::vector<double> suffix(n);
  std::size_t end = 0, rebuilt = 0;
  double back = 0;
  std::int64_t weights = 0;
  std::optional<std::size_t> best;
  double bestRate = 0;
  std::int64_t bestWeights = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t start = MinutesBetween(origin, readings_[i].time);
    if (start + minutes > covered) break;
    for (; end < n && MinutesBetween(origin, readings_[end].time) < start + minutes; ++end) {
      back += terms_[end];
      weights += WeightMinutes(end);
    }
    if (i >= rebuilt) {
      double sum = 0;
      for (std::size_t k = end; k-- > i;) suffix[k] = sum += terms_[k];
      rebuilt = end;
      back = 0;
    }
    const double sum = suffix[i] + back;
    // Rates compared as sum / weights, without dividing.
    if (weights > 0 && (!best || static_cast<long double>(sum) * bestWeights >
                                     static_cast<long double>(bestRate) * weights)) {
      best = i;
      bestRate = sum;
      bestWeights = weights;
    }
    weights -= WeightMinutes(i);
  }
  if (!best || !(bestRate > 0)) return std::nullopt;
  const long double units = static_cast<long double>(bestWeights) / static_cast<long double>(unit_);
  const long double logMean = shift_ + std::log(static_cast<long double>(bestRate)) - std::log(units);
  return MktWindow{FromMeanRate(logMean), readings_[*best].time};
}

}  // namespace vx
