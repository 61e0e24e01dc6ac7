// The cleaning transformers of bitonal pages that preprocessing creates by name: the isolated-point filter
// ("Image.IsolatedPointsFilter") removes black pixels without a black neighbour (of the eight) inside a
// region; the garbage remover ("Image.GarbageRemovalTransformer") removes, inside a region, every black
// component (eight-connected) that lies wholly in the region and is at most `parameter` pixels wide and high,
// or with the parameter -1 every black pixel of the region. Neither moves a pixel: their converter is the
// identity. Work is limited to the region's bounding box and a one-pixel ring around it.

#include "PreprocessingService.h"

#include "../Converters/CoordinatesConverters.h"
#include "../src/MemoryRLEImage.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <vector>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

// The parameter that clears the whole region.
const int ClearWholeRegion = -1;

class CIsolatedPointsRemovalParams : public IIsolatedPointsRemovalParams {
public:
	void SetRegion(IRegion* value) override { region = value; }
	CPtr<IRegion> region;
};

class CGarbageRemovalParams : public IGarbageRemovalParams {
public:
	void SetRegion(IRegion* value) override { region = value; }
	void SetParameter(int value) override { parameter = value; }
	void SetFlag(bool value) override { flag = value; }
	CPtr<IRegion> region;
	int parameter = 0;
	bool flag = false;
};

CSize sizeOf(const IImage& image)
{
	const CPtr<IImageInfo> info = image.GetImageInfo();
	return CSize(info->GetWidth(), info->GetHeight());
}

// Black and inside-region flags of the box (the region's bounding box grown by one pixel, within the page).
struct CCleaningArea {
	CRect Box;
	std::vector<unsigned char> Black;
	std::vector<unsigned char> Inside;
	std::vector<unsigned char> Removed;

	size_t At(int x, int y) const
	{
		return static_cast<size_t>(y - Box.top) * static_cast<size_t>(Box.Width()) + static_cast<size_t>(x - Box.left);
	}
	bool IsBlack(int x, int y) const { return Box.PtInRect(ZObj::CPoint(x, y)) && Black[At(x, y)] != 0; }
};

bool readArea(const IImage& image, const IRegion& region, CCleaningArea& area)
{
	const CSize size = sizeOf(image);
	CRect bounds = region.GetBoundingRect();
	bounds.IntersectRect(bounds, CRect(0, 0, size.cx, size.cy));
	if (bounds.IsEmpty()) {
		return false;
	}
	area.Box = CRect(std::max(0, bounds.left - 1), std::max(0, bounds.top - 1), std::min(size.cx, bounds.right + 1),
					 std::min(size.cy, bounds.bottom + 1));
	const size_t cells = static_cast<size_t>(area.Box.Width()) * static_cast<size_t>(area.Box.Height());
	area.Black.assign(cells, 0);
	area.Inside.assign(cells, 0);
	area.Removed.assign(cells, 0);
	ZObj::CArray<CRect> rects;
	region.GetRects(rects);
	for (CRect rect : rects) {
		rect.IntersectRect(rect, bounds);
		for (int y = rect.top; y < rect.bottom; y++) {
			for (int x = rect.left; x < rect.right; x++) {
				area.Inside[area.At(x, y)] = 1;
			}
		}
	}
	const CPtr<IRLEImageReader> reader = image.GetImageReader<IRLEImageReader>();
	for (int y = area.Box.top; y < area.Box.bottom; y++) {
		for (const CRleStroke* stroke = reader->GetLine(y); !IsRleTerminator(*stroke); stroke++) {
			for (int x = std::max<int>(stroke->Start, area.Box.left); x < std::min<int>(stroke->End, area.Box.right);
				 x++) {
				area.Black[area.At(x, y)] = 1;
			}
		}
		reader->ReleaseLine(y);
	}
	return true;
}

// A copy of the page without the removed pixels of the area.
CPtr<IImage> writeCleaned(const IImage& image, const CCleaningArea& area)
{
	const CSize size = sizeOf(image);
	CPtr<CCompactableMemoryRLEImage> result(new CCompactableMemoryRLEImage(image.GetImageInfo()));
	const CPtr<IRLEImageReader> reader = image.GetImageReader<IRLEImageReader>();
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	const int stride = static_cast<int>(PackedRowStride(size.cx, 1));
	std::vector<unsigned char> row(static_cast<size_t>(stride));
	const int capacity = (size.cx + 3) / 2;
	for (int y = 0; y < size.cy; y++) {
		const CRleStroke* source = reader->GetLine(y);
		RleLinesToPackedBits(source, row.data(), size.cx, 1, 1, 1);
		reader->ReleaseLine(y);
		if (y >= area.Box.top && y < area.Box.bottom) {
			for (int x = area.Box.left; x < area.Box.right; x++) {
				if (area.Removed[area.At(x, y)] != 0) {
					row[static_cast<size_t>(x / 8)] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
				}
			}
		}
		CRleStroke* line = writer->GetLineBuffer(y, capacity);
		writer->CommitLine(y, PackedBitsToRleLines(row.data(), size.cx, line, 1, 1, 1));
		writer->ReleaseLine(y);
	}
	return CPtr<IImage>(result.Ptr());
}

