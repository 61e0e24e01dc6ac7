#pragma once
// Q15 constants (value * 32768) shared by the engine's fixed-point geometry and its scene-text code. They
// are plain constants, fixed when the library is built, so every component that reads them sees them
// before its first use.

#include <cstdint>

namespace PAVO4 {
namespace Q15 {

// Scene-text code.
namespace SceneText {
// One degree in radians.
constexpr int32_t Degree = 572;
constexpr int32_t Five = 163840;
constexpr int32_t TwoHundred = 200;
constexpr int32_t Ten = 10;
} // namespace SceneText

// Two-dimensional geometry code.
namespace Geometry {
constexpr int32_t Degree = 572;
// Pi rounded up; PiTruncated for comparisons that must not reach pi.
constexpr int32_t Pi = 102944;
constexpr int32_t TwoPi = 205887;
constexpr int32_t HalfPi = 51472;
constexpr int32_t PiTruncated = 102943;
constexpr int32_t OneFifth = 6553;
constexpr int32_t OneTenth = 3276;
constexpr int32_t Half = 16384;
constexpr int32_t SixthOfPi = 17157;
// cos(pi / 6), rounded half away from zero.
constexpr int32_t CosSixthOfPi = 28378;
} // namespace Geometry

} // namespace Q15
} // namespace PAVO4
