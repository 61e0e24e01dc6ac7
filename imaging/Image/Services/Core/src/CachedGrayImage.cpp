#include "CachedRasterImage.inl"

namespace Image {

const char* CCachedGrayTraits::SourceFile()
{
	return __FILE__;
}

template class CCachedRasterImage<CCachedGrayTraits>;

} // namespace Image
