#include "stats/KineticTemperature.h"

#include <algorithm>
#include <cmath>

#include "common/Convert.h"
#include "stats/StepCounter.h"

namespace vx {
namespace {

// One length of stretch sliding over the readings as they come. The
// readings of the stretch that starts at the first one kept are held in a
// ring; once a reading comes at or past the stretch's end, it is whole, is
// compared with the best, and its first reading goes. The sum of its terms
// is kept without subtracting (a warm reading leaving would take the
// precision of the small ones with it): the readings still there from the
// last rebuild as sums to its end, the later ones added up apart, each
// reading summed into a rebuild once. Its weight, a whole number of
// minutes, is kept by adding and subtracting.
class SlidingStretch {
 public:
  explicit SlidingStretch(std::int64_t minutes) : minutes_(minutes) {}

  void Add(std::int64_t minute, TDateTime time, double term, std::int64_t weight) {
    while (size_ > 0 && At(0).minute + minutes_ <= minute) CloseFront();
    if (size_ == ring_.size()) Grow();
    ring_[(head_ + size_) & mask_] = {minute, time, term, weight, 0};
    ++size_;
    back_ += term;
    weights_ += weight;
  }

  // After the last reading: the stretches still open that the record
  // covers up to `covered`.
  void Finish(std::int64_t covered) {
    while (size_ > 0 && At(0).minute + minutes_ <= covered) CloseFront();
  }

  // The highest mean rate of a whole stretch, in terms per minute of weight,
  // and where it starts; none without a whole stretch.
  std::optional<double> BestRate() const { return found_ ? std::optional<double>(bestRate_) : std::nullopt; }
  TDateTime BestStart() const { return bestStart_; }

 private:
  struct Item {
    std::int64_t minute;
    TDateTime time;
    double term;
    std::int64_t weight;
    double suffix;  // the terms from this one to the last rebuild's end
  };

  Item& At(std::size_t k) { return ring_[(head_ + k) & mask_]; }

  void CloseFront() {
    if (rebuilt_ == 0) {
      double sum = 0;
      for (std::size_t k = size_; k-- > 0;) At(k).suffix = sum += At(k).term;
      rebuilt_ = size_;
      back_ = 0;
    }
    Item& first = At(0);
    if (weights_ > 0) {
      // A stretch as warm as the best but for the last bits of its sum is
      // no warmer: of equal ones the earliest is named.
      const double rate = (first.suffix + back_) / static_cast<double>(weights_);
      const bool better = !found_ || rate > bestRate_ * (1 + 1e-12);
      bestRate_ = better ? rate : bestRate_;
      bestStart_ = better ? first.time : bestStart_;
      found_ = true;
    }
    weights_ -= first.weight;
    head_ = (head_ + 1) & mask_;
    --size_;
    --rebuilt_;
  }

  void Grow() {
    std::vector<Item> larger(std::max<std::size_t>(16, 2 * ring_.size()));
    for (std::size_t k = 0; k < size_; ++k) larger[k] = At(k);
    ring_ = std::move(larger);
    mask_ = ring_.size() - 1;
    head_ = 0;
  }

  std::int64_t minutes_;
  std::vector<Item> ring_;  // a power of two long
  std::size_t mask_ = 0, head_ = 0, size_ = 0;
  std::size_t rebuilt_ = 0;  // readings from the first that have their suffix
  double back_ = 0;          // terms of the readings after those
  std::int64_t weights_ = 0;
  bool found_ = false;
  double bestRate_ = 0;
  TDateTime bestStart_ = 0;
};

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
                                       std::optional<int> interval, const std::vector<std::int64_t>& stretches)
    : highest_(stretches.size()) {
  const std::size_t n = readings.size();
  if (n == 0 || !(warmest + kKelvinOffset > 0)) return;
  const double kelvinPerEnergy = MktActivationKelvin(activationEnergy);
  const bool covering = interval && *interval > 0;  // the last reading stands for one interval after it
  const std::int64_t unit = covering ? *interval : 1;  // minutes one weight stands for
  // exp(-ΔH/RT) of each reading is scaled by exp(-shift), the largest, and
  // by its weight: every term lies in [0, 1], and no sum of them overflows.
  const double shift = -kelvinPerEnergy / (warmest + kKelvinOffset);
  std::vector<SlidingStretch> sliding;
  for (const std::int64_t minutes : stretches) sliding.emplace_back(minutes);
  // Summed in blocks, each block's sum added compensated (Kahan): terms of
  // at most 1, a million of them lose nothing, and the additions of a block
  // do not wait for the compensation's.
  constexpr std::size_t kBlock = 256;
  double sum = 0, compensation = 0, block = 0;
  std::size_t inBlock = 0;
  const auto addBlock = [&] {
    const double y = block - compensation;
    const double t = sum + y;
    compensation = (t - sum) - y;
    sum = t;
    block = 0;
    inBlock = 0;
  };
  std::int64_t weights = 0;
  const TDateTime origin = readings.front().time;
  // A reading's weight is known with the next reading's time.
  const auto take = [&](std::size_t i, std::int64_t minute, std::int64_t weight) {
    double term = 0;
    if (weight > 0) {
      term = std::exp(-kelvinPerEnergy / (readings[i].value + kKelvinOffset) - shift);
      if (weight != unit) term *= static_cast<double>(weight) / static_cast<double>(unit);
    }
    block += term;
    if (++inBlock == kBlock) addBlock();
    weights += weight;
    for (SlidingStretch& s : sliding) s.Add(minute, readings[i].time, term, weight);
  };
  std::int64_t minute = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(readings[i].value + kKelvinOffset > 0)) return;  // no kinetic temperature at all
    const std::int64_t next = i + 1 < n ? MinutesBetween(origin, readings[i + 1].time) : minute + unit;
    take(i, minute, covering ? std::min(next - minute, unit) : 1);
    minute = next;
  }
  addBlock();
  const auto fromMeanRate = [&](long double logMean) {
    return static_cast<double>(kelvinPerEnergy / -logMean - kKelvinOffset);
  };
  const long double units = static_cast<long double>(weights) / static_cast<long double>(unit);
  whole_ = fromMeanRate(shift + std::log(static_cast<long double>(sum)) - std::log(units));
  const std::int64_t covered = MinutesBetween(origin, readings.back().time) + (covering ? unit : 0);
  for (std::size_t k = 0; k < sliding.size(); ++k) {
    sliding[k].Finish(covered);
    const std::optional<double> rate = sliding[k].BestRate();
    if (!rate || !(*rate > 0)) continue;
    const long double logMean = shift + std::log(static_cast<long double>(*rate) * unit);
    highest_[k] = MktWindow{fromMeanRate(logMean), sliding[k].BestStart()};
  }
}

}  // namespace vx
