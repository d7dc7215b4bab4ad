// The 6-byte real form: rounding to 40 significant bits, the range limits, reading reals
// from text (including texts not read to their end) and the default, fixed and scientific
// forms of writing them.
#include <gtest/gtest.h>

#include "tests/unit/harness.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "interpreter/real.h"
#include "platform/platform_error.h"

namespace zr {
namespace {

using test::PlatformMessage;

constexpr long double kLargest = 0x1.fffffffffep+126L;  // (2^40 - 1) * 2^87
constexpr long double kSmallest = 0x1p-128L;

TEST(Real, RoundsToFortyBitsWithHalvesAwayFromZero) {
  struct Case {
    long double in;
    long double out;
  };
  const std::vector<Case> cases = {
      {1.0L, 1.0L},
      {1.0L + 0x1p-40L, 1.0L + 0x1p-39L},  // exactly half: away from zero
      {-(1.0L + 0x1p-40L), -(1.0L + 0x1p-39L)},
      {1.0L + 0x1p-40L - 0x1p-60L, 1.0L},  // just below half
      {1.0L + 0x1p-41L, 1.0L},
      {0.1L, 0x1.999999999ap-4L},
      {2.0L - 0x1p-41L, 2.0L},  // rounding up carries into the exponent
      {kSmallest, kSmallest},
      {kSmallest * (1.0L - 0x1p-41L), kSmallest},  // rounds up onto the smallest value
      {kSmallest * (1.0L - 0x1p-40L), 0.0L},
      {0x1p-129L, 0.0L},
      {std::numeric_limits<long double>::denorm_min(), 0.0L},
      {kLargest, kLargest},
      {kLargest + 0x1p85L, kLargest},  // below half an ulp above the largest
      {-kLargest, -kLargest},
      {-0.0L, 0.0L},
  };
  for (const Case& c : cases) {
    const Real r = RoundToReal(c.in);
    EXPECT_EQ(r.value, c.out) << static_cast<double>(c.in);
    EXPECT_FALSE(std::signbit(r.value) && r.value == 0) << "negative zero";
  }
}

TEST(Real, RoundingBeyondTheLargestOverflows) {
  for (const long double in :
       {kLargest + 0x1p86L, 0x1p127L, -0x1p127L, 1e300L,
        std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::max()}) {
    EXPECT_EQ(PlatformMessage([&] { RoundToReal(in); }), "Floating point overflow")
        << static_cast<double>(in);
  }
  EXPECT_EQ(PlatformMessage([] { RoundToReal(std::numeric_limits<long double>::quiet_NaN()); }),
            "Invalid floating point operation");
}

TEST(Real, ParsesTexts) {
  struct Case {
    std::string text;
    long double value;
  };
  const std::vector<Case> cases = {
      {"2.5", 2.5L},
      {"-0.5", -0.5L},
      {".5", 0.5L},
      {"-.5", -0.5L},
      {"+2", 2.0L},
      {"5.", 5.0L},
      {"   7", 7.0L},
      {"0.125", 0.125L},
      {"1e5", 100000.0L},
      {"1.5E-3", RoundToReal(0.0015L).value},
      {"25e-1", 2.5L},
      {"0.1", 0x1.999999999ap-4L},
      {"2.675", 0x1.5666666666p+1L},
      {"10000000000000000000", 0x1.158e460914p+63L},
      {"-0", 0.0L},
      {"3e-39", 0x1.05563c4ffep-128L},
      {"2.9e-39", 0.0L},  // below the smallest non-zero magnitude
      {"1e-99999", 0.0L},
      {"1.7e38", 0x1.ff933c78cep+126L},
      {"170141183460314489226776631181521715200", kLargest},
      // The largest plus just under half an ulp still rounds down to the largest.
      {"170141183460391860479231967448702910463", kLargest},
      // Exactly half an ulp above 1 rounds away; a hair below it does not, however many
      // digits the hair needs.
      {"1.0000000000009094947017729282379150390625", 1.0L + 0x1p-39L},
      {"-1.0000000000009094947017729282379150390625", -(1.0L + 0x1p-39L)},
      {"1.0000000000009094947017729282379150390624" + std::string(300, '9'), 1.0L},
      {"1.0000000000009094947017729282379150390625" + std::string(300, '0') + "1", 1.0L + 0x1p-39L},
      // Half of the smallest value's ulp below it rounds up onto it; a hair less gives 0.
      {"0.0000000000000000000000000000000000000029387358770543823875667952452325439263130881"
       "509908112053318267413470621798907377328084126848206647508732203277759253978729248046875",
       kSmallest},
      {"0.0000000000000000000000000000000000000029387358770543823875667952452325439263130881"
       "5099081120533182674134706217989073773280841268482066475087322032777592539787292480468749",
       0.0L},
      {std::string(5000, '0') + "1.5", 1.5L},
      {"0." + std::string(5000, '0') + "1", 0.0L},
      {"1" + std::string(5000, '0') + "e-5000", 1.0L},
      {"1e" + std::string(5000, '0') + "3", 1000.0L},
      // Not read to the end: the digits so far as a whole number.
      {"1.5x", 15.0L},
      {"-3x", 3.0L},
      {"-3 ", 3.0L},
      {"1.5 ", 15.0L},
      {"12 34", 12.0L},
      {"abc", 0.0L},
      {"", 0.0L},
      {"   ", 0.0L},
      {"-", 0.0L},
      {".", 0.0L},
      {"-.", 0.0L},
      {"1e", 1.0L},
      {"1.5e", 15.0L},
      {"1.5e+", 15.0L},
      {"2.5e1x", 25.0L},
      {"0.0012x", 12.0L},
      {"5-3", 5.0L},
      {"1.2.3", 12.0L},
      {"inf", 0.0L},
      {"1e99999x", 1.0L},
      {"0x10", 0.0L},
      {"\t1", 0.0L},  // only blanks are skipped
      {std::string("4\0", 2), 4.0L},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseReal(c.text).value, c.value) << "[" << c.text.substr(0, 60) << "]";
  }
}

TEST(Real, ParsingBeyondTheRangeOverflows) {
  const std::vector<std::string> texts = {
      "1.8e38",
      "-1e39",
      "1e99999",
      "1e" + std::string(5000, '9'),
      "170141183460391860479231967448702910464",  // the largest plus half an ulp
      std::string(5000, '9'),
      "1" + std::string(5000, '0') + ".5",
      // Not read to its end, so its fifty digits are one whole number.
      "1." + std::string(49, '0') + "x",
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(PlatformMessage([&] { ParseReal(text); }), "Floating point overflow")
        << "[" << text.substr(0, 60) << "]";
  }
}

TEST(Real, Formats) {
  struct Case {
    std::int32_t width;
    std::int32_t decimals;
    std::string value;  // read with ParseReal
    std::string text;
  };
  const std::vector<Case> cases = {
      // The default form.
      {-1, 2, "1", " 1.00000000000000E+0000"},
      {2, -1, "1", " 1.00000000000000E+0000"},
      {-1, -1, "-1.5", "-1.50000000000000E+0000"},
      {-1, -1, "0", " 0.00000000000000E+0000"},
      {-1, -1, "0.1", " 1.00000000000023E-0001"},
      {-1, 7, "3.14159", " 3.14158999999927E+0000"},
      {-1, -1, "170141183460314489226776631181521715200", " 1.70141183460314E+0038"},
      {-1, -1, "3e-39", " 2.99999999999964E-0039"},
      {-1, -1, "2.94e-39", " 2.93999999999805E-0039"},
      // The fixed form.
      {2, 2, "3", "3.00"},
      {8, 3, "-1.5", "  -1.500"},
      {0, 0, "2.5", "3"},
      {0, 0, "-2.5", "-3"},
      {0, 0, "0.5", "1"},
      {0, 0, "0.49", "0"},
      {2, 2, "0.125", "0.13"},
      {2, 2, "-0.125", "-0.13"},
      {2, 2, "0.25", "0.25"},
      {0, 1, "0.25", "0.3"},
      {2, 2, "2.675", "2.67"},  // held as 2.67499999999927...
      {2, 2, "9.995", "9.99"},  // held as 9.99499999999534...
      {2, 2, "9.999", "10.00"},
      {2, 2, "-0.001", "-0.00"},
      {2, 2, "0", "0.00"},
      {0, 30, "0.1", "0.100000000000022737367544323206"},
      {0, 45, "0.1", "0.100000000000022737367544323205947875976562500"},
      {8, 2, "3.14159", "    3.14"},
      {10, 0, "-7", "        -7"},
      {2, 2, "1e35", "99999999999936208022359220288487424.00"},
      {0, 0, "999999999999e24", "999999999998757617313784888297521152"},
      // 1e36 is held just below 10^36, so it is still written in the fixed form.
      {0, 2, "1e36", "999999999999966543133399517472227328.00"},
      // The scientific form: width - 8 digits, 2 to 18.
      {0, 2, "2e36", " 2.0E+0036"},
      {20, 2, "2e36", " 2.00000000000E+0036"},
      {20, 2, "-2e36", "-2.00000000000E+0036"},
      {23, -2, "2.5", " 2.50000000000000E+0000"},
      {30, -5, "2.5", "     2.50000000000000000E+0000"},
      {12, -2, "-0.001", "-1.000E-0003"},
      {0, -2, "9.96", " 1.0E+0001"},
      {0, -2, "0", " 0.0E+0000"},
      {0, -2, "1.7e38", " 1.7E+0038"},
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(), "1",
       " 1.0E+0000"},
      {std::numeric_limits<std::int32_t>::min(), 2, "1", "1.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatReal(c.width, c.decimals, ParseReal(c.value)), c.text)
        << c.width << ", " << c.decimals << ", " << c.value;
  }
}

TEST(Real, WidthAndDecimalsAreLimited) {
  const Real one = ParseReal("1");
  EXPECT_EQ(FormatReal(std::numeric_limits<std::int32_t>::max(), 2, one),
            std::string(251, ' ') + "1.00");
  EXPECT_EQ(FormatReal(300, -2, one), std::string(229, ' ') + " 1.00000000000000000E+0000");
  // Decimals beyond 255 are written as 255.
  EXPECT_EQ(FormatReal(0, std::numeric_limits<std::int32_t>::max(), one),
            "1." + std::string(255, '0'));
  EXPECT_EQ(FormatReal(0, 256, ParseReal("-0.5")), "-0.5" + std::string(254, '0'));
}

TEST(Real, LayoutHasNoDefaultForm) {
  struct Case {
    std::int32_t width;
    std::int32_t decimals;
    std::string value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {-1, 2, "2.5", "2.50"},
      {-1, -1, "2.5", " 2.5E+0000"},
      {23, -1, "2.5", " 2.50000000000000E+0000"},
      {8, 2, "3.14159", "    3.14"},
      {0, 0, "-2.5", "-3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRealLayout(c.width, c.decimals, ParseReal(c.value)), c.text)
        << c.width << ", " << c.decimals << ", " << c.value;
  }
}

// Every held value, written in the default form or with all its decimals, reads back as
// itself.
TEST(Real, WrittenValuesReadBack) {
  std::mt19937_64 random(20240531);
  for (int i = 0; i < 5000; ++i) {
    const std::uint64_t mantissa = (random() >> 25) | (std::uint64_t{1} << 39);
    const int power = static_cast<int>(random() % 255) - 167;
    const long double magnitude = std::ldexp(static_cast<long double>(mantissa), power);
    const Real value{random() % 2 == 0 ? magnitude : -magnitude};
    ASSERT_EQ(RoundToReal(value.value).value, value.value);
    const std::string scientific = FormatReal(-1, -1, value);
    ASSERT_EQ(scientific.size(), 23u);
    ASSERT_EQ(ParseReal(scientific).value, value.value) << scientific;
    if (std::fabs(value.value) < 1e36L) {
      const std::string fixed = FormatReal(0, 255, value);
      ASSERT_EQ(ParseReal(fixed).value, value.value) << fixed;
    }
  }
}

}  // namespace
}  // namespace zr
