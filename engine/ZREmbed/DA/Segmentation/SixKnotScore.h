#pragma once
// The S-shaped curve that turns a measured integer into a score between -1 and +1 for the orientation
// statistics.

namespace DAEmbed_PAVO4 {

// Score of x on the polyline through (x0, -1024), (x1, -717), (x2, -307), (x3, 307), (x4, 717),
// (x5, 1024), in 1/1024 steps; -1 at or below x0, +1 at or above x5. The knots must increase (unchecked).
double ScoreOnSixKnots(int x, int x0, int x1, int x2, int x3, int x4, int x5);

} // namespace DAEmbed_PAVO4
