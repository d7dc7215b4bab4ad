// The sine, cosine and arctangent that the real functions use, computed by zr's own code in
// long double: the argument of the sine and cosine is reduced by multiples of pi/2 exactly,
// from the bits of 2/pi, so results never depend on how a C library reduces it.
#pragma once

namespace zr::elementary {

// The sine and cosine of [x]; a finite [x] of any magnitude below 2^64 is reduced exactly.
long double Sine(long double x);
long double Cosine(long double x);
// The arctangent of [x], between -pi/2 and pi/2.
long double Arctangent(long double x);

}  // namespace zr::elementary
