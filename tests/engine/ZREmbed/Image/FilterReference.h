#pragma once
// Reference forms of the grey filters, written from their definitions pixel by pixel (no running sums,
// no block method), for the filter and passport tests to judge the engine's implementations against.

#include <cmath>
#include <cstdint>
#include <vector>

namespace FilterReference {

struct TGrey {
	int Width = 0;
	int Height = 0;
	std::vector<int> P;
	int At(int x, int y) const
	{
		x = x < 0 ? 0 : (x >= Width ? Width - 1 : x);
		y = y < 0 ? 0 : (y >= Height ? Height - 1 : y);
		return P[static_cast<size_t>(y) * Width + x];
	}
	int& Ref(int x, int y) { return P[static_cast<size_t>(y) * Width + x]; }
};

inline TGrey Make(int w, int h, int v = 0)
{
	TGrey g;
	g.Width = w;
	g.Height = h;
	g.P.assign(static_cast<size_t>(w) * h, v);
	return g;
}

inline TGrey BoxMean(const TGrey& in, int rx, int ry)
{
	TGrey out = Make(in.Width, in.Height);
	const int n = (2 * rx + 1) * (2 * ry + 1);
	for (int y = 0; y < in.Height; y++) {
		for (int x = 0; x < in.Width; x++) {
			int s = 0;
			for (int j = -ry; j <= ry; j++) {
				for (int i = -rx; i <= rx; i++) {
					s += in.At(x + i, y + j);
				}
			}
			out.Ref(x, y) = (s + n / 2) / n;
		}
	}
	return out;
}

inline TGrey Extreme(const TGrey& in, int r, bool maximum)
{
	TGrey out = Make(in.Width, in.Height);
	for (int y = 0; y < in.Height; y++) {
		for (int x = 0; x < in.Width; x++) {
			int e = in.At(x, y);
			for (int j = -r; j <= r; j++) {
				for (int i = -r; i <= r; i++) {
					const int v = in.At(x + i, y + j);
					e = maximum ? (v > e ? v : e) : (v < e ? v : e);
				}
			}
			out.Ref(x, y) = e;
		}
	}
	return out;
}

// 441 x the 21 x 21 window variance (integer form) and the window sum of every pixel.
inline void WindowVariance(const TGrey& in, std::vector<long long>& v, std::vector<int>& sums)
{
	v.assign(in.P.size(), 0);
	sums.assign(in.P.size(), 0);
	for (int y = 0; y < in.Height; y++) {
		for (int x = 0; x < in.Width; x++) {
			long long s = 0;
			long long q = 0;
			for (int j = -10; j <= 10; j++) {
				for (int i = -10; i <= 10; i++) {
					const int p = in.At(x + i, y + j);
					s += p;
					q += p * p;
				}
			}
			v[static_cast<size_t>(y) * in.Width + x] = q - s * (s / 441);
			sums[static_cast<size_t>(y) * in.Width + x] = static_cast<int>(s);
		}
	}
}

inline double Noise(const TGrey& in)
{
	std::vector<long long> v;
	std::vector<int> s;
	WindowVariance(in, v, s);
	long long u = 2147483647;
	for (size_t i = 0; i < v.size(); i++) {
		if (s[i] >= 22932 && s[i] <= 89963 && v[i] < u) {
			u = v[i];
		}
	}
	const double d = u / 441.0;
	return std::sqrt(d > 0 ? d : 0.0);
}

// The local contrast enhancement with its default settings, from the pixel formula.
inline TGrey LocalContrast(const TGrey& in)
{
	const int maxRadius = 80, target = 400, weight = 76, level = 255, kneeBase = 110, kneeFactor = 110;
	if (in.Width < 50 || in.Height < 50) {
		return in;
	}
	TGrey w = in;
	for (int& p : w.P) {
		p = 255 - p;
	}
	int r = maxRadius;
	const int half = (in.Width < in.Height ? in.Width : in.Height) / 2 - 1;
	r = half < r ? half : r;
	r = r < 1 ? 1 : r;
	const TGrey maxima = BoxMean(Extreme(w, r, true), r, r);
	const TGrey minima = BoxMean(Extreme(w, r, false), r, r);
	const TGrey mean = BoxMean(w, r, r);
	const int knee = static_cast<int>(kneeBase + kneeFactor * Noise(w) / 10.0);
	TGrey out = w;
	for (size_t i = 0; i < w.P.size(); i++) {
		const int a = 255 - w.P[i];
		const int m = 255 - mean.P[i];
		if (a < m) {
			const int range = maxima.P[i] - minima.P[i];
			long long f = range < knee ? (static_cast<long long>(range) *
										  ((static_cast<long long>(range) * target) / knee + (knee - range))) /
											 knee
									   : (range < target ? target : range);
			const long long gain = f * 256 / (range > 1 ? range : 1);
			const long long sum =
				(a - m) * gain + static_cast<long long>(m) * (256 - weight) + weight * level + weight / 2;
			long long v = static_cast<long long>(std::floor(sum / 256.0));
			v = v < a ? v : a;
			const long long o = 255 - v;
			out.P[i] = static_cast<int>(o < 0 ? 0 : (o > 255 ? 255 : o));
		}
	}
	for (int& p : out.P) {
		p = 255 - p;
	}
	return out;
}

inline TGrey Unsharp(const TGrey& in, int radius, int amount, int threshold)
{
	const TGrey blurred = BoxMean(in, radius, radius);
	TGrey out = in;
	for (size_t i = 0; i < in.P.size(); i++) {
		const int d = in.P[i] - blurred.P[i];
		const int e = d > threshold ? 0 : d;
		const int v = in.P[i] + (e * amount) / 100;
		out.P[i] = v < 0 ? 0 : (v > 255 ? 255 : v);
	}
	return out;
}

} // namespace FilterReference
