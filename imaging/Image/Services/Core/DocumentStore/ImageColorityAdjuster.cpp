#include "ImageColorityAdjuster.h"

#include <Image/ImageServices.h>
#include <Image/Libraries/ImageIO/ConvertImageFormat.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

namespace Image {

using ZObj::CPtr;

namespace {

// Writes the black runs of one mask line as its pixels are seen from left to right; without a writer it
// writes nothing.
class CMaskLineWriter {
public:
	CMaskLineWriter(IRLEImageWriter* writer, int y)
		: writer(writer), y(y), out(writer != nullptr ? writer->GetLineBuffer(y) : nullptr)
	{}
	~CMaskLineWriter() { Close(); }

	void Black(int x)
	{
		if (runStart < 0) {
			runStart = x;
		}
	}
	void White(int x)
	{
		if (runStart >= 0) {
			*out++ = MakeRleStroke(runStart, x);
			runStart = -1;
		}
	}
	// Ends an open run at `end`, closes and gives back the line; later calls do nothing.
	void Close(int end = -1)
	{
		if (writer == nullptr) {
			return;
		}
		if (end >= 0) {
			White(end);
		}
		*out++ = RleTerminator();
		writer->CommitLine(y, out);
		writer->ReleaseLine(y);
		writer = nullptr;
	}

private:
	IRLEImageWriter* writer;
	int y;
	CRleStroke* out;
	int runStart = -1;
};

bool isExtreme(int value)
{
	return value == 0 || value == 255;
}

bool isGrayPixel(const CRGBColor& pixel)
{
	return pixel.Blue == pixel.Green && pixel.Green == pixel.Red;
}

} // namespace

CImageColorityAdjuster::CImageColorityAdjuster(const IImage* source) : width(0), height(0)
{
	if (source == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"colority of no image", 0);
	}
	image = const_cast<IImage*>(source);
	const CPtr<IImageInfo> info = source->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
}

TColorType CImageColorityAdjuster::findColority(CPtr<IImage>& mask) const
{
	const TColorType type = image->GetColorType();
	if (type == CT_BW) {
		return CT_BW;
	}
	if (type != CT_Gray && type != CT_RGB) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"colority of an unknown colour type", type);
	}
	const CPtr<IImageInfo> info = image->GetImageInfo();
	mask = ZObj::CreateObject<IImageServices>(ImageServicesName)->CreateMemoryRLEImage(info);
	const CPtr<IRLEImageWriter> writer = mask->GetImageWriter<IRLEImageWriter>();

	if (type == CT_Gray) {
		// Gray values count darkness: 255 is black.
		const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
		for (int y = 0; y < height; y++) {
			const CGrayColor* row = reader->GetLine(y);
			CMaskLineWriter line(writer, y);
			for (int x = 0; x < width; x++) {
				if (!isExtreme(row[x])) {
					line.Close();
					reader->ReleaseLine(y);
					return CT_Gray;
				}
				if (row[x] == 255) {
					line.Black(x);
				} else {
					line.White(x);
				}
			}
			line.Close(width);
			reader->ReleaseLine(y);
		}
		return CT_BW;
	}

	// Colour values count brightness: 0 is black. The mask is written while every pixel seen is black or
	// white; the scan goes on after the first other gray to look for pixels that are not gray at all.
	const CPtr<IRGBImageReader> reader = image->GetImageReader<IRGBImageReader>();
	bool bitonal = true;
	for (int y = 0; y < height; y++) {
		const CRGBColor* row = reader->GetLine(y);
		CMaskLineWriter line(bitonal ? writer.Ptr() : nullptr, y);
		for (int x = 0; x < width; x++) {
			const CRGBColor& pixel = row[x];
			if (!isGrayPixel(pixel)) {
				line.Close();
				reader->ReleaseLine(y);
				return CT_RGB;
			}
			if (!bitonal) {
				continue;
			}
			if (pixel.Red == 0) {
				line.Black(x);
			} else if (pixel.Red == 255) {
				line.White(x);
			} else {
				line.Close();
				bitonal = false;
			}
		}
		line.Close(width);
		reader->ReleaseLine(y);
	}
	return bitonal ? CT_BW : CT_Gray;
}

CPtr<IImage> CImageColorityAdjuster::GetResult()
{
	if (!result.IsNull()) {
		return result;
	}
	CPtr<IImage> mask;
	const TColorType colority = findColority(mask);
	const TColorType type = image->GetColorType();
	if (colority == CT_BW && type != CT_BW) {
		result = mask;
	} else if (type == CT_RGB && colority == CT_Gray) {
		CPtr<CConvertTrivialRGBToGrayImpl> fetcher(new CConvertTrivialRGBToGrayImpl(image));
		result = ZObj::CreateObject<IImageServices>(ImageServicesName)
					 ->CreateCachedGrayImage(image->GetImageInfo(), fetcher);
	} else {
		result = image;
	}
	if (result.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no adjusted image", 0);
	}
	return result;
}

TColorType CImageColorityAdjuster::GetRegionColority(const IRegion* region) const
{
	CPtr<IRegion> whole;
	if (region == nullptr) {
		whole = ZObj::CreateObject<IRegion>("Image.Region");
		whole->SetRect(ZObj::CRect(0, 0, width, height));
		region = whole;
	}
	const ZObj::CRect box = region->GetBoundingRect();
	if (box.left >= box.right || box.top >= box.bottom || box.left < 0 || box.top < 0 || box.right > width ||
		box.bottom > height) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"colority region outside the image", 0);
	}
	const TColorType type = image->GetColorType();
	if (type == CT_BW) {
		return CT_BW;
	}
	if (type != CT_Gray && type != CT_RGB) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"colority of an unknown colour type", type);
	}
	IRegion* runs = const_cast<IRegion*>(region);
	bool bitonal = true;
	if (type == CT_Gray) {
		const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
		for (int y = box.top; y < box.bottom && bitonal; y++) {
			const CGrayColor* row = reader->GetLine(y);
			for (const CRleStroke* run = runs->GetRLELine(y); !IsRleTerminator(*run) && bitonal; run++) {
				for (int x = run->Start; x < run->End; x++) {
					if (!isExtreme(row[x])) {
						bitonal = false;
						break;
					}
				}
			}
			reader->ReleaseLine(y);
		}
		return bitonal ? CT_BW : CT_Gray;
	}
	const CPtr<IRGBImageReader> reader = image->GetImageReader<IRGBImageReader>();
	for (int y = box.top; y < box.bottom; y++) {
		const CRGBColor* row = reader->GetLine(y);
		for (const CRleStroke* run = runs->GetRLELine(y); !IsRleTerminator(*run); run++) {
			for (int x = run->Start; x < run->End; x++) {
				if (!isGrayPixel(row[x])) {
					reader->ReleaseLine(y);
					return CT_RGB;
				}
				bitonal = bitonal && isExtreme(row[x].Red);
			}
		}
		reader->ReleaseLine(y);
	}
	return bitonal ? CT_BW : CT_Gray;
}

} // namespace Image
