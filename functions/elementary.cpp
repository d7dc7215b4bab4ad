// The sine, cosine and arctangent in long double, by zr's own code. The sine and cosine
// reduce their argument to r in [-pi/4, pi/4] and a quarter turn q with whole-number
// arithmetic on 320 bits of 2/pi, then sum their series for r; the arctangent takes
// atan(k/8) from a table and sums the series of the small rest. Only exact operations and
// the long double +, -, * and / take part, which every platform does alike.
#include "functions/elementary.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace zr::elementary {

namespace {

// 2/pi in 320 bits after the binary point, in 32-bit words from the lowest up.
constexpr std::array<std::uint32_t, 10> kTwoOverPi = {
    0x424dd2e0, 0xb7246e3a, 0xdebbc561, 0xfe5163ab, 0x3c439041,
    0xdb629599, 0xf534ddc0, 0xfc2757d1, 0x4e441529, 0xa2f9836e,
};
// pi/2 in its first 64 bits (pi/2 = kHalfPiBits * 2^-63, cut after the last bit).
constexpr std::uint64_t kHalfPiBits = 0xc90fdaa22168c234;
constexpr long double kHalfPi = 0x1.921fb54442d1846ap+0L;
constexpr long double kQuarterPi = 0x1.921fb54442d1846ap-1L;
// atan(k/8) for k = 0 to 8.
constexpr std::array<long double, 9> kArctangentOfEighths = {
    0.0L,
    0x1.fd5ba9aac2f6dc66p-4L,
    0x1.f5b75f92c80dd62ap-3L,
    0x1.6f61941e4def08e8p-2L,
    0x1.dac670561bb4f68ap-2L,
    0x1.1e00babdefeb3f36p-1L,
    0x1.4978fa3269ee1248p-1L,
    0x1.700a7c5784633ce8p-1L,
    0x1.921fb54442d1846ap-1L,
};

// The bits [from, from + count) of the number held in [words] (lowest word first) as a
// whole number, bits outside the words counting as 0; count is at most 64.
template <std::size_t N>
std::uint64_t BitsAt(const std::array<std::uint32_t, N>& words, int from, int count) {
  std::uint64_t bits = 0;
  for (int i = count - 1; i >= 0; --i) {
    const int at = from + i;
    const std::size_t word = static_cast<std::size_t>(at) / 32;
    const std::uint64_t bit = at >= 0 && word < N ? (words[word] >> (at % 32)) & 1u : 0;
    bits = (bits << 1) | bit;
  }
  return bits;
}

// The top 64 bits of the 128-bit product of [a] and [b].
std::uint64_t HighProduct(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xffffffffu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xffffffffu, bHigh = b >> 32;
  const std::uint64_t low = aLow * bLow;
  const std::uint64_t middle1 = aHigh * bLow;
  const std::uint64_t middle2 = aLow * bHigh;
  const std::uint64_t carry =
      ((low >> 32) + (middle1 & 0xffffffffu) + (middle2 & 0xffffffffu)) >> 32;
  return aHigh * bHigh + (middle1 >> 32) + (middle2 >> 32) + carry;
}

// |x| written as r + q * pi/2 with |r| <= pi/4.
struct Reduced {
  long double r = 0;
  unsigned quarter = 0;  // q modulo 4
};

// |x| = m * 2^e with a 64-bit m; |x| * 2/pi = m * T * 2^(e - 320) for the 320 bits T of
// 2/pi, whose product with m is exact. The bits above the binary point give q (its lowest
// two suffice), the 192 bits below it the fraction f; f of a half or more counts as one
// more quarter turn less (1 - f). Then r = f * pi/2. The bits of 2/pi beyond the 320th
// change |x| * 2/pi by less than 2^-256, far below every bit that is kept.
Reduced Reduce(long double magnitude) {
  Reduced reduced;
  if (magnitude <= kQuarterPi) {
    reduced.r = magnitude;
    return reduced;
  }
  int exponent = 0;
  const long double fraction = std::frexp(magnitude, &exponent);
  const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  // The product m * T in 12 words, and a word of zeros above for the quarter turn's bits.
  std::array<std::uint32_t, 13> product{};
  const std::uint32_t mWords[2] = {static_cast<std::uint32_t>(m),
                                   static_cast<std::uint32_t>(m >> 32)};
  for (std::size_t i = 0; i < 2; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < kTwoOverPi.size(); ++j) {
      const std::uint64_t sum = std::uint64_t{mWords[i]} * kTwoOverPi[j] + product[i + j] + carry;
      product[i + j] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    product[i + kTwoOverPi.size()] += static_cast<std::uint32_t>(carry);
  }
  // The binary point stands 320 - (exponent - 64) bits up; exponent is 0 to 64 here.
  const int point = 384 - exponent;
  reduced.quarter = static_cast<unsigned>(BitsAt(product, point, 2));
  std::array<std::uint32_t, 6> below{};
  for (int word = 0; word < 6; ++word)
    below[static_cast<std::size_t>(word)] =
        static_cast<std::uint32_t>(BitsAt(product, point - 192 + 32 * word, 32));
  bool negative = false;
  if ((below[5] >> 31) != 0) {
    // f becomes 1 - f, and r is taken from the next quarter turn back.
    negative = true;
    reduced.quarter = (reduced.quarter + 1) & 3u;
    std::uint64_t borrow = 0;
    for (std::uint32_t& word : below) {
      const std::uint64_t difference = std::uint64_t{0} - word - borrow;
      word = static_cast<std::uint32_t>(difference);
      borrow = (difference >> 32) != 0 ? 1 : 0;
    }
  }
  // The leading 64 bits of f, and how far below the point they start.
  int lead = 191;
  while (lead >= 0 && ((below[static_cast<std::size_t>(lead / 32)] >> (lead % 32)) & 1u) == 0)
    --lead;
  if (lead < 0) return reduced;  // f is 0: |x| is a multiple of pi/2 to all bits kept
  const int from = lead - 63;
  const std::uint64_t leading =
      from >= 0 ? BitsAt(below, from, 64) : BitsAt(below, 0, lead + 1) << -from;
  // f = leading * 2^(from - 192) and r = f * kHalfPiBits * 2^-63, of which the top 64 bits
  // of the product are kept.
  std::uint64_t bits = HighProduct(leading, kHalfPiBits);
  int shift = from - 191;
  if ((bits >> 63) == 0) {
    bits <<= 1;
    --shift;
  }
  reduced.r = std::ldexp(static_cast<long double>(bits), shift);
  if (negative) reduced.r = -reduced.r;
  return reduced;
}

// 1/n! for n = 0 to 24, and 1/n for n = 0 (unused) to 21, for the series.
constexpr std::array<long double, 25> kInverseFactorials = [] {
  std::array<long double, 25> table{};
  long double value = 1.0L;
  for (int n = 0; n < 25; ++n) {
    if (n > 1) value /= n;
    table[static_cast<std::size_t>(n)] = value;
  }
  return table;
}();
constexpr std::array<long double, 22> kInverses = [] {
  std::array<long double, 22> table{};
  for (int n = 1; n < 22; ++n) table[static_cast<std::size_t>(n)] = 1.0L / n;
  return table;
}();

long double InverseFactorial(int n) { return kInverseFactorials[static_cast<std::size_t>(n)]; }

// sin r for |r| <= pi/4: r - r^3/3! + r^5/5! - ... up to r^23/23!, far below the last bit.
long double SineSeries(long double r) {
  const long double s = r * r;
  long double sum = 0;
  for (int n = 23; n >= 3; n -= 2) {
    const long double term = ((n - 1) / 2) % 2 == 0 ? InverseFactorial(n) : -InverseFactorial(n);
    sum = term + s * sum;
  }
  return r + r * s * sum;
}

// cos r for |r| <= pi/4: 1 - r^2/2! + r^4/4! - ... up to r^24/24!.
long double CosineSeries(long double r) {
  const long double s = r * r;
  long double sum = 0;
  for (int n = 24; n >= 2; n -= 2) {
    const long double term = (n / 2) % 2 == 0 ? InverseFactorial(n) : -InverseFactorial(n);
    sum = term + s * sum;
  }
  return 1.0L + s * sum;
}

// atan u for |u| <= 1/16: u - u^3/3 + u^5/5 - ... up to u^21/21.
long double ArctangentSeries(long double u) {
  const long double s = u * u;
  long double sum = 0;
  for (int n = 21; n >= 3; n -= 2) {
    const long double inverse = kInverses[static_cast<std::size_t>(n)];
    const long double term = ((n - 1) / 2) % 2 == 0 ? inverse : -inverse;
    sum = term + s * sum;
  }
  return u + u * s * sum;
}

}  // namespace

