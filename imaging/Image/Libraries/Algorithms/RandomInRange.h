#pragma once
// Reproducible pseudo-random numbers: a 64-bit xorshift generator (shifts 13, 7, 17) whose state the
// caller owns and updates in place. A state of 0 is never left by the generator; the draws take it as 1
// rather than loop for ever.

#include "AlgorithmsApi.h"

#include <ZObj/Types.h>

namespace Image {

// One generator step.
IMAGEALG_API ZObj::uint64 XorShiftStep(ZObj::uint64 state);
// Uniform over min..max, both included; min <= max.
IMAGEALG_API int RandomInRange(ZObj::uint64& state, int min, int max);
// Between min and max.
IMAGEALG_API double RandomDoubleInRange(ZObj::uint64& state, double min, double max);

} // namespace Image
