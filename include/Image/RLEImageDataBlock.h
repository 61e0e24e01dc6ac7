#pragma once
// A growable block of run-length lines in one byte buffer, with the byte offset of every line
// ("Image.RLEImageData"). The block works on bytes and tests no content.

#include "Image.h"

namespace Image {

class IMAGE_API IRLEImageData : public virtual ZObj::IObject {
public:
	// Addresses stay valid until the data next grows.
	virtual const ZObj::uint8* GetLine(int index) const = 0;
	virtual ZObj::uint8* GetLine(int index) = 0;
	// Capacity for at least lines x bytes per line; both at least 1.
	virtual void Reserve(int lines, int bytesPerLine) = 0;
	// Appends a line of count x size bytes at the end of the data and returns its first byte.
	virtual ZObj::uint8* AddLine(int count, int size) = 0;
	// The data ends at the pointer.
	virtual void SetEnd(const ZObj::uint8* end) = 0;
};

} // namespace Image