long double Sine(long double x) {
  const Reduced reduced = Reduce(std::fabs(x));
  long double value = 0;
  switch (reduced.quarter) {
    case 0: value = SineSeries(reduced.r); break;
    case 1: value = CosineSeries(reduced.r); break;
    case 2: value = -SineSeries(reduced.r); break;
    default: value = -CosineSeries(reduced.r); break;
  }
  return x < 0 ? -value : value;
}

long double Cosine(long double x) {
  const Reduced reduced = Reduce(std::fabs(x));
  switch (reduced.quarter) {
    case 0: return CosineSeries(reduced.r);
    case 1: return -SineSeries(reduced.r);
    case 2: return -CosineSeries(reduced.r);
    default: return SineSeries(reduced.r);
  }
}

// Above 1, atan x = pi/2 - atan(1/x). Below it, with c = k/8 the nearest eighth,
// atan t = atan c + atan((t - c) / (1 + t c)), where the rest is at most 1/16.
long double Arctangent(long double x) {
  const long double t = std::fabs(x);
  const bool inverted = t > 1.0L;
  const long double small = inverted ? 1.0L / t : t;
  const int k = static_cast<int>(small * 8.0L + 0.5L);
  const long double c = k / 8.0L;
  const long double angle = kArctangentOfEighths[static_cast<std::size_t>(k)] +
                            ArctangentSeries((small - c) / (1.0L + small * c));
  const long double value = inverted ? kHalfPi - angle : angle;
  return x < 0 ? -value : value;
}

}  // namespace zr::elementary
