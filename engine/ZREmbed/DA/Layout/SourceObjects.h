#pragma once
// The typed object containers that the page's extraction fills and the document analysers read:
// separators, letters and words, their vertical counterparts, swallowed letters, specks, raw components and
// the pieces of light-on-dark text with the dark areas that hold them. A transposed copy of a holder lets
// vertical text be analysed as horizontal text.

#include <ZREmbed/DA/Core/HugeRLEImageCreator.h>
#include <ZREmbed/DA/Core/ImageObject.h>

namespace DAEmbed_PAVO4 {

// Exchanges x and y of the object's rectangle and of every descendant's; regions and counters stay.
void TransposeObjectTree(CImageObject* object);

class CImageSourceObjects {
public:
	explicit CImageSourceObjects(CHugeRLEPageImages* pageImages);
	// Deletes the objects of every container, the last container first.
	virtual ~CImageSourceObjects();
	CImageSourceObjects(const CImageSourceObjects&) = delete;
	CImageSourceObjects& operator=(const CImageSourceObjects&) = delete;

	static void* operator new(std::size_t size);
	static void operator delete(void* block) noexcept;

	// Appends clones of every container's objects to the target's containers, the horizontal and vertical
	// ones crossed, transposes the target's page images and every object of the target. This holder is
	// left unchanged.
	void CopyTransposedTo(CImageSourceObjects& target) const;

	// The number of containers and the container at an index, in field order.
	static const int ContainerCount = 10;
	CImageObject& Container(int index);
	const CImageObject& Container(int index) const;

	CImageObject Separators;
	CImageObject Letters;
	CImageObject VerticalLetters;
	CImageObject SeparatorLetters;
	CImageObject Specks;
	CImageObject RawComponents;
	CImageObject InvertedComponents;
	CImageObject InvertedLetters;
	CImageObject VerticalInvertedLetters;
	CImageObject InvertedAreas;
	// The page images of the run; not owned.
	CHugeRLEPageImages* PageImages;
};

} // namespace DAEmbed_PAVO4
