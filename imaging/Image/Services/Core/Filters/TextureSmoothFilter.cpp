#include "TextureSmoothFilter.h"

#include <Image/ImageServices.h>
#include <Image/Services/Core/src/MemoryImage.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace Image {

using ZObj::CPtr;

namespace {

// Weight of the pixel itself; at the left and right edges the three missing neighbours count as copies of
// the pixel, each of weight 25.
const int CentreWeight = 25;
const int EdgeCentreWeight = 4 * CentreWeight;
// Rows of in-memory images made by the filter are aligned to this many bytes.
const int ResultRowAlignment = 16;

// Built once, on first use (thread-safe static initialisation), and never changed.
const std::array<unsigned char, 511>& weights()
{
	static const std::array<unsigned char, 511> table = [] {
		std::array<unsigned char, 511> t{};
		for (int d = -255; d <= 255; d++) {
			t[static_cast<std::size_t>(d + 255)] = static_cast<unsigned char>(255 / (std::abs(d) / 2 + 10));
		}
		return t;
	}();
	return table;
}

void smoothRow(const CGrayColor* a, const CGrayColor* c, const CGrayColor* b, int width, CGrayColor* out)
{
	const unsigned char* w = weights().data() + 255;
	for (int x = 0; x < width; x++) {
		const int v = c[x];
		int sum = 0;
		int weight = 0;
		auto add = [&](int n) {
			const int k = w[n - v];
			sum += k * n;
			weight += k;
		};
		if (x == 0 || x == width - 1) {
			// The column beyond the edge is the pixel itself.
			const int o = x == 0 ? 1 : width - 2;
			add(a[x]);
			add(a[o]);
			add(c[o]);
			add(b[x]);
			add(b[o]);
			sum += EdgeCentreWeight * v;
			weight += EdgeCentreWeight;
		} else {
			add(a[x - 1]);
			add(a[x]);
			add(a[x + 1]);
			add(c[x - 1]);
			add(c[x + 1]);
			add(b[x - 1]);
			add(b[x]);
			add(b[x + 1]);
			sum += CentreWeight * v;
			weight += CentreWeight;
		}
		out[x] = static_cast<CGrayColor>(sum / weight);
	}
}

} // namespace

int CTextureSmoothFilter::Weight(int d)
{
	return weights()[static_cast<std::size_t>(d + 255)];
}

CTextureSmoothFilter::CTextureSmoothFilter(const IImage* image)
	: source(const_cast<IImage*>(image)), width(0), height(0)
{
	if (image == nullptr || image->GetColorType() != CT_Gray) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"texture smoothing of an image that is not gray", 0);
	}
	const CPtr<IImageInfo> info = image->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	weights();
}

CPtr<IImage> CTextureSmoothFilter::Smooth(bool direct) const
{
	if (width < 3 || height < 3) {
		return source;
	}
	const CPtr<IImageInfo> info = source->GetImageInfo();
	// The text-line rebinarizer asks for the image to be made here, without the services' size check.
	CPtr<IImage> result =
		direct ? CPtr<IImage>(new CMemoryGrayImage(info, ResultRowAlignment))
			   : ZObj::CreateObject<IImageServices>(ImageServicesName)->CreateMemoryGrayImage(info, ResultRowAlignment);
	const CPtr<IGrayImageReader> reader = source->GetImageReader<IGrayImageReader>();
	const CPtr<IGrayImageWriter> writer = result->GetImageWriter<IGrayImageWriter>();
	// A window of three rows, each source line read once; the missing rows above and below are the edge
	// rows themselves.
	auto readRow = [&](int y, std::vector<CGrayColor>& out) {
		const CGrayColor* line = reader->GetLine(y);
		out.assign(line, line + width);
		reader->ReleaseLine(y);
	};
	std::vector<CGrayColor> above;
	std::vector<CGrayColor> current;
	std::vector<CGrayColor> below;
	readRow(0, current);
	above = current;
	for (int y = 0; y < height; y++) {
		if (y + 1 < height) {
			readRow(y + 1, below);
		} else {
			below = current;
		}
		smoothRow(above.data(), current.data(), below.data(), width, writer->GetLine(y));
		writer->ReleaseLine(y);
		std::swap(above, current);
		std::swap(current, below);
	}
	return result;
}

} // namespace Image
