// Luminance and chroma components merged into colour rows.

#include "../ComponentsMerger.h"

#include <Image/Services/Core/src/ImageInfoImpl.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Image {

namespace {

const char* const MergerSource = "Image/Libraries/Toolset/src/ComponentsMerger";
const int BlockBytes = 260000;
const int CbBlue = 58066;
const int CbGreen = 11275;
const int CrGreen = 23401;
const int CrRed = 45940;
// Channel values below -1.5 or from 256.5 on (in 1/32768) are scaled back into the range.
const int LowLimit = -49153;
const int HighLimit = 8404992;
const int TopValue = 8355840;

void require(bool condition, const wchar_t* text, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, text, L"", MergerSource, line, 0);
	}
}

unsigned char clampChannel(ZObj::int64 v)
{
	if (v < -16384) {
		return 0;
	}
	return static_cast<unsigned char>(std::min<ZObj::int64>(255, (v + 16384) >> 15));
}

int roundAway(double v)
{
	return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
}

int clipChroma(double v)
{
	return std::min(127, std::max(-128, roundAway(v)));
}

int extremeness(int stored)
{
	return std::abs(stored - 127);
}

ZObj::CSize sizeOf(const IImage* image)
{
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	return ZObj::CSize(info->GetWidth(), info->GetHeight());
}

} // namespace

CRGBColor ConvertPixel(int stored, int cbValue, int crValue)
{
	const ZObj::int64 s = 32768LL * (255 - stored);
	const int b = cbValue - 128;
	const int r = crValue - 128;
	CRGBColor pixel;
	pixel.Blue = clampChannel(s + static_cast<ZObj::int64>(CbBlue) * b);
	pixel.Green = clampChannel(s - static_cast<ZObj::int64>(CbGreen) * b - static_cast<ZObj::int64>(CrGreen) * r);
	pixel.Red = clampChannel(s + static_cast<ZObj::int64>(CrRed) * r);
	return pixel;
}

double ConvertPixelInGamut(int stored, int cbValue, int crValue, CRGBColor& pixel)
{
	const ZObj::int64 s = 32768LL * (255 - stored);
	const int b = cbValue - 128;
	const int r = crValue - 128;
	// Red, green, blue.
	const ZObj::int64 deltas[3] = {static_cast<ZObj::int64>(CrRed) * r,
								   -static_cast<ZObj::int64>(CbGreen) * b - static_cast<ZObj::int64>(CrGreen) * r,
								   static_cast<ZObj::int64>(CbBlue) * b};
	double k = 1;
	for (ZObj::int64 d : deltas) {
		const ZObj::int64 v = s + d;
		ZObj::int64 target = 0;
		if (v <= LowLimit) {
			target = -s;
		} else if (v >= HighLimit) {
			target = TopValue - s;
		} else {
			continue;
		}
		const double q = static_cast<double>(target) / static_cast<double>(d);
		k = std::min(k, q);
	}
	ZObj::int64 values[3];
	for (int c = 0; c < 3; c++) {
		values[c] = k < 1 ? s + roundAway(static_cast<double>(deltas[c]) * k) : s + deltas[c];
	}
	pixel.Red = clampChannel(values[0]);
	pixel.Green = clampChannel(values[1]);
	pixel.Blue = clampChannel(values[2]);
	return k;
}

void ConvertPixelPair(int p, int q, int cbValue, int crValue, CRGBColor& first, CRGBColor& second)
{
	const bool qFirst = extremeness(p) < extremeness(q);
	CRGBColor& leading = qFirst ? second : first;
	CRGBColor& trailing = qFirst ? first : second;
	const double k = ConvertPixelInGamut(qFirst ? q : p, cbValue, crValue, leading);
	int cb = cbValue;
	int cr = crValue;
	if (k < 1) {
		const double s = 2 - k;
		cb = 128 + clipChroma((cbValue - 128) * s);
		cr = 128 + clipChroma((crValue - 128) * s);
	}
	trailing = ConvertPixel(qFirst ? p : q, cb, cr);
}

