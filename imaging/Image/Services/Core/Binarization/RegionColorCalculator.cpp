#include "RegionColorCalculator.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;

namespace {

const char* const Source = "Image/Services/Core/src/RegionColorCalculator";

void fail(const wchar_t* message, int line)
{
	ZObj::GenerateInternalError(0, message, L"", Source, line, 0);
}

} // namespace

CRegionColorCalculator::~CRegionColorCalculator()
{
	for (std::size_t y = 0; y < rows.size(); y++) {
		reader->ReleaseLine(static_cast<int>(y));
	}
}

void CRegionColorCalculator::Attach(const IImage* gray)
{
	if (isAttached) {
		fail(L"the calculator is attached already", __LINE__);
	}
	if (gray == nullptr) {
		fail(L"no image to attach", __LINE__);
	}
	const CPtr<IImageInfo> info = gray->GetImageInfo();
	const CPtr<IGrayImageReader> grayReader = gray->GetImageReader<IGrayImageReader>();
	image = const_cast<IImage*>(gray);
	reader = grayReader;
	imageRect = CRect(0, 0, info->GetWidth(), info->GetHeight());
	rows.reserve(static_cast<std::size_t>(info->GetHeight()));
	for (int y = 0; y < info->GetHeight(); y++) {
		rows.push_back(reinterpret_cast<const unsigned char*>(reader->GetLine(y)));
	}
	isAttached = true;
}

int CRegionColorCalculator::CalculateMedianColor(const IRegion* region) const
{
	if (region == nullptr) {
		fail(L"no region to measure", __LINE__);
	}
	if (!isAttached) {
		fail(L"the calculator has no image", __LINE__);
	}
	const CPtr<IRegion> clipped = region->Clone();
	clipped->IntersectRect(imageRect);
	if (clipped->IsEmpty()) {
		return -1;
	}
	std::vector<unsigned char> values;
	values.reserve(static_cast<std::size_t>(clipped->GetArea()));
	const CRect box = clipped->GetBoundingRect();
	for (int y = box.top; y < box.bottom; y++) {
		const unsigned char* row = rows[static_cast<std::size_t>(y)];
		for (const CRleStroke* run = clipped->GetRLELine(y); !IsRleTerminator(*run); run++) {
			values.insert(values.end(), row + run->Start, row + run->End);
		}
	}
	if (values.empty()) {
		fail(L"a region without pixels", __LINE__);
	}
	// Selection instead of a full sort: the same element as sorting and indexing.
	const std::size_t middle = values.size() / 2;
	std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
	return values[middle];
}

} // namespace Image
