#pragma once
// Grey image utilities shared by the image filters (copies, the bright grey level of a rectangle, records
// over storage that another object owns) and the image pyramid: successively halved low-pass copies of a
// grey image, optionally dithered reproducibly.

#include <ZREmbed/Image/Toolset/Image.h>

#include <ZObj/FastArray.h>

namespace Image_PAVO4 {

// A self-contained copy of an 8-bit image (row padding included); read-only copies offer only readers.
ZObj::CPtr<IImage> CloneGrayImage(const ZObj::CPtr<IImage>& image, bool readOnly);
// The smallest level b >= 20 below which (from 20 on) more than 55 % of the rectangle's pixels of level 20
// or more lie; 0 when none. The rectangle is clipped to the image.
int GetBrightGrayLevel(const ZObj::CPtr<IImage>& image, int left, int top, int right, int bottom);
// A writable image over `record`, made a compact grey image of the size over `pixels` (not cleared).
ZObj::CPtr<IImage> CreateGrayImageOver(int width, int height, int resolution, CZeltImage& record, CByteArray& pixels);
// A read-only image that takes over `pixels` (left empty).
ZObj::CPtr<IImage> DetachGrayImage(const CZeltImage& record, CByteArray& pixels);
// A writable image over `record` holding a copy of the image in `pixels`.
ZObj::CPtr<IImage> CopyGrayImageInto(const ZObj::CPtr<IImage>& image, CZeltImage& record, CByteArray& pixels);

// The drand48 family's generator (48-bit linear congruential), private to its owner so that dithered
// results do not depend on, or disturb, other users of the process-wide one.
class CRand48 {
public:
	explicit CRand48(long seed) { Seed(seed); }
	void Seed(long seed) { state = (static_cast<unsigned long long>(static_cast<unsigned int>(seed)) << 16) | 0x330E; }
	long Next()
	{
		state = (0x5DEECE66DULL * state + 0xB) & 0xFFFFFFFFFFFFULL;
		return static_cast<long>(state >> 17);
	}

private:
	unsigned long long state;
};

class CLaplacianPyramid {
public:
	static const int MaxLevels = 50;

	CLaplacianPyramid(const ZObj::CPtr<IImage>& image, int levels, bool dither);
	CLaplacianPyramid(const CLaplacianPyramid&) = delete;
	CLaplacianPyramid& operator=(const CLaplacianPyramid&) = delete;

	// Level 1 .. levels, once: the pixels move into the returned read-only image.
	ZObj::CPtr<IImage> GetLevel(int level);
	int LevelCount() const { return levelCount; }

private:
	int width;
	int height;
	int levelCount;
	bool dither;
	CByteArray ditherTable;
	ZObj::CObjectArray<IImage> levelImages;
	CZeltImage levelRecords[MaxLevels];
	CByteArray levelPixels[MaxLevels];
	CZeltImage baseRecord;
	CByteArray basePixels;
	CRand48 random;

	void reduce(const IImage& source, CZeltImage& record, CByteArray& pixels);
	void filterLine(const unsigned char* p, int n, unsigned char* q);
};

} // namespace Image_PAVO4