void ConvertPixelQuad(int topLeft, int topRight, int bottomLeft, int bottomRight, int cbValue, int crValue,
					  CRGBColor pixels[4])
{
	const int stored[4] = {topLeft, topRight, bottomLeft, bottomRight};
	const auto e = [&stored](int i) { return extremeness(stored[i]); };
	const int topLeader = e(0) < e(1) ? 1 : 0;
	const int topTrailer = 1 - topLeader;
	const int bottomLeader = e(2) < e(3) ? 3 : 2;
	const int bottomTrailer = 5 - bottomLeader;
	const int first = e(topLeader) < e(bottomLeader) ? bottomLeader : topLeader;
	const int otherLeader = first == topLeader ? bottomLeader : topLeader;
	const int last = e(topTrailer) < e(bottomTrailer) ? bottomTrailer : topTrailer;
	const int otherTrailer = last == topTrailer ? bottomTrailer : topTrailer;
	const int second = e(otherTrailer) < e(otherLeader) ? otherLeader : otherTrailer;
	const int third = second == otherLeader ? otherTrailer : otherLeader;
	const int order[4] = {first, second, third, last};
	double db = cbValue - 128;
	double dr = crValue - 128;
	int cb = cbValue;
	int cr = crValue;
	for (int step = 0; step < 3; step++) {
		const double k = ConvertPixelInGamut(stored[order[step]], cb, cr, pixels[order[step]]);
		if (k < 1) {
			const double s = 1 + (1 - k) / (3 - step);
			db *= s;
			dr *= s;
			cb = 128 + clipChroma(db);
			cr = 128 + clipChroma(dr);
		}
	}
	pixels[order[3]] = ConvertPixel(stored[order[3]], cb, cr);
}

ZObj::CSize GetDownsampledComponentSize(const ZObj::CSize& size, bool oddX, bool oddY)
{
	return ZObj::CSize(oddX ? size.cx / 2 + 1 : (size.cx + 1) / 2, oddY ? size.cy / 2 + 1 : (size.cy + 1) / 2);
}

CComponentsMerger::CComponentsMerger(IImage* luminance_, IImage* cb_, IImage* cr_)
	: luminance(luminance_), cb(cb_), cr(cr_), width(0), height(0), rowsPerBlock(1)
{
	require(luminance_ != nullptr && cb_ != nullptr && cr_ != nullptr, L"missing component", __LINE__);
	const ZObj::CSize size = sizeOf(luminance_);
	require(sizeOf(cb_) == size && sizeOf(cr_) == size, L"components of different sizes", __LINE__);
	width = size.cx;
	height = size.cy;
	rowsPerBlock = std::max(1, BlockBytes / (3 * width));
	info = ZObj::CPtr<IImageInfo>(new CImageInfo(luminance_->GetImageInfo(), false));
}

void CComponentsMerger::Fetch(int row, IRGBImageWriter* writer)
{
	require(row >= 0 && row < height, L"merger row outside the image", __LINE__);
	ZObj::CPtr<IGrayImageReader> readers[3] = {luminance->GetImageReader<IGrayImageReader>(),
											   cb->GetImageReader<IGrayImageReader>(),
											   cr->GetImageReader<IGrayImageReader>()};
	const int start = row - row % rowsPerBlock;
	const int end = std::min(start + rowsPerBlock, height);
	for (int r = start; r < end; r++) {
		CRGBColor* out = writer->GetLine(r);
		const CGrayColor* lum = readers[0]->GetLine(r);
		const CGrayColor* cbRow = readers[1]->GetLine(r);
		const CGrayColor* crRow = readers[2]->GetLine(r);
		for (int x = 0; x < width; x++) {
			out[x] = ConvertPixel(lum[x], cbRow[x], crRow[x]);
		}
		writer->ReleaseLine(r);
		for (auto& reader : readers) {
			reader->ReleaseLine(r);
		}
	}
}

CDownsampledComponentsMerger::CDownsampledComponentsMerger(IImage* luminance_, IImage* cb_, IImage* cr_, bool oddX_,
														   bool oddY_)
	: luminance(luminance_), cb(cb_), cr(cr_), width(0), height(0), oddX(oddX_ ? 1 : 0), oddY(oddY_ ? 1 : 0),
	  rowsPerBlock(2)
{
	require(luminance_ != nullptr && cb_ != nullptr && cr_ != nullptr, L"missing component", __LINE__);
	const ZObj::CSize size = sizeOf(luminance_);
	require(sizeOf(cb_) == sizeOf(cr_), L"chroma components of different sizes", __LINE__);
	require(sizeOf(cb_) == GetDownsampledComponentSize(size, oddX_, oddY_), L"chroma size", __LINE__);
	width = size.cx;
	height = size.cy;
	rowsPerBlock = std::max(1, BlockBytes / (3 * width));
	rowsPerBlock += rowsPerBlock % 2;
	info = ZObj::CPtr<IImageInfo>(new CImageInfo(luminance_->GetImageInfo(), false));
}

