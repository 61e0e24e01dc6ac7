#include "SourceObjects.h"

#include <ZObj/Memory.h>

#include <utility>

namespace DAEmbed_PAVO4 {

void TransposeObjectTree(CImageObject* object)
{
	CRect& rect = object->Rect();
	std::swap(rect.left, rect.top);
	std::swap(rect.right, rect.bottom);
	for (CImageObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		TransposeObjectTree(child);
	}
}

CImageSourceObjects::CImageSourceObjects(CHugeRLEPageImages* pageImages) : PageImages(pageImages) {}

CImageSourceObjects::~CImageSourceObjects()
{
	for (int i = ContainerCount - 1; i >= 0; i--) {
		Container(i).DeleteAllChildren();
		Container(i).Region.Empty();
	}
}

void* CImageSourceObjects::operator new(std::size_t size)
{
	return ZObj::doAlloc(size);
}

void CImageSourceObjects::operator delete(void* block) noexcept
{
	ZObj::doFree(block);
}

CImageObject& CImageSourceObjects::Container(int index)
{
	CImageObject* containers[ContainerCount] = {
		&Separators,		 &Letters,		   &VerticalLetters,		 &SeparatorLetters, &Specks, &RawComponents,
		&InvertedComponents, &InvertedLetters, &VerticalInvertedLetters, &InvertedAreas};
	return *containers[index];
}

const CImageObject& CImageSourceObjects::Container(int index) const
{
	return const_cast<CImageSourceObjects*>(this)->Container(index);
}

void CImageSourceObjects::CopyTransposedTo(CImageSourceObjects& target) const
{
	for (int i = 0; i < ContainerCount; i++) {
		const CImageObject& source = Container(i);
		CImageObject* destination = &target.Container(i);
		// Horizontal and vertical letters (and their inverted counterparts) change places.
		if (&source == &Letters) {
			destination = &target.VerticalLetters;
		} else if (&source == &VerticalLetters) {
			destination = &target.Letters;
		} else if (&source == &InvertedLetters) {
			destination = &target.VerticalInvertedLetters;
		} else if (&source == &VerticalInvertedLetters) {
			destination = &target.InvertedLetters;
		}
		source.CopyChildrenTo(destination);
	}
	if (target.PageImages != nullptr) {
		target.PageImages->Transpose();
	}
	for (int i = 0; i < ContainerCount; i++) {
		TransposeObjectTree(&target.Container(i));
	}
}

} // namespace DAEmbed_PAVO4
