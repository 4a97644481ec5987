#pragma once
// The mean and the spread of readings as the data sheet holds them: decimals
// of at most five places. Their sums are kept exactly, in whole numbers of
// 0.00001, so that the mean is the double nearest its exact value and the
// sample deviation the double nearest the square root of the exact sample
// variance. A mean exactly half-way between two hundredths (2.29 and 2.32)
// is then shown rounded away from zero, as its decimal says, and not by the
// error a floating sum happens to make.
#include <cstddef>
#include <cstdint>

namespace vx {

class DecimalSums {
 public:
  static constexpr double kSteps = 100000;  // steps of 0.00001 in one degree
  // Beyond this |k| would not stay below 2^53, where every whole number is
  // a double.
  static constexpr double kLargest = 9.0e10;

  // Takes a reading. False, now and for every later reading, once one is no
  // decimal of at most five places or so large that its steps of 0.00001 do
  // not fit 53 bits (beyond 9·10^10 °С): the caller then sums as before.
  bool Add(double value) {
    if (!exact_) return false;
    if (!(value > -kLargest && value < kLargest)) return exact_ = false;
    // The value is the double nearest k / 100000 exactly when this division,
    // which rounds correctly, gives it back.
    const double scaled = value * kSteps;
    const auto k = static_cast<std::int64_t>(scaled + (scaled < 0 ? -0.5 : 0.5));
    if (static_cast<double>(k) / kSteps != value) return exact_ = false;
    ++count_;
    sum_ += k;
    const auto magnitude = static_cast<unsigned __int128>(k < 0 ? -k : k);
    const unsigned __int128 square = magnitude * magnitude;
    squares_ += square;
    squaresCarry_ += squares_ < square;
    return true;
  }
  bool Exact() const { return exact_; }
  std::size_t Count() const { return count_; }
  // The double nearest the exact mean (half-way between two doubles: the
  // even one). Needs Exact() and at least one reading.
  double Mean() const;
  // The double nearest the exact sample deviation, the square root of
  // Σ(x − mean)² / (n − 1). Needs Exact() and at least two readings.
  double SampleDeviation() const;

 private:
  std::size_t count_ = 0;
  // Σk and Σk² of the readings as whole steps k of 0.00001: |k| < 2^53, so
  // Σk fits 128 bits for any count, and Σk² takes a third word for carries.
  __int128 sum_ = 0;
  unsigned __int128 squares_ = 0;
  std::uint64_t squaresCarry_ = 0;
  bool exact_ = true;
};

}  // namespace vx
