// Sobel differences per channel, encoded as signed gradients or oriented edge parts.

#include "../OrientedGradientCalculator.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Image {

namespace {

const char* const OrientedSource = "Image/Libraries/Toolset/src/OrientedGradientCalculator";

void require(bool condition, const wchar_t* text, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, text, L"", OrientedSource, line, 0);
	}
}

int clamp255(int value)
{
	return std::min(std::max(value, 0), 255);
}

int quarter(int value)
{
	return value / 4;
}

// 127 + round(127 G / 1020), halves away from zero.
int encode(int g)
{
	return clamp255(127 + (127 * g + (g > 0 ? 510 : -510)) / 1020);
}

// Three source rows of one channel; column indices are clamped into the row.
struct CChannelRows {
	const unsigned char* Above;
	const unsigned char* Row;
	const unsigned char* Below;
	int Stride;
	int Channel;
	int Width;
	int at(const unsigned char* line, int x) const
	{
		return line[std::min(std::max(x, 0), Width - 1) * Stride + Channel];
	}
	int Gx(int x) const
	{
		return (at(Above, x - 1) + 2 * at(Row, x - 1) + at(Below, x - 1)) -
			   (at(Above, x + 1) + 2 * at(Row, x + 1) + at(Below, x + 1));
	}
	int Gy(int x) const
	{
		return (at(Above, x - 1) + 2 * at(Above, x) + at(Above, x + 1)) -
			   (at(Below, x - 1) + 2 * at(Below, x) + at(Below, x + 1));
	}
};

} // namespace

void COrientedGradientCalculator::check(IImage* source, IImage* a, IImage* b, IImage* c)
{
	require(source != nullptr && (source->GetColorType() == CT_Gray || source->GetColorType() == CT_RGB),
			L"gray or colour source expected", __LINE__);
	require(a != nullptr && b != nullptr && c != nullptr, L"missing output", __LINE__);
	require(a->GetColorType() == CT_Gray && b->GetColorType() == CT_Gray && c->GetColorType() == CT_Gray,
			L"gray outputs expected", __LINE__);
	const ZObj::CPtr<IImageInfo> info = source->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	require(width >= 3 && height >= 3, L"source below 3 x 3", __LINE__);
	for (IImage* output : {a, b, c}) {
		const ZObj::CPtr<IImageInfo> outputInfo = output->GetImageInfo();
		require(outputInfo->GetWidth() == width && outputInfo->GetHeight() == height, L"output of another size",
				__LINE__);
	}
}

template <class TRow> void COrientedGradientCalculator::run(IImage* source, IImage* a, IImage* b, IImage* c, TRow row)
{
	const bool color = source->GetColorType() == CT_RGB;
	ZObj::CPtr<IImageReader> reader = source->GetReader();
	IGrayImageReader* gray = dynamic_cast<IGrayImageReader*>(reader.Ptr());
	IRGBImageReader* rgb = dynamic_cast<IRGBImageReader*>(reader.Ptr());
	require(color ? rgb != nullptr : gray != nullptr, L"source reader of another kind", __LINE__);
	const auto line = [&](int y) {
		return color ? reinterpret_cast<const unsigned char*>(rgb->GetLine(y)) : gray->GetLine(y);
	};
	ZObj::CPtr<IGrayImageWriter> writers[3] = {a->GetImageWriter<IGrayImageWriter>(),
											   b->GetImageWriter<IGrayImageWriter>(),
											   c->GetImageWriter<IGrayImageWriter>()};
	const unsigned char* previous = nullptr;
	const unsigned char* current = line(0);
	const unsigned char* next = line(1);
	for (int y = 0; y < height; y++) {
		const unsigned char* above = y == 0 ? current : previous;
		const unsigned char* below = y == height - 1 ? current : next;
		CGrayColor* out[3] = {writers[0]->GetLine(y), writers[1]->GetLine(y), writers[2]->GetLine(y)};
		row(above, current, below, y, color, out);
		for (auto& writer : writers) {
			writer->ReleaseLine(y);
		}
		if (y > 0) {
			reader->ReleaseLine(y - 1);
		}
		previous = current;
		current = next;
		next = y + 2 < height ? line(y + 2) : nullptr;
	}
	reader->ReleaseLine(height - 1);
}

