// Block-method local maxima.

#include "../NonMaximumSuppression.h"

#include <Image/Services/Core/src/MemoryImage.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstring>

namespace Image {

namespace {

const char* const NmsSource = "Image/Libraries/Toolset/src/NonMaximumSuppression";

void require(bool condition, const wchar_t* text, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, text, L"", NmsSource, line, 0);
	}
}

// Tie-breaking order: value, then x + y, then x.
bool ranksAbove(int value, int x, int y, int otherValue, int otherX, int otherY)
{
	if (value != otherValue) {
		return value > otherValue;
	}
	if (x + y != otherX + otherY) {
		return x + y > otherX + otherY;
	}
	return x > otherX;
}

} // namespace

CNonMaximumSuppression::CNonMaximumSuppression(int horizontalRadius_, int verticalRadius_)
	: height(0), width(0), horizontalRadius(horizontalRadius_), verticalRadius(verticalRadius_)
{
	require(horizontalRadius_ >= 0 && verticalRadius_ >= 0, L"negative suppression radius", __LINE__);
}

void CNonMaximumSuppression::FindMaxima(IImage* image, ZObj::CArray<CLocalMaximum>& maxima)
{
	find(image, maxima, false);
}

void CNonMaximumSuppression::FindUniqueMaxima(IImage* image, ZObj::CArray<CLocalMaximum>& maxima)
{
	find(image, maxima, true);
}

void CNonMaximumSuppression::find(IImage* image, ZObj::CArray<CLocalMaximum>& maxima, bool unique)
{
	require(image != nullptr, L"maxima of no image", __LINE__);
	require(image->GetColorType() == CT_Gray, L"maxima of a non-gray image", __LINE__);
	require(maxima.Size() == 0, L"maxima output not empty", __LINE__);
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	rows.DeleteAll();
	rows.Add(nullptr, height);
	ZObj::CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	const int rx = horizontalRadius;
	const int ry = verticalRadius;
	const auto hold = [&](int from, int to) {
		for (int y = std::max(from, 0); y < std::min(to, height); y++) {
			if (rows[y] == nullptr) {
				rows[y] = reader->GetLine(y);
			}
		}
	};
	const auto release = [&](int from, int to) {
		for (int y = std::max(from, 0); y < std::min(to, height); y++) {
			if (rows[y] != nullptr) {
				reader->ReleaseLine(y);
				rows[y] = nullptr;
			}
		}
	};
	hold(0, ry);
	for (int s = 0; s < height; s += ry + 1) {
		const int e = std::min(s + ry + 1, height);
		hold(e - 1, e + ry);
		for (int bx = 0; bx < width; bx += rx + 1) {
			const int bxEnd = std::min(bx + rx + 1, width);
			int cx = bx;
			int cy = s;
			int value = rows[s][bx];
			for (int y = s; y < e; y++) {
				for (int x = bx; x < bxEnd; x++) {
					if (ranksAbove(rows[y][x], x, y, value, cx, cy)) {
						cx = x;
						cy = y;
						value = rows[y][x];
					}
				}
			}
			if (value == 0) {
				continue;
			}
			const int left = std::max(cx - rx, 0);
			const int right = std::min(cx + rx + 1, width);
			const int top = std::max(cy - ry, 0);
			const int bottom = std::min(cy + ry + 1, height);
			const auto beats = [&](int x, int y) {
				const int other = rows[y][x];
				return unique ? ranksAbove(other, x, y, value, cx, cy) : other > value;
			};
			const auto anyBeats = [&](int x0, int x1, int y0, int y1) {
				for (int y = y0; y < y1; y++) {
					for (int x = x0; x < x1; x++) {
						if (beats(x, y)) {
							return true;
						}
					}
				}
				return false;
			};
			const bool fails = anyBeats(left, right, top, s) || anyBeats(left, right, e, bottom) ||
							   anyBeats(left, bx, s, e) || anyBeats(bxEnd, right, s, e);
			if (!fails) {
				maxima.Add(CLocalMaximum{cx, cy, static_cast<unsigned char>(value)});
			}
		}
		release(s - ry, s + 1);
	}
	release(0, height);
}

ZObj::CPtr<IImage> CNonMaximumSuppression::CreateMaximaImage(IImage* image)
{
	require(image != nullptr, L"maxima of no image", __LINE__);
	require(image->GetColorType() == CT_Gray, L"maxima of a non-gray image", __LINE__);
	ZObj::CArray<CLocalMaximum> maxima;
	FindUniqueMaxima(image, maxima);
	ZObj::CPtr<IImage> result(new CMemoryGrayImage(image->GetImageInfo(), 16));
	ZObj::CPtr<IGrayImageWriter> writer = result->GetImageWriter<IGrayImageWriter>();
	for (int y = 0; y < height; y++) {
		std::memset(writer->GetLine(y), 0, static_cast<std::size_t>(width));
		writer->ReleaseLine(y);
	}
	for (int i = 0; i < maxima.Size(); i++) {
		writer->GetLine(maxima[i].Y)[maxima[i].X] = maxima[i].Value;
		writer->ReleaseLine(maxima[i].Y);
	}
	return result;
}

} // namespace Image
