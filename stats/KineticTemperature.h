#pragma once
// The mean kinetic temperature of readings in time order: the temperature
// whose degradation rate equals the mean of the rates the readings had,
// exp(-ΔH/RT) each. A reading weighs the time it stands for, its step to the
// next reading but at most one interval (a gap weighs one interval, the last
// reading one interval), so that a record read twice or with its interval
// changed part way is not weighed by its count of lines; on a regular record
// every weight is one interval, and the figure is the plain mean's. The
// highest over stretches of a given length (a day, a month) is found in the
// same one pass, each stretch's sum kept as it slides.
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
  // `readings` in time order; `warmest` the highest value among them;
  // `interval` the series' interval, if any (without one every reading
  // weighs the same); `stretches` the lengths in minutes of the stretches
  // whose highest figure Highest gives.
  KineticTemperature(const std::vector<Reading>& readings, double activationEnergy, double warmest,
                     std::optional<int> interval, const std::vector<std::int64_t>& stretches = {});

  // Over every reading; none when a reading lies at or below absolute zero.
  std::optional<double> Whole() const { return whole_; }
  // The highest over any stretch of the k-th length that the record covers
  // wholly (from a reading's time to the last reading plus one interval),
  // each stretch starting at a reading; the earliest of equal ones. None
  // where the record is shorter.
  std::optional<MktWindow> Highest(std::size_t k) const { return k < highest_.size() ? highest_[k] : std::nullopt; }

 private:
  std::optional<double> whole_;
  std::vector<std::optional<MktWindow>> highest_;
};

}  // namespace vx
