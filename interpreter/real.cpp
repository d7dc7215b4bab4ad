// The 6-byte real form: rounding to it, reading it from text and writing it as text.
// Reading and writing work on the exact value with a small natural-number type, so results
// never depend on the C library's locale or on its own rounding of halves.
#include "interpreter/real.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform_error.h"

namespace zr {

namespace {

// A 6-byte real is [mantissa] * 2^[power] with 2^39 <= mantissa < 2^40.
constexpr int kMantissaBits = 40;
constexpr std::uint64_t kMantissaLow = std::uint64_t{1} << (kMantissaBits - 1);
constexpr std::uint64_t kMantissaHigh = std::uint64_t{1} << kMantissaBits;
// Exponent bytes 1 to 255 with bias 129: the smallest value is 2^-128 = 2^39 * 2^-167 and
// the largest (2^40 - 1) * 2^87.
constexpr int kMinPower = -167;
constexpr int kMaxPower = 87;

// Texts longer than this many significant digits are read with the later digits counted
// but not kept. Every value halfway between two 6-byte reals has fewer significant digits
// than this, so the dropped digits can never change the rounding.
constexpr std::size_t kKeptDigits = 200;
// An exponent written with more digits than fit stays at this bound, far beyond the range.
constexpr std::int64_t kExponentBound = 10'000'000;

// A natural number of any size, in 32-bit words from the lowest up, without high zero words.
class Natural {
 public:
  explicit Natural(std::uint64_t value = 0) {
    while (value != 0) {
      words_.push_back(static_cast<std::uint32_t>(value));
      value >>= 32;
    }
  }

  bool IsZero() const { return words_.empty(); }

  void MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& word : words_) {
      const std::uint64_t product = std::uint64_t{word} * factor + carry;
      word = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
  }

  void ShiftLeft(int bits) {
    if (IsZero() || bits <= 0) return;
    const std::size_t wordShift = static_cast<std::size_t>(bits / 32);
    const int bitShift = bits % 32;
    std::vector<std::uint32_t> shifted(wordShift, 0);
    std::uint32_t carry = 0;
    for (const std::uint32_t word : words_) {
      shifted.push_back(bitShift == 0 ? word : (word << bitShift) | carry);
      carry = bitShift == 0 ? 0 : word >> (32 - bitShift);
    }
    if (carry != 0) shifted.push_back(carry);
    words_ = std::move(shifted);
  }

  int BitLength() const {
    if (IsZero()) return 0;
    return static_cast<int>(32 * (words_.size() - 1)) + std::bit_width(words_.back());
  }

  // -1, 0 or 1 as [a] is below, equal to or above [b].
  friend int Compare(const Natural& a, const Natural& b) {
    if (a.words_.size() != b.words_.size()) return a.words_.size() < b.words_.size() ? -1 : 1;
    for (std::size_t i = a.words_.size(); i-- > 0;) {
      if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i] ? -1 : 1;
    }
    return 0;
  }

  // Takes [b] away; [b] is not above this number.
  void Subtract(const Natural& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < words_.size(); ++i) {
      std::int64_t difference =
          std::int64_t{words_[i]} - borrow - (i < b.words_.size() ? std::int64_t{b.words_[i]} : 0);
      borrow = difference < 0 ? 1 : 0;
      if (difference < 0) difference += std::int64_t{1} << 32;
      words_[i] = static_cast<std::uint32_t>(difference);
    }
    Trim();
  }

  // The decimal digits, "0" for zero.
  std::string Decimal() const {
    if (IsZero()) return "0";
    Natural rest = *this;
    std::string reversed;
    while (!rest.IsZero()) {
      std::uint64_t remainder = 0;
      for (std::size_t i = rest.words_.size(); i-- > 0;) {
        const std::uint64_t current = (remainder << 32) | rest.words_[i];
        rest.words_[i] = static_cast<std::uint32_t>(current / 1'000'000'000);
        remainder = current % 1'000'000'000;
      }
      rest.Trim();
      for (int i = 0; i < 9; ++i) {
        reversed.push_back(static_cast<char>('0' + remainder % 10));
        remainder /= 10;
      }
    }
    while (reversed.size() > 1 && reversed.back() == '0') reversed.pop_back();
    return std::string(reversed.rbegin(), reversed.rend());
  }

 private:
  void Trim() {
    while (!words_.empty() && words_.back() == 0) words_.pop_back();
  }

  std::vector<std::uint32_t> words_;
};

// Multiplies [number] by [base] (2 to 10) to the power [exponent], a word's worth at a time.
void MultiplyByPower(Natural& number, std::uint32_t base, std::int64_t exponent) {
  std::uint32_t chunk = 1;
  std::int64_t perChunk = 0;
  while (chunk <= UINT32_MAX / base) {
    chunk *= base;
    ++perChunk;
  }
  for (; exponent >= perChunk; exponent -= perChunk) number.MultiplyAdd(chunk, 0);
  for (; exponent > 0; --exponent) number.MultiplyAdd(base, 0);
}

