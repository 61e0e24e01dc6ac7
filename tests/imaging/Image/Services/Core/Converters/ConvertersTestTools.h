#pragma once
// Shared helpers of the converter and transformer tests: regions from rectangles and their pixel sets,
// archive round trips of objects written by class name.

#include "../ImageModelTestTools.h"

#include <Image/CoordinatesConverter.h>

#include <set>
#include <utility>

namespace ConvertersTest {

typedef std::set<std::pair<int, int>> TPixels;

inline ZObj::CPtr<Image::IRegion> RegionOf(std::initializer_list<ZObj::CRect> rects)
{
	ZObj::CPtr<Image::IRegion> region = ZObj::CreateObject<Image::IRegion>("Image.Region");
	ZObj::CArray<ZObj::CRect> list;
	for (const ZObj::CRect& rect : rects) {
		list.Add(rect);
	}
	region->SetRects(list);
	return region;
}

inline TPixels PixelsOf(const Image::IRegion* region)
{
	ZObj::CArray<ZObj::CRect> rects;
	region->GetRects(rects);
	TPixels pixels;
	for (int i = 0; i < rects.Size(); i++) {
		for (int y = rects[i].top; y < rects[i].bottom; y++) {
			for (int x = rects[i].left; x < rects[i].right; x++) {
				pixels.emplace(x, y);
			}
		}
	}
	return pixels;
}

// Writes the object by class name and reads it back through the factory.
template <class T> ZObj::CPtr<T> RoundTrip(const ZObj::IObject* object)
{
	const std::vector<ZObj::uint8> bytes =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { archive.WriteObject(object); });
	ZObj::CPtr<T> result;
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& archive) { result = ZObj::CastTo<T>(archive.ReadObject()); });
	return result;
}

} // namespace ConvertersTest
