#include "BarcodeArea.h"

#include <ZREmbed/DA/Layout/ObjectExtractor.h>

namespace DAEmbed_PAVO4 {

namespace {

// An empty row: just the terminator.
const TRleRun EmptyRow[1] = {{PAVO4::RleTerminatorStart, PAVO4::RleTerminatorEnd}};

} // namespace

TRect16 UniteRects16(const TRect16& a, const TRect16& b)
{
	if (a.IsEmpty()) {
		return b.IsEmpty() ? TRect16() : b;
	}
	if (b.IsEmpty()) {
		return a;
	}
	return TRect16(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
				   std::max(a.bottom, b.bottom));
}

TRect16 IntersectRects16(const TRect16& a, const TRect16& b)
{
	if (a.IsEmpty() || b.IsEmpty() || !a.Overlaps(b)) {
		return TRect16();
	}
	return TRect16(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
				   std::min(a.bottom, b.bottom));
}

void CRectangularArea::CopyCounters(const CImageObject& object)
{
	BlackPixels = object.PixelCount;
	RunCount = object.RunCount;
	TopEdgeCount = object.TopEdgePixelCount;
	LongestRun = object.MaxRunLength;
	HoleCount = object.HoleCount;
}

void CRectangularArea::AddCounters(const CRectangularArea& other)
{
	BlackPixels += other.BlackPixels;
	RunCount += other.RunCount;
	TopEdgeCount += other.TopEdgeCount;
	LongestRun = std::max(LongestRun, other.LongestRun);
	HoleCount += other.HoleCount;
}

const TRleRun* CBarcodePage::Row(int32_t y) const
{
	if (Image == nullptr || Image->IsEmpty() || y < 0 || y >= Image->Height()) {
		return EmptyRow;
	}
	return Image->Line(y);
}

const TRleRun* CBarcodePage::FullRow(int32_t y) const
{
	if (FullImage == nullptr || FullImage->IsEmpty() || y < 0 || y >= FullImage->Height()) {
		return EmptyRow;
	}
	return FullImage->Line(y);
}

CBarcodePage CBarcodePage::FromExtractor(const CObjectExtractor& extractor)
{
	CBarcodePage page;
	for (int i = 0; i < RootCount; i++) {
		page.Roots[i] = &extractor.Container(i);
	}
	const CHugeRLEPageImages& images = *extractor.PageImages;
	page.Image = &images.ReducedImage;
	page.Resolution = images.ReducedResolution;
	page.Width = images.ReducedImage.Width();
	page.Height = images.ReducedImage.Height();
	page.FullImage = &images.PageImage;
	page.Factor = images.Factor;
	return page;
}

} // namespace DAEmbed_PAVO4
