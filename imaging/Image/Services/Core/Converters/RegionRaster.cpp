#include "RegionRaster.h"

#include <Image/Services/Core/src/MemoryRLEImage.h>
#include <Image/Services/Core/src/RegionImpl.h>

namespace Image {

using ZObj::CPtr;

CPtr<IImage> RegionToRleImage(const IRegion* region, int width, int height, int resolution)
{
	CPtr<IRegion> inside = region->Clone();
	inside->IntersectRect(ZObj::CRect(0, 0, width, height));
	CPtr<IImage> image(new CMemoryRLEImage(width, height, resolution));
	CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < height; y++) {
		const CRleStroke* line = inside->GetRLELine(y);
		int count = 1;
		while (!IsRleTerminator(line[count - 1])) {
			count++;
		}
		CRleStroke* buffer = writer->GetLineBuffer(y, count);
		for (int i = 0; i < count; i++) {
			buffer[i] = line[i];
		}
		writer->CommitLine(y, buffer + count);
		writer->ReleaseLine(y);
	}
	return image;
}

CPtr<IRegion> RleImageToRegion(const IImage* image)
{
	const int height = image->GetImageInfo()->GetHeight();
	CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	ZObj::CArray<CRleStroke> lines;
	for (int y = 0; y < height; y++) {
		const CRleStroke* line = reader->GetLine(y);
		for (; !IsRleTerminator(*line); line++) {
			lines.Add(*line);
		}
		lines.Add(RleTerminator());
		reader->ReleaseLine(y);
	}
	return CPtr<IRegion>(new CRegionImpl(lines.GetPtr(), height, ZObj::CPoint(0, 0)));
}

} // namespace Image
