#pragma once
// Colour-type conversions: fetchers that present an image of one colour type as an image of another,
// strip by strip. A strip-cached image of the target type owns the converter and asks it for its rows;
// each Fetch writes the whole strip that holds the requested row (at most 260000 output bytes, at least one
// row). The converter holds no converted row and gives the same rows each time while its source does not
// change.
//
// Grey counts darkness and colour brightness, so conversions between them take the complement. Luminance
// of a pixel: (9798 R + 19235 G + 3735 B + 16384) >> 15.

#include <Image/Image.h>
#include <Image/ImageInfoEditor.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

namespace Image {

// The image information editor, created by name ("Image.ImageInfoEditor"); an internal error when no such
// object comes back.
ZObj::CPtr<IImageInfoEditor> CreateImageInfoEditor();

// The source, its size, the strip height and the image information of the converted image (a copy of the
// source's with the same size and resolutions, sharing its metadata and property set).
class CConvertFormatImplBase {
public:
	// The rows of one strip: its first and the row after its last.
	struct CStripRows {
		int First;
		int Last;
	};

	const ZObj::CPtr<IImageInfo>& GetResultInfo() const { return resultInfo; }
	int GetLinesPerStrip() const { return linesPerStrip; }

protected:
	CConvertFormatImplBase(IImage* source, TColorType sourceType);
	~CConvertFormatImplBase();

	ZObj::CPtr<IImage> source;
	int width;
	int height;
	int linesPerStrip;
	ZObj::CPtr<IImageInfo> resultInfo;

	// The strip that holds `row`.
	CStripRows stripOf(int row) const;
	// Rows of `bytesPerRow` bytes per strip of 260000 bytes, at least one.
	void setStripRows(ZObj::int64 bytesPerRow);
};

class CConvertRGBToGrayImpl : public CConvertFormatImplBase, public IGrayImageFetcher {
public:
	explicit CConvertRGBToGrayImpl(IImage* source);
	void Fetch(int row, IGrayImageWriter* writer) override;
};

// A pixel is black when its darkness (255 - luminance) reaches the threshold.
class CConvertRGBToRLEImpl : public CConvertFormatImplBase, public IRLEImageFetcher {
public:
	explicit CConvertRGBToRLEImpl(IImage* source);
	void Fetch(int row, IRLEImageWriter* writer) override;
	void SetThreshold(uint8_t value) { threshold = value; }
	uint8_t GetThreshold() const { return threshold; }

private:
	uint8_t threshold;
};

// For colour images whose three components are equal: grey is 255 - red.
class CConvertTrivialRGBToGrayImpl : public CConvertFormatImplBase, public IGrayImageFetcher {
public:
	explicit CConvertTrivialRGBToGrayImpl(IImage* source);
	void Fetch(int row, IGrayImageWriter* writer) override;
};

// For colour images of black and white pixels only: black where red is 0.
class CConvertTrivialRGBToRLEImpl : public CConvertFormatImplBase, public IRLEImageFetcher {
public:
	explicit CConvertTrivialRGBToRLEImpl(IImage* source);
	void Fetch(int row, IRLEImageWriter* writer) override;
};

class CConvertGrayToRGBImpl : public CConvertFormatImplBase, public IRGBImageFetcher {
public:
	explicit CConvertGrayToRGBImpl(IImage* source);
	void Fetch(int row, IRGBImageWriter* writer) override;
};

// A pixel is black when grey reaches the threshold.
class CConvertGrayToRLEImpl : public CConvertFormatImplBase, public IRLEImageFetcher {
public:
	explicit CConvertGrayToRLEImpl(IImage* source);
	void Fetch(int row, IRLEImageWriter* writer) override;
	void SetThreshold(uint8_t value) { threshold = value; }
	uint8_t GetThreshold() const { return threshold; }

private:
	uint8_t threshold;
};

class CConvertRLEToRGBImpl : public CConvertFormatImplBase, public IRGBImageFetcher {
public:
	explicit CConvertRLEToRGBImpl(IImage* source);
	void Fetch(int row, IRGBImageWriter* writer) override;
};

class CConvertRLEToGrayImpl : public CConvertFormatImplBase, public IGrayImageFetcher {
public:
	explicit CConvertRLEToGrayImpl(IImage* source);
	void Fetch(int row, IGrayImageWriter* writer) override;
};

} // namespace Image
