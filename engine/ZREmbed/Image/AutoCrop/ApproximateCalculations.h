#pragma once
// Elementary functions in Q15 fixed point (a 32-bit v stands for v / 32768) by lookup in built-in tables,
// for the scene-text code that works without floating point. Angles are Q15 radians.

namespace Image_PAVO4 {

// Pi, pi / 2 and 2 pi in Q15.
const int Q15Pi = 102944;
const int Q15HalfPi = 51472;
const int Q15TwoPi = 205887;
const int Q15One = 32768;

// A table of K + 1 entries over u in [0, 1]: interpolated between neighbours, or the nearest entry.
int InterpolateInTable(int u, const int* table, int k);
int LookUpNearestInTable(int u, const int* table, int k);

int ApproximateHypot(int a, int b);
// Angle of the vector (x, y) in (-pi, pi]; internal error for the zero vector.
int ApproximateAtan2(int y, int x);
int ApproximateAtan(int v);
// exp(-v^2 / 2).
int ApproximateGaussian(int v);
int ApproximateTanh(int v);
// v in [-1, 1]; internal error otherwise.
int ApproximateAcos(int v);
int ApproximateCos(int v);
int ApproximateSin(int v);

} // namespace Image_PAVO4