void removeIsolatedPoints(CCleaningArea& area)
{
	for (int y = area.Box.top; y < area.Box.bottom; y++) {
		for (int x = area.Box.left; x < area.Box.right; x++) {
			if (area.Inside[area.At(x, y)] == 0 || !area.IsBlack(x, y)) {
				continue;
			}
			bool alone = true;
			for (int dy = -1; dy <= 1 && alone; dy++) {
				for (int dx = -1; dx <= 1 && alone; dx++) {
					alone = (dx == 0 && dy == 0) || !area.IsBlack(x + dx, y + dy);
				}
			}
			area.Removed[area.At(x, y)] = alone ? 1 : 0;
		}
	}
}

void removeGarbage(CCleaningArea& area, int parameter)
{
	if (parameter == ClearWholeRegion) {
		for (size_t i = 0; i < area.Black.size(); i++) {
			area.Removed[i] = area.Black[i] != 0 && area.Inside[i] != 0 ? 1 : 0;
		}
		return;
	}
	if (parameter < 1) {
		return;
	}
	std::vector<unsigned char> seen(area.Black.size(), 0);
	std::vector<ZObj::CPoint> component;
	std::vector<ZObj::CPoint> stack;
	for (int y = area.Box.top; y < area.Box.bottom; y++) {
		for (int x = area.Box.left; x < area.Box.right; x++) {
			if (!area.IsBlack(x, y) || seen[area.At(x, y)] != 0) {
				continue;
			}
			// One component by an explicit stack: its box, and whether it stays inside the region.
			component.clear();
			stack.assign(1, ZObj::CPoint(x, y));
			seen[area.At(x, y)] = 1;
			CRect box(x, y, x + 1, y + 1);
			bool inside = true;
			while (!stack.empty()) {
				const ZObj::CPoint point = stack.back();
				stack.pop_back();
				component.push_back(point);
				inside = inside && area.Inside[area.At(point.x, point.y)] != 0;
				box.UnionRect(box, CRect(point.x, point.y, point.x + 1, point.y + 1));
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						const int nx = point.x + dx;
						const int ny = point.y + dy;
						if (area.IsBlack(nx, ny) && seen[area.At(nx, ny)] == 0) {
							seen[area.At(nx, ny)] = 1;
							stack.emplace_back(nx, ny);
						}
					}
				}
			}
			if (inside && box.Width() <= parameter && box.Height() <= parameter) {
				for (const ZObj::CPoint& point : component) {
					area.Removed[area.At(point.x, point.y)] = 1;
				}
			}
		}
	}
}

template <class TParams> class CCleaningTransformer : public IImageTransformer {
public:
	CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* object,
						   ICompoundCoordinatesConverter* converters) const override
	{
		ZOBJ_ASSERT(image != nullptr && image->GetColorType() == CT_BW);
		const TParams* params = dynamic_cast<const TParams*>(object);
		ZOBJ_ASSERT(params != nullptr);
		if (converters != nullptr) {
			converters->AppendConverter(new CIdenticalCoordinatesConverter(sizeOf(*image)));
		}
		CCleaningArea area;
		if (params->region.IsNull() || !readArea(*image, *params->region, area)) {
			return CPtr<IImage>(const_cast<IImage*>(image));
		}
		clean(*params, area);
		return writeCleaned(*image, area);
	}
	CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const CSize& sourceSize, const ZObj::IObject*) const override
	{
		return CPtr<ICoordinatesConverter>(new CIdenticalCoordinatesConverter(sourceSize));
	}
	bool GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const override
	{
		resultSize = sourceSize;
		return true;
	}

private:
	static void clean(const CIsolatedPointsRemovalParams&, CCleaningArea& area) { removeIsolatedPoints(area); }
	static void clean(const CGarbageRemovalParams& params, CCleaningArea& area)
	{
		removeGarbage(area, params.parameter);
	}
};

const ZObj::CClassRegistration<CIsolatedPointsRemovalParams>
	isolatedParamsRegistration("Image.IsolatedPointsRemovalParams");
const ZObj::CClassRegistration<CCleaningTransformer<CIsolatedPointsRemovalParams>>
	isolatedRegistration("Image.IsolatedPointsFilter");
const ZObj::CClassRegistration<CGarbageRemovalParams> garbageParamsRegistration("Image.GarbageRemovalParams");
const ZObj::CClassRegistration<CCleaningTransformer<CGarbageRemovalParams>>
	garbageRegistration("Image.GarbageRemovalTransformer");

} // namespace

} // namespace Image
