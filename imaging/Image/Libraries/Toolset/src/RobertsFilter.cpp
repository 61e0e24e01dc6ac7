// Roberts cross over pairs of source rows.

#include "../RobertsFilter.h"

#include <Image/Services/Core/src/CachedImage.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Image {

namespace {

const char* const RobertsSource = "Image/Libraries/Toolset/src/RobertsFilter";
const int BlockBytes = 260000;

void require(bool condition, const wchar_t* text, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, text, L"", RobertsSource, line, 0);
	}
}

} // namespace

CRobertsFilterImpl::CRobertsFilterImpl(IImage* source_) : source(source_), width(0), height(0), blockRows(1)
{
	require(source_ != nullptr, L"Roberts filter of no image", __LINE__);
	require(source_->GetColorType() == CT_Gray, L"Roberts filter of a non-gray image", __LINE__);
	const ZObj::CPtr<IImageInfo> info = source_->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	require(width >= 1 && height >= 1, L"Roberts filter of an empty image", __LINE__);
	blockRows = std::max(1, BlockBytes / width);
}

void CRobertsFilterImpl::Fetch(int y, IGrayImageWriter* writer)
{
	require(y >= 0 && y < height, L"Roberts filter row outside the image", __LINE__);
	ZObj::CPtr<IGrayImageReader> reader = source->GetImageReader<IGrayImageReader>();
	int start = y - y % blockRows;
	const int end = std::min(start + blockRows, height);
	if (start == 0) {
		std::memset(writer->GetLine(0), 0, static_cast<std::size_t>(width));
		writer->ReleaseLine(0);
		start = 1;
	}
	if (start >= end) {
		return;
	}
	const CGrayColor* previous = reader->GetLine(start - 1);
	for (int r = start; r < end; r++) {
		CGrayColor* out = writer->GetLine(r);
		const CGrayColor* current = reader->GetLine(r);
		out[0] = 0;
		for (int x = 1; x < width; x++) {
			const int value = std::abs(previous[x - 1] - current[x]) + std::abs(previous[x] - current[x - 1]);
			out[x] = static_cast<CGrayColor>(std::min(value, 255));
		}
		writer->ReleaseLine(r);
		reader->ReleaseLine(r - 1);
		previous = current;
	}
	reader->ReleaseLine(end - 1);
}

ZObj::CPtr<IImage> RobertsFilterImage(IImage* source)
{
	ZObj::CPtr<CRobertsFilterImpl> fetcher(new CRobertsFilterImpl(source));
	return CreateCachedGrayImage(source->GetImageInfo(), fetcher);
}

} // namespace Image
