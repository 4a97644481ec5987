#pragma once
// The mean kinetic temperature of readings in time order: the temperature
// whose degradation rate equals the mean of the rates the readings had,
// exp(-ΔH/RT) each. A reading weighs the time it stands for, its step to the
// next reading but at most one interval (a gap weighs one interval, the last
// reading one interval), so that a record read twice or with its interval
// changed part way is not weighed by its count of lines; on a regular record
// every weight is one interval, and the figure is the plain mean's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stats/Statistics.h"

namespace vx {

// ΔH/R in kelvin for an energy of activation in kJ/mol: 10,000 K for the
// default 83.144 kJ/mol, in proportion for any other.
double MktActivationKelvin(double activationEnergy);

inline constexpr const char* kActivationEnergyInvalid =
    "Энергия активации задана не верно: ожидается число от 10 до 500 кДж/моль.";
// An energy of activation as typed, in kJ/mol: a point or a comma as
// decimal separator, blanks around it; none for a text that is no number
// from kLowestMktActivationEnergy to kHighestMktActivationEnergy.
std::optional<double> ReadActivationEnergy(const std::string& typed);

class KineticTemperature {
 public:
  // `readings` in time order, kept by reference; `warmest` the highest
  // value among them; `interval` the series' interval, if any (without one
  // every reading weighs the same).
  KineticTemperature(const std::vector<Reading>& readings, double activationEnergy, double warmest,
                     std::optional<int> interval);

  // False when a reading lies at or below absolute zero: then there is no
  // kinetic temperature at all.
  bool Valid() const { return valid_; }
  // Over every reading.
  std::optional<double> Whole() const;
  // The highest over any `minutes` that the record covers wholly (from a
  // reading's time to the last reading plus one interval), each stretch
  // starting at a reading; the earliest of equal ones. None where the record
  // is shorter.
  std::optional<MktWindow> Highest(std::int64_t minutes) const;

 private:
  std::int64_t WeightMinutes(std::size_t i) const;
  double FromMeanRate(long double logMean) const;

  const std::vector<Reading>& readings_;
  double kelvin_ = 0;
  std::int64_t unit_ = 1;  // minutes one weight stands for
  bool covering_ = false;  // the last reading stands for one interval after it
  bool valid_ = false;
  // exp(-ΔH/RT) of each reading scaled by exp(-shift_), the largest, and by
  // its weight: every term lies in [0, 1], and no sum of them overflows.
  double shift_ = 0;
  std::vector<double> terms_;
  long double sum_ = 0;
  std::int64_t weights_ = 0;  // minutes, all readings together
};

}  // namespace vx
