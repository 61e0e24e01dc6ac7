#pragma once
// Small drawn pages for the layout tests: objects made from rectangles, with pixel counters of a plain
// printed text (a quarter of the box black, two horizontal runs per column of width).

#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/Core/DocumentObject.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <memory>
#include <vector>

namespace LayoutTest {

using DAEmbed_PAVO4::CImageObject;
using ZObj::CRect;

// Flags of a classified word of the word builder.
const uint32_t WordFlags = DAEmbed_PAVO4::IOF_Word | DAEmbed_PAVO4::IOF_LetterClass100;

inline CImageObject* Object(const CRect& rect, uint32_t flags)
{
	CImageObject* object = new CImageObject(rect, flags);
	object->PixelCount = rect.Width() * rect.Height() / 4;
	object->RunCount = 2 * rect.Width();
	object->TopEdgePixelCount = rect.Width() / 2;
	object->MaxRunLength = rect.Height() / 4;
	return object;
}

inline CImageObject* Add(CImageObject* container, const CRect& rect, uint32_t flags)
{
	CImageObject* object = Object(rect, flags);
	container->AddChildLast(object);
	return object;
}

inline std::vector<CRect> ChildRects(const CImageObject& container)
{
	std::vector<CRect> rects;
	for (const CImageObject* child = container.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		rects.push_back(child->Rect());
	}
	return rects;
}

inline int ChildCount(const CImageObject& container)
{
	return container.CountChildren(DAEmbed_PAVO4::AllKinds);
}

} // namespace LayoutTest