[[noreturn]] void Overflow() { throw PlatformError("Floating point overflow"); }

// The 6-byte real [mantissa] * 2^[power] (mantissa 2^39 to 2^40, where 2^40 carries into the
// power), or 0 below the smallest magnitude; above the largest is an overflow.
Real Compose(bool negative, std::uint64_t mantissa, std::int64_t power) {
  if (mantissa == kMantissaHigh) {
    mantissa = kMantissaLow;
    ++power;
  }
  if (power < kMinPower) return Real{};
  if (power > kMaxPower) Overflow();
  const long double magnitude =
      std::ldexp(static_cast<long double>(mantissa), static_cast<int>(power));
  return Real{negative ? -magnitude : magnitude};
}

// The decimal number [digits] * 10^[exponent] (digits without leading zeros) as the nearest
// 6-byte real, halves away from zero.
Real FromDecimal(bool negative, const std::string& digits, std::int64_t exponent) {
  if (digits.empty()) return Real{};
  // The leading digit stands for 10^lead: from 10^39 on every value is beyond the largest
  // (about 1.7e38), below 10^-40 every value is below the smallest (about 2.9e-39).
  const std::int64_t lead = exponent + static_cast<std::int64_t>(digits.size()) - 1;
  if (lead > 38) Overflow();
  if (lead < -40) return Real{};

  Natural numerator;
  for (const char digit : digits)
    numerator.MultiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
  Natural denominator(1);
  if (exponent >= 0) {
    MultiplyByPower(numerator, 10, exponent);
  } else {
    MultiplyByPower(denominator, 10, -exponent);
  }

  // Scale so that the quotient has 41 bits: 40 for the mantissa and one for rounding.
  int scale = kMantissaBits - (numerator.BitLength() - denominator.BitLength());
  if (scale >= 0) {
    numerator.ShiftLeft(scale);
  } else {
    denominator.ShiftLeft(-scale);
  }
  Natural top = denominator;
  top.ShiftLeft(kMantissaBits);
  if (Compare(numerator, top) < 0) {
    numerator.ShiftLeft(1);
    ++scale;
  }
  std::uint64_t quotient = 0;
  for (int bit = kMantissaBits; bit >= 0; --bit) {
    Natural part = denominator;
    part.ShiftLeft(bit);
    if (Compare(numerator, part) >= 0) {
      numerator.Subtract(part);
      quotient |= std::uint64_t{1} << bit;
    }
  }
  // The last bit is the first one dropped: set means half or more, which rounds up.
  return Compose(negative, (quotient >> 1) + (quotient & 1), std::int64_t{1} - scale);
}

// The held value as mantissa * 2^power with 2^39 <= mantissa < 2^40 (0 and 0 for zero).
struct Parts {
  bool negative = false;
  std::uint64_t mantissa = 0;
  int power = 0;
};

Parts Split(Real value) {
  const Real held = RoundToReal(value.value);
  Parts parts;
  if (held.value == 0) return parts;
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(held.value), &exponent);
  parts.negative = held.value < 0;
  parts.mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
  parts.power = exponent - kMantissaBits;
  return parts;
}

// The exact decimal expansion of a held magnitude: integer digits (at least one) and
// fraction digits (possibly none; a binary fraction always ends).
struct Expansion {
  bool negative = false;
  std::string whole = "0";
  std::string fraction;
};

Expansion Expand(Real value) {
  const Parts parts = Split(value);
  Expansion expansion;
  expansion.negative = parts.negative;
  if (parts.mantissa == 0) return expansion;
  Natural number(parts.mantissa);
  if (parts.power >= 0) {
    number.ShiftLeft(parts.power);
    expansion.whole = number.Decimal();
    return expansion;
  }
  // mantissa / 2^k is mantissa * 5^k / 10^k.
  const std::size_t places = static_cast<std::size_t>(-parts.power);
  MultiplyByPower(number, 5, static_cast<std::int64_t>(places));
  std::string digits = number.Decimal();
  if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
  expansion.whole = digits.substr(0, digits.size() - places);
  expansion.fraction = digits.substr(digits.size() - places);
  while (!expansion.fraction.empty() && expansion.fraction.back() == '0')
    expansion.fraction.pop_back();
  return expansion;
}

// Adds one in the last place of a digit text; returns whether a digit was added in front.
bool Increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return false;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
  return true;
}

// Digit [index] of [digits], or '0' beyond its end.
char DigitAt(const std::string& digits, std::size_t index) {
  return index < digits.size() ? digits[index] : '0';
}

// Blanks in front of [text] until it has at least [width] characters.
std::string PadLeft(std::string text, std::int64_t width) {
  if (width > static_cast<std::int64_t>(text.size())) {
    text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  }
  return text;
}

