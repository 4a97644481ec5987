#include "stats/DecimalSums.h"

#include <gmp.h>

#include <cmath>
#include <stdexcept>

namespace vx {
namespace {

// An integer of GMP's, freed when it goes.
class BigInteger {
 public:
  BigInteger() { mpz_init(value_); }
  ~BigInteger() { mpz_clear(value_); }
  BigInteger(const BigInteger&) = delete;
  BigInteger& operator=(const BigInteger&) = delete;
  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

 private:
  mpz_t value_;
};

// `words` least significant first.
void SetWords(BigInteger& z, const std::uint64_t* words, std::size_t count) {
  mpz_import(z.get(), count, -1, sizeof(std::uint64_t), 0, 0, words);
}

void SetUnsigned128(BigInteger& z, unsigned __int128 value) {
  const std::uint64_t words[2] = {static_cast<std::uint64_t>(value), static_cast<std::uint64_t>(value >> 64)};
  SetWords(z, words, 2);
}

void SetUnsigned64(BigInteger& z, std::uint64_t value) { SetWords(z, &value, 1); }

// A whole number of at least 56 and at most 57 bits, with its lowest bit set
// when `inexact`, as a double: the lowest bit lies below the rounding's
// guard bit, so it tells the rounding only that something followed, and the
// conversion then gives the double nearest the exact value.
double RoundedWithSticky(const BigInteger& whole, bool inexact, long shift) {
  const std::uint64_t bits = mpz_get_ui(whole.get()) | (inexact ? 1u : 0u);
  return std::ldexp(static_cast<double>(bits), static_cast<int>(-shift));
}

// The double nearest n / d (n ≥ 0, d > 0): the quotient taken to 56 bits
// and a sticky bit for any remainder.
double NearestQuotient(const BigInteger& n, const BigInteger& d) {
  if (mpz_sgn(n.get()) == 0) return 0;
  const long shift = 56 - (static_cast<long>(mpz_sizeinbase(n.get(), 2)) - static_cast<long>(mpz_sizeinbase(d.get(), 2)));
  BigInteger scaledN, scaledD, q, r;
  mpz_mul_2exp(scaledN.get(), n.get(), static_cast<mp_bitcnt_t>(shift > 0 ? shift : 0));
  mpz_mul_2exp(scaledD.get(), d.get(), static_cast<mp_bitcnt_t>(shift < 0 ? -shift : 0));
  mpz_tdiv_qr(q.get(), r.get(), scaledN.get(), scaledD.get());
  return RoundedWithSticky(q, mpz_sgn(r.get()) != 0, shift);
}

// The double nearest √(n / d) (n ≥ 0, d > 0): with the quotient scaled by
// 4^s to 112 or 113 bits, its integer root has 56 or 57; the root of the
// exact quotient lies in [root, root + 1) and is a whole number only when
// the division and the root leave nothing over.
double NearestRootOfQuotient(const BigInteger& n, const BigInteger& d) {
  if (mpz_sgn(n.get()) == 0) return 0;
  const long difference = static_cast<long>(mpz_sizeinbase(n.get(), 2)) - static_cast<long>(mpz_sizeinbase(d.get(), 2));
  const long wanted = 112 - difference;
  const long s = wanted >= 0 ? (wanted + 1) / 2 : -((-wanted) / 2);
  BigInteger scaledN, scaledD, q, r, root, rest;
  mpz_mul_2exp(scaledN.get(), n.get(), static_cast<mp_bitcnt_t>(s > 0 ? 2 * s : 0));
  mpz_mul_2exp(scaledD.get(), d.get(), static_cast<mp_bitcnt_t>(s < 0 ? -2 * s : 0));
  mpz_tdiv_qr(q.get(), r.get(), scaledN.get(), scaledD.get());
  mpz_sqrtrem(root.get(), rest.get(), q.get());
  return RoundedWithSticky(root, mpz_sgn(r.get()) != 0 || mpz_sgn(rest.get()) != 0, s);
}

}  // namespace

double DecimalSums::Mean() const {
  if (!exact_ || count_ == 0) throw std::logic_error("DecimalSums::Mean without exact readings");
  // Both whole numbers below 2^53 are doubles exactly, and a division of
  // doubles rounds to the nearest: the quotient needs no big integers (a
  // day of a journal, a series of up to 90 billion readings near zero).
  constexpr double kExactDoubles = 9007199254740992.0;  // 2^53
  const double steps = static_cast<double>(count_) * DecimalSums::kSteps;
  if (static_cast<double>(sum_ < 0 ? -sum_ : sum_) < kExactDoubles && steps < kExactDoubles)
    return static_cast<double>(sum_) / steps;
  BigInteger magnitude, divisor;
  SetUnsigned128(magnitude, static_cast<unsigned __int128>(sum_ < 0 ? -sum_ : sum_));
  SetUnsigned64(divisor, count_);
  mpz_mul_ui(divisor.get(), divisor.get(), static_cast<unsigned long>(DecimalSums::kSteps));
  const double mean = NearestQuotient(magnitude, divisor);
  return sum_ < 0 ? -mean : mean;
}

double DecimalSums::SampleDeviation() const {
  if (!exact_ || count_ < 2) throw std::logic_error("DecimalSums::SampleDeviation without two exact readings");
  // Σ(x − mean)² = (nΣk² − (Σk)²) / n in steps squared; over n − 1 and in
  // degrees: (nΣk² − (Σk)²) / (n (n − 1) 10^10).
  BigInteger squares, sum, n, numerator, denominator;
  const std::uint64_t words[3] = {static_cast<std::uint64_t>(squares_), static_cast<std::uint64_t>(squares_ >> 64),
                                  squaresCarry_};
  SetWords(squares, words, 3);
  SetUnsigned128(sum, static_cast<unsigned __int128>(sum_ < 0 ? -sum_ : sum_));
  SetUnsigned64(n, count_);
  mpz_mul(numerator.get(), squares.get(), n.get());
  mpz_submul(numerator.get(), sum.get(), sum.get());
  mpz_sub_ui(denominator.get(), n.get(), 1);
  mpz_mul(denominator.get(), denominator.get(), n.get());
  mpz_mul_ui(denominator.get(), denominator.get(), 10000000000ul);
  return NearestRootOfQuotient(numerator, denominator);
}

}  // namespace vx