void COrientedGradientCalculator::Calculate(IImage* source, IImage* gradientX, IImage* gradientY, IImage* magnitude)
{
	check(source, gradientX, gradientY, magnitude);
	run(source, gradientX, gradientY, magnitude,
		[this](const unsigned char* above, const unsigned char* row, const unsigned char* below, int, bool color,
			   CGrayColor** out) {
			const int stride = color ? 3 : 1;
			for (int x = 1; x < width - 1; x++) {
				int gx = 0;
				int gy = 0;
				int m = 0;
				if (!color) {
					const CChannelRows rows{above, row, below, 1, 0, width};
					gx = rows.Gx(x);
					gy = rows.Gy(x);
					m = (std::min(std::abs(quarter(gx)), 255) + std::min(std::abs(quarter(gy)), 255)) / 2;
				} else {
					ZObj::int64 best = -1;
					for (int channel = 0; channel < 3; channel++) {
						const CChannelRows rows{above, row, below, stride, channel, width};
						const int cx = rows.Gx(x);
						const int cy = rows.Gy(x);
						const ZObj::int64 norm = static_cast<ZObj::int64>(cx) * cx + static_cast<ZObj::int64>(cy) * cy;
						if (norm > best) {
							best = norm;
							gx = cx;
							gy = cy;
						}
					}
					m = clamp255(static_cast<int>(std::sqrt(static_cast<double>(best)) * 0.125 + 0.5));
				}
				out[0][x] = static_cast<CGrayColor>(encode(gx));
				out[1][x] = static_cast<CGrayColor>(encode(gy));
				out[2][x] = static_cast<CGrayColor>(m);
			}
			for (int k = 0; k < 3; k++) {
				out[k][0] = out[k][1];
				out[k][width - 1] = out[k][width - 2];
			}
		});
}

void COrientedGradientCalculator::CalculateOriented(IImage* source, IImage* first, IImage* second, IImage* magnitude)
{
	check(source, first, second, magnitude);
	run(source, first, second, magnitude,
		[this](const unsigned char* above, const unsigned char* row, const unsigned char* below, int y, bool color,
			   CGrayColor** out) {
			const bool upperHalf = y == 0 ? true : y == height - 1 ? false : y < height / 2;
			const int from = color ? 1 : 0;
			const int to = color ? width - 1 : width;
			for (int x = from; x < to; x++) {
				int gxHigh = 0;
				int gxLow = 0;
				int gyHigh = 0;
				int gyLow = 0;
				for (int channel = 0; channel < (color ? 3 : 1); channel++) {
					const CChannelRows rows{above, row, below, color ? 3 : 1, channel, width};
					const int gx = rows.Gx(x);
					const int gy = rows.Gy(x);
					if (channel == 0 || gx > gxHigh) {
						gxHigh = gx;
					}
					if (channel == 0 || gx < gxLow) {
						gxLow = gx;
					}
					if (channel == 0 || gy > gyHigh) {
						gyHigh = gy;
					}
					if (channel == 0 || gy < gyLow) {
						gyLow = gy;
					}
				}
				const int xPlus = clamp255(quarter(gxHigh));
				const int xMinus = clamp255(-quarter(gxLow));
				const int yPlus = clamp255(quarter(gyHigh));
				const int yMinus = clamp255(-quarter(gyLow));
				const bool leftHalf = x < width / 2;
				const int outerX = leftHalf ? xPlus : xMinus;
				const int innerX = leftHalf ? xMinus : xPlus;
				const int outerY = upperHalf ? yPlus : yMinus;
				const int innerY = upperHalf ? yMinus : yPlus;
				const int outer = (outerX + outerY) / 2;
				const int inner = (innerX + innerY) / 2;
				out[0][x] = static_cast<CGrayColor>(color ? inner : outer);
				out[1][x] = static_cast<CGrayColor>(color ? outer : inner);
				out[2][x] = static_cast<CGrayColor>((std::max(xPlus, xMinus) + std::max(yPlus, yMinus)) / 2);
			}
			if (color) {
				for (int k = 0; k < 3; k++) {
					out[k][0] = out[k][1];
					out[k][width - 1] = out[k][width - 2];
				}
			}
		});
}

} // namespace Image