void CDownsampledComponentsMerger::MergeSingleRow(const CGrayColor* lum, const CGrayColor* cbRow,
												  const CGrayColor* crRow, CRGBColor* out) const
{
	if (oddX != 0) {
		ConvertPixelInGamut(lum[0], cbRow[0], crRow[0], out[0]);
	}
	const int n = std::max(0, (width - oddX) / 2);
	for (int i = 0; i < n; i++) {
		const int x = oddX + 2 * i;
		ConvertPixelPair(lum[x], lum[x + 1], cbRow[oddX + i], crRow[oddX + i], out[x], out[x + 1]);
	}
	if (width - 2 * n > oddX) {
		ConvertPixelInGamut(lum[width - 1], cbRow[n + oddX], crRow[n + oddX], out[width - 1]);
	}
}

void CDownsampledComponentsMerger::MergeRowPair(const CGrayColor* upper, const CGrayColor* lower,
												const CGrayColor* cbRow, const CGrayColor* crRow, CRGBColor* outUpper,
												CRGBColor* outLower) const
{
	if (oddX != 0) {
		ConvertPixelPair(upper[0], lower[0], cbRow[0], crRow[0], outUpper[0], outLower[0]);
	}
	const int n = std::max(0, (width - oddX) / 2);
	for (int i = 0; i < n; i++) {
		const int x = oddX + 2 * i;
		CRGBColor quad[4];
		ConvertPixelQuad(upper[x], upper[x + 1], lower[x], lower[x + 1], cbRow[oddX + i], crRow[oddX + i], quad);
		outUpper[x] = quad[0];
		outUpper[x + 1] = quad[1];
		outLower[x] = quad[2];
		outLower[x + 1] = quad[3];
	}
	if (width - 2 * n > oddX) {
		ConvertPixelPair(upper[width - 1], lower[width - 1], cbRow[n + oddX], crRow[n + oddX], outUpper[width - 1],
						 outLower[width - 1]);
	}
}

void CDownsampledComponentsMerger::Fetch(int row, IRGBImageWriter* writer)
{
	require(row >= 0 && row < height, L"merger row outside the image", __LINE__);
	ZObj::CPtr<IGrayImageReader> lum = luminance->GetImageReader<IGrayImageReader>();
	ZObj::CPtr<IGrayImageReader> cbReader = cb->GetImageReader<IGrayImageReader>();
	ZObj::CPtr<IGrayImageReader> crReader = cr->GetImageReader<IGrayImageReader>();
	const auto single = [&](int y, int chromaRow) {
		CRGBColor* out = writer->GetLine(y);
		MergeSingleRow(lum->GetLine(y), cbReader->GetLine(chromaRow), crReader->GetLine(chromaRow), out);
		writer->ReleaseLine(y);
		lum->ReleaseLine(y);
		cbReader->ReleaseLine(chromaRow);
		crReader->ReleaseLine(chromaRow);
	};
	if (row == 0 && oddY != 0) {
		single(0, 0);
		return;
	}
	if (row == height - 1 && (row - oddY) % 2 == 0) {
		single(row, (row - oddY) / 2 + oddY);
		return;
	}
	const int start = oddY + rowsPerBlock * ((row - oddY) / rowsPerBlock);
	const int paired = oddY + 2 * ((height - oddY) / 2);
	const int end = std::min(start + rowsPerBlock, paired);
	for (int j = start; j < end; j += 2) {
		const int chromaRow = (j - oddY) / 2 + oddY;
		CRGBColor* upper = writer->GetLine(j);
		CRGBColor* lower = writer->GetLine(j + 1);
		MergeRowPair(lum->GetLine(j), lum->GetLine(j + 1), cbReader->GetLine(chromaRow), crReader->GetLine(chromaRow),
					 upper, lower);
		writer->ReleaseLine(j);
		writer->ReleaseLine(j + 1);
		lum->ReleaseLine(j);
		lum->ReleaseLine(j + 1);
		cbReader->ReleaseLine(chromaRow);
		crReader->ReleaseLine(chromaRow);
	}
}

} // namespace Image
