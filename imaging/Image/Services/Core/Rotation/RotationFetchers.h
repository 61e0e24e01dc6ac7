#pragma once
// The fetchers of rotated gray and colour images: quarter turns and the half turn copy pixels, the free
// rotation interpolates bilinearly in 1/32768 pixel. Each fills the whole strip that holds the line asked
// for.

#include <Image/Services/Transforms/src/TransformTools.h>

#include <ZObj/Rational.h>

namespace Image {

// Pixel kinds: gray (one byte) and colour (three bytes moved and interpolated together).
struct CGrayRotationTraits {
	typedef CGrayColor TPixel;
	typedef IGrayImageFetcher TFetcher;
	typedef IGrayImageReader TReader;
	typedef IGrayImageWriter TWriter;
	static const int Channels = 1;
};

struct CRGBRotationTraits {
	typedef CRGBColor TPixel;
	typedef IRGBImageFetcher TFetcher;
	typedef IRGBImageReader TReader;
	typedef IRGBImageWriter TWriter;
	static const int Channels = 3;
};

// A quarter turn: clockwise, source (x, y) of W x H goes to (H - 1 - y, x) of H x W; counter-clockwise to
// (y, W - 1 - x).
template <class TTraits> class CRotate90Degrees : public TTraits::TFetcher, public CStripFetcherBase {
public:
	CRotate90Degrees(const IImage* image, bool clockwise);
	void Fetch(int y, typename TTraits::TWriter* writer) override;

private:
	bool clockwise;
};

// The half turn: (x, y) goes to (W - 1 - x, H - 1 - y).
template <class TTraits> class CRotate180Degrees : public TTraits::TFetcher, public CStripFetcherBase {
public:
	explicit CRotate180Degrees(const IImage* image);
	void Fetch(int y, typename TTraits::TWriter* writer) override;
};

// Any angle about the image centre into the bounding size of the rotated image; target pixels that no
// source pixel covers take the fill.
template <class TTraits> class CRotateImpl : public TTraits::TFetcher, public CStripFetcherBase {
public:
	typedef typename TTraits::TPixel TPixel;

	CRotateImpl(const IImage* image, const ZObj::rational& angle, bool preserveBackgroundPixels, bool sharpImageBorder,
				const TPixel& fill);
	void Fetch(int y, typename TTraits::TWriter* writer) override;

private:
	bool preserveBackgroundPixels;
	bool sharpImageBorder;
	int cosine;
	int sine;
	ZObj::int64 originX;
	ZObj::int64 originY;
	int targetWidth;
	int targetHeight;
	TPixel fill;

	void fetchRow(int row, TPixel* out, const TPixel** rows, typename TTraits::TReader* reader) const;
};

// The half turn of a run-length image: runs in reverse order, (s, e) becoming (width - e, width - s).
class CRotate180DegreesRLE : public IRLEImageFetcher, public CStripFetcherBase {
public:
	explicit CRotate180DegreesRLE(const IImage* image);
	void Fetch(int y, IRLEImageWriter* writer) override;
};

} // namespace Image
