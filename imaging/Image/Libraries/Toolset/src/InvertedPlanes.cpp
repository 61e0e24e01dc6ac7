// Colour image <-> inverted gray planes, row by row.

#include "../InvertedPlanes.h"

#include <ZObj/Exceptions.h>

#include <vector>

namespace Image {

namespace {

const char* const PlanesSource = "Image/Libraries/Toolset/src/InvertedPlanes";

// Every plane must be gray and cover the colour image; sizes are compared as 64-bit pixel extents so that
// no product of a caller's sizes can wrap.
void checkPlanes(IImage* color, const std::vector<IImage*>& planes, int& width, int& height)
{
	if (color == nullptr || color->GetColorType() != CT_RGB) {
		ZObj::GenerateInternalError(0, L"colour image expected", L"", PlanesSource, __LINE__, 0);
	}
	const ZObj::CPtr<IImageInfo> info = color->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	for (IImage* plane : planes) {
		if (plane == nullptr || plane->GetColorType() != CT_Gray) {
			ZObj::GenerateInternalError(0, L"gray plane expected", L"", PlanesSource, __LINE__, 0);
		}
		const ZObj::CPtr<IImageInfo> planeInfo = plane->GetImageInfo();
		if (static_cast<ZObj::int64>(planeInfo->GetWidth()) < width ||
			static_cast<ZObj::int64>(planeInfo->GetHeight()) < height) {
			ZObj::GenerateInternalError(0, L"plane smaller than the colour image", L"", PlanesSource, __LINE__, 0);
		}
	}
}

void split(IImage* color, IImage* red, IImage* green, IImage* blue, IImage* gray)
{
	std::vector<IImage*> planes = {red, green, blue};
	if (gray != nullptr) {
		planes.push_back(gray);
	}
	int width = 0;
	int height = 0;
	checkPlanes(color, planes, width, height);
	ZObj::CPtr<IRGBImageReader> reader = color->GetImageReader<IRGBImageReader>();
	ZObj::CPtr<IGrayImageWriter> writers[4];
	for (std::size_t k = 0; k < planes.size(); k++) {
		writers[k] = planes[k]->GetImageWriter<IGrayImageWriter>();
	}
	for (int y = 0; y < height; y++) {
		const CRGBColor* in = reader->GetLine(y);
		CGrayColor* r = writers[0]->GetLine(y);
		CGrayColor* g = writers[1]->GetLine(y);
		CGrayColor* b = writers[2]->GetLine(y);
		CGrayColor* l = gray != nullptr ? writers[3]->GetLine(y) : nullptr;
		for (int x = 0; x < width; x++) {
			r[x] = static_cast<CGrayColor>(255 - in[x].Red);
			g[x] = static_cast<CGrayColor>(255 - in[x].Green);
			b[x] = static_cast<CGrayColor>(255 - in[x].Blue);
			if (l != nullptr) {
				const int luminance = (9798 * in[x].Red + 19235 * in[x].Green + 3735 * in[x].Blue + 16384) / 32768;
				l[x] = static_cast<CGrayColor>(255 - luminance);
			}
		}
		reader->ReleaseLine(y);
		for (std::size_t k = 0; k < planes.size(); k++) {
			writers[k]->ReleaseLine(y);
		}
	}
}

} // namespace

void SplitToInvertedPlanes(IImage* color, IImage* red, IImage* green, IImage* blue)
{
	split(color, red, green, blue, nullptr);
}

void SplitToInvertedPlanesWithGray(IImage* color, IImage* red, IImage* green, IImage* blue, IImage* gray)
{
	if (gray == nullptr) {
		ZObj::GenerateInternalError(0, L"gray plane expected", L"", PlanesSource, __LINE__, 0);
	}
	split(color, red, green, blue, gray);
}

void MergeInvertedPlanes(IImage* color, IImage* red, IImage* green, IImage* blue)
{
	int width = 0;
	int height = 0;
	checkPlanes(color, {red, green, blue}, width, height);
	ZObj::CPtr<IRGBImageWriter> writer = color->GetImageWriter<IRGBImageWriter>();
	ZObj::CPtr<IGrayImageReader> readers[3] = {red->GetImageReader<IGrayImageReader>(),
											   green->GetImageReader<IGrayImageReader>(),
											   blue->GetImageReader<IGrayImageReader>()};
	for (int y = 0; y < height; y++) {
		CRGBColor* out = writer->GetLine(y);
		const CGrayColor* r = readers[0]->GetLine(y);
		const CGrayColor* g = readers[1]->GetLine(y);
		const CGrayColor* b = readers[2]->GetLine(y);
		for (int x = 0; x < width; x++) {
			out[x].Blue = static_cast<unsigned char>(255 - b[x]);
			out[x].Green = static_cast<unsigned char>(255 - g[x]);
			out[x].Red = static_cast<unsigned char>(255 - r[x]);
		}
		writer->ReleaseLine(y);
		for (auto& reader : readers) {
			reader->ReleaseLine(y);
		}
	}
}

} // namespace Image
