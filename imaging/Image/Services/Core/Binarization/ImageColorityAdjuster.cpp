#include "ImageColorityAdjuster.h"

#include <Image/ImageServices.h>
#include <Image/Libraries/ImageIO/ConvertImageFormat.h>
#include <Image/Services/Transforms/src/TransformTools.h>

#include <ZObj/Exceptions.h>

#include <vector>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;

namespace {

const char* const Source = "Image/Services/Core/src/ImageColorityAdjuster";
const int PixelBytes = 3;
// The colour byte the mask is taken from: red, the third of blue, green, red.
const int MaskByte = 2;

void fail(const wchar_t* message, int line)
{
	ZObj::GenerateInternalError(0, message, L"", Source, line, 0);
}

bool isBlackOrWhite(unsigned char v)
{
	return v == 0 || v == 255;
}

// Writes the mask lines: runs open where a pixel is black and close where it is white.
class CMaskWriter {
public:
	CMaskWriter(IRLEImageWriter* writer, int width) : writer(writer), width(width) {}
	void Open(int row)
	{
		y = row;
		out = writer->GetLineBuffer(y, RleLineCapacity(width));
		open = -1;
	}
	bool IsOpen() const { return out != nullptr; }
	void Black(int x)
	{
		if (open < 0) {
			open = x;
		}
	}
	void White(int x)
	{
		if (open >= 0) {
			*out++ = MakeRleStroke(open, x);
			open = -1;
		}
	}
	// Ends the line; an open run ends at the width when the line was scanned to its end.
	void Close(bool complete)
	{
		if (complete) {
			White(width);
		}
		*out++ = RleTerminator();
		writer->CommitLine(y, out);
		writer->ReleaseLine(y);
		out = nullptr;
	}

private:
	IRLEImageWriter* writer;
	int width;
	int y = 0;
	CRleStroke* out = nullptr;
	int open = -1;
};

} // namespace

CImageColorityAdjuster::CImageColorityAdjuster(const IImage* source)
{
	if (source == nullptr) {
		fail(L"no image to adjust", __LINE__);
	}
	image = const_cast<IImage*>(source);
	const CPtr<IImageInfo> info = image->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
}

CPtr<IImage> CImageColorityAdjuster::GetResult()
{
	if (result != nullptr) {
		return result;
	}
	const int type = image->GetColorType();
	if (type != CT_BW && type != CT_Gray && type != CT_RGB) {
		fail(L"colour type the adjuster does not know", __LINE__);
	}
	if (type == CT_BW) {
		result = image;
		return result;
	}
	// Colority of the whole image, writing the black pixels into a mask while it may still be bitonal.
	const CPtr<IImage> mask = MemoryRLEImage(image->GetImageInfo());
	const CPtr<IRLEImageWriter> writer = mask->GetImageWriter<IRLEImageWriter>();
	CMaskWriter line(writer, width);
	int colority = CT_BW;
	if (type == CT_Gray) {
		const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
		for (int y = 0; y < height && colority == CT_BW; y++) {
			const unsigned char* row = reinterpret_cast<const unsigned char*>(reader->GetLine(y));
			line.Open(y);
			int x = 0;
			for (; x < width && isBlackOrWhite(row[x]); x++) {
				// Gray counts darkness: 255 is black.
				if (row[x] == 255) {
					line.Black(x);
				} else {
					line.White(x);
				}
			}
			colority = x < width ? CT_Gray : CT_BW;
			line.Close(colority == CT_BW);
			reader->ReleaseLine(y);
		}
	} else {
		// Colour counts brightness: 0 is black. The scan goes on after the first gray value to find colour.
		const CPtr<IRGBImageReader> reader = image->GetImageReader<IRGBImageReader>();
		bool writing = true;
		for (int y = 0; y < height && colority != CT_RGB; y++) {
			const unsigned char* row = reinterpret_cast<const unsigned char*>(reader->GetLine(y));
			if (writing) {
				line.Open(y);
			}
			for (int x = 0; x < width; x++) {
				const unsigned char* pixel = row + static_cast<std::size_t>(x) * PixelBytes;
				if (pixel[0] != pixel[1] || pixel[1] != pixel[2]) {
					colority = CT_RGB;
					break;
				}
				if (!writing) {
					continue;
				}
				const unsigned char v = pixel[MaskByte];
				if (!isBlackOrWhite(v)) {
					line.Close(false);
					writing = false;
					colority = CT_Gray;
				} else if (v == 0) {
					line.Black(x);
				} else {
					line.White(x);
				}
			}
			if (line.IsOpen()) {
				line.Close(colority == CT_BW);
			}
			reader->ReleaseLine(y);
		}
	}
	if (colority == CT_BW) {
		result = mask;
	} else if (type == CT_RGB && colority == CT_Gray) {
		const CPtr<CConvertTrivialRGBToGrayImpl> fetcher(new CConvertTrivialRGBToGrayImpl(image));
		result = CachedGrayImage(fetcher->GetResultInfo(), fetcher);
	} else {
		result = image;
	}
	if (result == nullptr) {
		fail(L"no adjusted image", __LINE__);
	}
	return result;
}

int CImageColorityAdjuster::GetRegionColority(const IRegion* region) const
{
	CPtr<IRegion> whole;
	if (region == nullptr) {
		whole = ZObj::CreateObject<IRegion>("Image.Region");
		whole->SetRect(CRect(0, 0, width, height));
		region = whole;
	}
	const CRect box = region->GetBoundingRect();
	if (box.left >= box.right || box.top >= box.bottom || box.left < 0 || box.top < 0 || box.right > width ||
		box.bottom > height) {
		fail(L"region outside the image", __LINE__);
	}
	const int type = image->GetColorType();
	if (type == CT_BW) {
		return CT_BW;
	}
	if (type != CT_Gray && type != CT_RGB) {
		fail(L"colour type the adjuster does not know", __LINE__);
	}
	// The region's rows are read from a copy: reading rows of a region may move its cursor.
	const CPtr<IRegion> rows = region->Clone();
	bool blackAndWhite = true;
	if (type == CT_Gray) {
		const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
		for (int y = box.top; y < box.bottom && blackAndWhite; y++) {
			const unsigned char* row = reinterpret_cast<const unsigned char*>(reader->GetLine(y));
			for (const CRleStroke* run = rows->GetRLELine(y); !IsRleTerminator(*run) && blackAndWhite; run++) {
				for (int x = run->Start; x < run->End; x++) {
					if (!isBlackOrWhite(row[x])) {
						blackAndWhite = false;
						break;
					}
				}
			}
			reader->ReleaseLine(y);
		}
		return blackAndWhite ? CT_BW : CT_Gray;
	}
	const CPtr<IRGBImageReader> reader = image->GetImageReader<IRGBImageReader>();
	for (int y = box.top; y < box.bottom; y++) {
		const unsigned char* row = reinterpret_cast<const unsigned char*>(reader->GetLine(y));
		for (const CRleStroke* run = rows->GetRLELine(y); !IsRleTerminator(*run); run++) {
			for (int x = run->Start; x < run->End; x++) {
				const unsigned char* pixel = row + static_cast<std::size_t>(x) * PixelBytes;
				if (pixel[0] != pixel[1] || pixel[1] != pixel[2]) {
					reader->ReleaseLine(y);
					return CT_RGB;
				}
				blackAndWhite = blackAndWhite && isBlackOrWhite(pixel[MaskByte]);
			}
		}
		reader->ReleaseLine(y);
	}
	return blackAndWhite ? CT_BW : CT_Gray;
}

} // namespace Image
