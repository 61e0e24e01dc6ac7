#include "ImageWrappers.h"

namespace Image {

CImageWithModifiedInfo::CImageWithModifiedInfo(IImage* source_) : source(source_)
{
	ZOBJ_ASSERT(source_ != nullptr);
	info = new CImageInfo(source->GetImageInfo(), false);
}

CImageWithModifiedInfo::~CImageWithModifiedInfo()
{
	source.Release();
	attached.Release();
	info.Release();
}

void CImageWithModifiedInfo::SetResolution(int horizontal, int vertical)
{
	info->SetHorizontalResolution(horizontal);
	info->SetVerticalResolution(vertical);
}

void CImageWithModifiedInfo::SetResolution(int value)
{
	info->SetResolution(value);
}

void CImageWithModifiedInfo::SetImageInfo(IImageInfo* newInfo)
{
	CImageInfo* own = dynamic_cast<CImageInfo*>(newInfo);
	ZOBJ_ASSERT(own != nullptr);
	ZOBJ_ASSERT(own->GetWidth() == info->GetWidth() && own->GetHeight() == info->GetHeight());
	info = own;
}

} // namespace Image
