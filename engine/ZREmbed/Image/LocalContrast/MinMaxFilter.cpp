#include "MinMaxFilter.h"

#include <ZObj/Exceptions.h>

namespace Image_PAVO4 {

namespace {

struct TLarger {
	unsigned char operator()(unsigned char a, unsigned char b) const { return a > b ? a : b; }
};
struct TSmaller {
	unsigned char operator()(unsigned char a, unsigned char b) const { return a < b ? a : b; }
};

} // namespace

CMinMaxFilter::CMinMaxFilter(int radius_)
	: width(0), height(0), radius(radius_), blockSize(2 * radius_), paddedLength(0), blockCount(0)
{
	ZOBJ_ASSERT(radius >= 1);
}

void CMinMaxFilter::ApplyMax(const ZObj::CPtr<IImage>& image)
{
	apply(image, TLarger());
}

void CMinMaxFilter::ApplyMin(const ZObj::CPtr<IImage>& image)
{
	apply(image, TSmaller());
}

void CMinMaxFilter::preparePass(int length)
{
	blockCount = (length + blockSize - 1) / blockSize + 1;
	paddedLength = blockSize * blockCount;
	padded.SetSize(paddedLength);
	prefix.SetSize(paddedLength);
	suffix.SetSize(paddedLength);
}

template <class TPick> void CMinMaxFilter::apply(const ZObj::CPtr<IImage>& image, TPick pick)
{
	ZOBJ_ASSERT(image.Ptr() != nullptr && image->GetColorType() == ICT_Gray);
	// The writer refuses read-only images before anything changes.
	image->GetGrayWriter();
	CZeltImage& record = *image->GetZeltImage();
	width = record.ImageWidth;
	height = record.ImageHeight;
	unsigned char* pixels = static_cast<unsigned char*>(record.Image);
	preparePass(width);
	for (int y = 0; y < height; y++) {
		filterLine(pixels + static_cast<long long>(y) * record.ImageByteWidth, 1, width, pick);
	}
	preparePass(height);
	for (int x = 0; x < width; x++) {
		filterLine(pixels + x, record.ImageByteWidth, height, pick);
	}
}

template <class TPick> void CMinMaxFilter::filterLine(unsigned char* samples, long long step, int length, TPick pick)
{
	if (length <= 0) {
		return;
	}
	unsigned char* p = padded.GetPtr();
	const unsigned char first = samples[0];
	const unsigned char last = samples[(length - 1) * step];
	for (int i = 0; i < radius; i++) {
		p[i] = first;
	}
	for (int i = 0; i < length; i++) {
		p[radius + i] = samples[i * step];
	}
	for (int i = radius + length; i < paddedLength; i++) {
		p[i] = last;
	}
	unsigned char* pre = prefix.GetPtr();
	unsigned char* suf = suffix.GetPtr();
	for (int k = 0; k < blockCount; k++) {
		const int s = k * blockSize;
		const int e = s + blockSize - 1;
		pre[s] = p[s];
		for (int j = s + 1; j <= e; j++) {
			pre[j] = pick(pre[j - 1], p[j]);
		}
		suf[e] = p[e];
		for (int j = e; j > s; j--) {
			suf[j - 1] = pick(suf[j], p[j - 1]);
		}
	}
	for (int i = 0; i < length; i++) {
		samples[i * step] = pick(pre[i + blockSize], suf[i]);
	}
}

} // namespace Image_PAVO4
