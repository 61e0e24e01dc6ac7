#include "CachedRasterImage.inl"

namespace Image {

const char* CCachedRGBTraits::SourceFile()
{
	return __FILE__;
}

template class CCachedRasterImage<CCachedRGBTraits>;

} // namespace Image