// The fixed form: "-" for a negative value, the integer digits and, with decimals, "." and
// exactly that many digits; a 5 or more in the next digit rounds away from zero.
std::string FixedForm(const Expansion& expansion, std::size_t decimals) {
  std::string digits = expansion.whole + expansion.fraction.substr(0, decimals);
  digits.append(expansion.whole.size() + decimals - digits.size(), '0');
  if (DigitAt(expansion.fraction, decimals) >= '5') Increment(digits);
  std::string text = expansion.negative ? "-" : "";
  const std::size_t wholeDigits = digits.size() - decimals;
  text.append(digits, 0, wholeDigits);
  if (decimals > 0) {
    text.push_back('.');
    text.append(digits, wholeDigits, decimals);
  }
  return text;
}

// The scientific form with [count] significant digits: a blank or "-", one digit, ".", the
// other digits, "E", the exponent's sign and four exponent digits.
std::string ScientificForm(const Expansion& expansion, std::size_t count) {
  const std::string all = expansion.whole + expansion.fraction;
  const std::size_t first = all.find_first_not_of('0');
  std::string digits(count, '0');
  std::int64_t exponent = 0;
  if (first != std::string::npos) {
    exponent =
        static_cast<std::int64_t>(expansion.whole.size()) - 1 - static_cast<std::int64_t>(first);
    for (std::size_t i = 0; i < count; ++i) digits[i] = DigitAt(all, first + i);
    if (DigitAt(all, first + count) >= '5' && Increment(digits)) {
      digits.pop_back();
      ++exponent;
    }
  }
  std::string text(1, expansion.negative ? '-' : ' ');
  text.push_back(digits[0]);
  text.push_back('.');
  text.append(digits, 1);
  text.push_back('E');
  text.push_back(exponent < 0 ? '-' : '+');
  const std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
  text.append(4 - std::min<std::size_t>(4, power.size()), '0');
  text.append(power);
  return text;
}

constexpr std::int64_t kMaxWidth = 255;
constexpr std::int64_t kMaxDecimals = 255;

// Steps 2 and 3 of writing a real: the fixed form for decimals of 0 or more and magnitudes
// below 10^36, else the scientific form with width - 8 digits (2 to 18); both padded.
std::string Layout(std::int32_t width, std::int32_t decimals, Real value) {
  const std::int64_t limitedWidth = std::min<std::int64_t>(width, kMaxWidth);
  const Expansion expansion = Expand(value);
  if (decimals >= 0 && expansion.whole.size() <= 36) {
    const auto places = static_cast<std::size_t>(std::min<std::int64_t>(decimals, kMaxDecimals));
    return PadLeft(FixedForm(expansion, places), limitedWidth);
  }
  const auto count = static_cast<std::size_t>(std::clamp<std::int64_t>(limitedWidth - 8, 2, 18));
  return PadLeft(ScientificForm(expansion, count), limitedWidth);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Real RoundToReal(long double value) {
  if (std::isnan(value)) throw PlatformError("Invalid floating point operation");
  if (std::isinf(value)) Overflow();
  if (value == 0) return Real{};
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(value), &exponent);
  // round() takes halves away from zero; the scaled fraction is exact.
  const long double mantissa = std::round(std::ldexp(fraction, kMantissaBits));
  return Compose(value < 0, static_cast<std::uint64_t>(mantissa),
                 std::int64_t{exponent} - kMantissaBits);
}

Real ParseRealInFull(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // Every digit of the number, before and after the point, as one whole number: the first
  // kKeptDigits significant ones are kept, the later ones only counted.
  std::string digits;
  std::int64_t dropped = 0;
  std::int64_t fractionDigits = 0;
  const auto take = [&](char digit) {
    if (digits.empty() && digit == '0') return;
    if (digits.size() < kKeptDigits) {
      digits.push_back(digit);
    } else {
      ++dropped;
    }
  };
  for (; i < n && IsDigit(text[i]); ++i) take(text[i]);
  if (i < n && text[i] == '.') {
    for (++i; i < n && IsDigit(text[i]); ++i) {
      take(text[i]);
      ++fractionDigits;
    }
  }

  bool complete = true;
  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    const std::size_t exponentStart = i;
    for (; i < n && IsDigit(text[i]); ++i) {
      exponent = std::min(exponent * 10 + (text[i] - '0'), kExponentBound);
    }
    if (i == exponentStart) complete = false;  // an "E" or its sign ends the text
    if (negativeExponent) exponent = -exponent;
  }
  if (i < n) complete = false;

  // A text not read to its end gives the digits read so far as a whole number. (A text
  // that ends after a sign or a lone "." has read no digit, and gives 0 either way.)
  if (!complete) return FromDecimal(false, digits, dropped);
  return FromDecimal(negative, digits, dropped - fractionDigits + exponent);
}

std::string FormatReal(std::int32_t width, std::int32_t decimals, Real value) {
  if (width == -1 || decimals == -1) return ScientificForm(Expand(value), 15);
  return Layout(width, decimals, value);
}

std::string FormatRealLayout(std::int32_t width, std::int32_t decimals, Real value) {
  return Layout(width, decimals, value);
}

}  // namespace zr
