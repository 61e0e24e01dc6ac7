#include "PaintingTransformer.h"

#include "StrokesExpansion.h"
#include "SweepLine.h"

#include <ZObj/Archive.h>
#include <ZObj/Message.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

// The region cut to the image: rows and runs outside it are never asked for.
CPtr<IRegion> clippedRegion(const IRegion* region, int width, int height)
{
	CPtr<IRegion> clipped = region->Clone();
	clipped->IntersectRect(CRect(0, 0, width, height));
	return clipped;
}

template <class TPixel> TPixel pixelOf(const CColor& color);
template <> CGrayColor pixelOf<CGrayColor>(const CColor& color)
{
	return color.Gray;
}
template <> CRGBColor pixelOf<CRGBColor>(const CColor& color)
{
	return CRGBColor{color.Blue, color.Green, color.Red};
}

template <class TPixel> void paintRuns(const CRleStroke* runs, TPixel value, TPixel* line)
{
	for (; !IsRleTerminator(*runs); runs++) {
		std::fill(line + runs->Start, line + runs->End, value);
	}
}

// The region's colour over one run-length line: white cuts the runs out, black adds them.
CRleStroke* paintRleLine(const CRleStroke* line, const CRleStroke* runs, TBWColor color, int width,
						 std::vector<CRleStroke>& complement, CRleStroke* out)
{
	if (color != 0) {
		complement.resize(static_cast<std::size_t>(RleLineCapacity(width)));
		ComplementRleLines(runs, complement.data(), width, 1);
		return IntersectRleLines(line, complement.data(), out);
	}
	return UniteRleLines(line, runs, out);
}

template <class TFetcher, class TReader, class TWriter, class TPixel>
class CPixelFetcherBase : public TFetcher, public CStripFetcherBase {
protected:
	explicit CPixelFetcherBase(const IImage* image) : CStripFetcherBase(image, __FILE__, __LINE__)
	{
		linesPerStrip = LinesPerStrip(static_cast<ZObj::int64>(sizeof(TPixel)) * width);
		reader = source->template GetImageReader<TReader>();
	}
	CPtr<TReader> reader;
};

// One region: its own rows say where to paint, no bookkeeping.
template <class TFetcher, class TReader, class TWriter, class TPixel>
class CRegionPainter : public CPixelFetcherBase<TFetcher, TReader, TWriter, TPixel> {
public:
	CRegionPainter(const IImage* image, IPaintRegion* paint)
		: CPixelFetcherBase<TFetcher, TReader, TWriter, TPixel>(image),
		  region(clippedRegion(paint->GetRegion(), this->width, this->height)), color(paint->GetColor())
	{}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		this->stripOf(y, this->height, first, last, __FILE__, __LINE__);
		const TPixel value = pixelOf<TPixel>(color);
		for (int line = first; line < last; line++) {
			const TPixel* in = this->reader->GetLine(line);
			TPixel* out = writer->GetLine(line);
			std::copy(in, in + this->width, out);
			paintRuns(region->GetRLELine(line), value, out);
			this->reader->ReleaseLine(line);
			writer->ReleaseLine(line);
		}
	}

private:
	CPtr<IRegion> region;
	CColor color;
};

class CRegionPainterRLE : public IRLEImageFetcher, public CStripFetcherBase {
public:
	CRegionPainterRLE(const IImage* image, IPaintRegion* paint)
		: CStripFetcherBase(image, __FILE__, __LINE__), region(clippedRegion(paint->GetRegion(), width, height)),
		  color(paint->GetColor().BW)
	{
		linesPerStrip = LinesPerStrip(LineBytes(CT_BW, width));
		reader = source->GetImageReader<IRLEImageReader>();
	}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		for (int line = first; line < last; line++) {
			CRleStroke* out = writer->GetLineBuffer(line, RleLineCapacity(width));
			CRleStroke* end =
				paintRleLine(reader->GetLine(line), region->GetRLELine(line), color, width, complement, out);
			writer->CommitLine(line, end);
			writer->ReleaseLine(line);
			reader->ReleaseLine(line);
		}
	}

private:
	CPtr<IRegion> region;
	TBWColor color;
	CPtr<IRLEImageReader> reader;
	std::vector<CRleStroke> complement;
};

// A region of the list (cut to the image), its colour and its place in the list.
struct CPaintEntry {
	IRegion* Region;
	CColor Color;
	int Index;
	int Top;
	int Bottom;
};

// The rows of a region are those of its bounding box.
struct CPaintEntryRows {
	int Top(const CPaintEntry& entry) const { return entry.Top; }
	int Bottom(const CPaintEntry& entry) const { return entry.Bottom; }
};

// Several regions: the sweep says which cover each line; uncovered lines are copies.
class CPaintEntries {
protected:
	CPaintEntries(IPaintRegions* list, int width, int height)
		: regions(list), sweep(entriesOf(list, width, height, clipped), active)
	{}

	// Entries in list order, after lines where some were added.
	bool moveTo(int line)
	{
		if ((sweep.MoveToLine(line) & CSweepLine<CPaintEntry, CPaintEntryRows>::Added) != 0) {
			std::sort(active.begin(), active.end(),
					  [](const CPaintEntry& a, const CPaintEntry& b) { return a.Index < b.Index; });
		}
		return !active.empty();
	}

	CPtr<IPaintRegions> regions;
	std::vector<CPtr<IRegion>> clipped;
	std::vector<CPaintEntry> active;
	CSweepLine<CPaintEntry, CPaintEntryRows> sweep;

private:
	static std::vector<CPaintEntry> entriesOf(IPaintRegions* list, int width, int height,
											  std::vector<CPtr<IRegion>>& clipped)
	{
		std::vector<CPaintEntry> entries;
		for (int i = 0; i < list->GetCount(); i++) {
			const IPaintRegion* paint = list->GetPaintRegion(i);
			clipped.push_back(clippedRegion(paint->GetRegion(), width, height));
			const CRect box = clipped.back()->GetBoundingRect();
			entries.push_back(CPaintEntry{clipped.back(), paint->GetColor(), i, box.top, box.bottom});
		}
		return entries;
	}
};

template <class TFetcher, class TReader, class TWriter, class TPixel>
class CPaintImageFetcher : public CPixelFetcherBase<TFetcher, TReader, TWriter, TPixel>, CPaintEntries {
public:
	CPaintImageFetcher(const IImage* image, IPaintRegions* list)
		: CPixelFetcherBase<TFetcher, TReader, TWriter, TPixel>(image), CPaintEntries(list, this->width, this->height)
	{}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		this->stripOf(y, this->height, first, last, __FILE__, __LINE__);
		for (int line = first; line < last; line++) {
			const TPixel* in = this->reader->GetLine(line);
			TPixel* out = writer->GetLine(line);
			std::copy(in, in + this->width, out);
			if (moveTo(line)) {
				for (const CPaintEntry& entry : active) {
					paintRuns(entry.Region->GetRLELine(line), pixelOf<TPixel>(entry.Color), out);
				}
			}
			this->reader->ReleaseLine(line);
			writer->ReleaseLine(line);
		}
	}
};

class CPaintImageFetcherRLE : public IRLEImageFetcher, public CStripFetcherBase, CPaintEntries {
public:
	CPaintImageFetcherRLE(const IImage* image, IPaintRegions* list)
		: CStripFetcherBase(image, __FILE__, __LINE__), CPaintEntries(list, width, height)
	{
		linesPerStrip = LinesPerStrip(LineBytes(CT_BW, width));
		reader = source->GetImageReader<IRLEImageReader>();
	}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		const std::size_t capacity = static_cast<std::size_t>(RleLineCapacity(width));
		current.resize(capacity);
		painted.resize(capacity);
		for (int line = first; line < last; line++) {
			const CRleStroke* in = reader->GetLine(line);
			CRleStroke* out = writer->GetLineBuffer(line, static_cast<int>(capacity));
			CRleStroke* end = CopyRleLine(in, out);
			if (moveTo(line)) {
				CopyRleLine(in, current.data());
				for (const CPaintEntry& entry : active) {
					paintRleLine(current.data(), entry.Region->GetRLELine(line), entry.Color.BW, width, complement,
								 painted.data());
					std::swap(current, painted);
				}
				end = CopyRleLine(current.data(), out);
			}
			writer->CommitLine(line, end);
			writer->ReleaseLine(line);
			reader->ReleaseLine(line);
		}
	}

private:
	CPtr<IRLEImageReader> reader;
	std::vector<CRleStroke> complement;
	std::vector<CRleStroke> current;
	std::vector<CRleStroke> painted;
};

template <class TFetcher> CPtr<TFetcher> hold(TFetcher* fetcher)
{
	return CPtr<TFetcher>(fetcher);
}

bool allRegionsEmpty(int count, const std::function<IRegion*(int)>& regionAt)
{
	for (int i = 0; i < count; i++) {
		if (!regionAt(i)->IsEmpty()) {
			return false;
		}
	}
	return true;
}

} // namespace

void CPaintingParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		archive.WriteObject(regions.Ptr());
		return;
	}
	CPtr<ZObj::IObject> object = archive.ReadObject();
	IPaintRegions* list = dynamic_cast<IPaintRegions*>(object.Ptr());
	if (list == nullptr) {
		ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"The archive %1 holds no paint regions.",
							archive.GetName().Ptr());
	}
	regions = list;
}

CPtr<IImage> CPaintingTransformer::Transform(const IImage* image, const ZObj::IObject* params,
											 ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	AppendOwnConverter(*this, image, params, converters);
	const CPtr<IPaintRegions> list = CastParams<IPaintingParams>(params, __FILE__, __LINE__)->GetRegions();
	if (list.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no paint regions", 0);
	}
	const int count = list->GetCount();
	if (allRegionsEmpty(count, [&](int i) { return list->GetPaintRegion(i)->GetRegion(); })) {
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	IPaintRegion* single = count == 1 ? list->GetPaintRegion(0) : nullptr;
	switch (image->GetColorType()) {
	case CT_Gray: {
		typedef CRegionPainter<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor> TOne;
		typedef CPaintImageFetcher<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor> TMany;
		if (single != nullptr) {
			const CPtr<TOne> fetcher = hold(new TOne(image, single));
			return CachedGrayImage(fetcher->GetTargetImageInfo(), fetcher);
		}
		const CPtr<TMany> fetcher = hold(new TMany(image, list));
		return CachedGrayImage(fetcher->GetTargetImageInfo(), fetcher);
	}
	case CT_RGB: {
		typedef CRegionPainter<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor> TOne;
		typedef CPaintImageFetcher<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor> TMany;
		if (single != nullptr) {
			const CPtr<TOne> fetcher = hold(new TOne(image, single));
			return CachedRGBImage(fetcher->GetTargetImageInfo(), fetcher);
		}
		const CPtr<TMany> fetcher = hold(new TMany(image, list));
		return CachedRGBImage(fetcher->GetTargetImageInfo(), fetcher);
	}
	case CT_BW: {
		if (single != nullptr) {
			const CPtr<CRegionPainterRLE> fetcher = hold(new CRegionPainterRLE(image, single));
			return CachedRLEImage(fetcher->GetTargetImageInfo(), fetcher);
		}
		const CPtr<CPaintImageFetcherRLE> fetcher = hold(new CPaintImageFetcherRLE(image, list));
		return CachedRLEImage(fetcher->GetTargetImageInfo(), fetcher);
	}
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
}

CPtr<ICoordinatesConverter> CPaintingTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																			 const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CPaintingTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

namespace {

// One rectangle of a replace region as the replacing fetcher keeps it.
template <class TPixel> struct CReplaceRect {
	CRect Rect;
	TPixel Color;
	int Expansion;
	int Index;
};

template <class TPixel> struct CReplaceRectRows {
	int Top(const CReplaceRect<TPixel>& item) const { return item.Rect.top; }
	int Bottom(const CReplaceRect<TPixel>& item) const { return item.Rect.bottom; }
};

// Inside the active rectangles, the pixels under the runs of the mask colour (grown by each rectangle's
// expansion along the line) take the rectangle's colour.
template <class TFetcher, class TReader, class TWriter, class TPixel>
class CReplacePixelsImageFetcher : public CPixelFetcherBase<TFetcher, TReader, TWriter, TPixel> {
public:
	CReplacePixelsImageFetcher(const IImage* image, const IImage* mask, IReplacePaintRegions* regions, bool maskBlack)
		: CPixelFetcherBase<TFetcher, TReader, TWriter, TPixel>(image), maskBlack(maskBlack),
		  sweep(collect(regions), active)
	{
		if (image->GetColorType() == CT_BW || mask == nullptr || mask->GetColorType() != CT_BW) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"bitonal source or no bitonal mask", 0);
		}
		const CPtr<IImageInfo> maskInfo = mask->GetImageInfo();
		if (maskInfo->GetWidth() != this->width || maskInfo->GetHeight() != this->height) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"mask of another size", 0);
		}
		maskReader = mask->GetImageReader<IRLEImageReader>();
		maskLine.resize(static_cast<std::size_t>(RleLineCapacity(this->width)));
	}
	void Fetch(int y, TWriter* writer) override
	{
		int first = 0;
		int last = 0;
		this->stripOf(y, this->height, first, last, __FILE__, __LINE__);
		for (int line = first; line < last; line++) {
			const unsigned change = sweep.MoveToLine(line);
			const TPixel* in = this->reader->GetLine(line);
			TPixel* out = writer->GetLine(line);
			std::copy(in, in + this->width, out);
			if (!active.empty()) {
				if ((change & CSweepLine<CReplaceRect<TPixel>, CReplaceRectRows<TPixel>>::Added) != 0) {
					std::sort(
						active.begin(), active.end(),
						[](const CReplaceRect<TPixel>& a, const CReplaceRect<TPixel>& b) { return a.Index < b.Index; });
				}
				const CRleStroke* runs = maskReader->GetLine(line);
				if (!maskBlack) {
					ComplementRleLines(runs, maskLine.data(), this->width, 1);
					runs = maskLine.data();
				}
				replaceLine(runs, out);
				maskReader->ReleaseLine(line);
			}
			this->reader->ReleaseLine(line);
			writer->ReleaseLine(line);
		}
	}

private:
	bool maskBlack;
	CPtr<IRLEImageReader> maskReader;
	std::vector<CRleStroke> maskLine;
	std::vector<CReplaceRect<TPixel>> active;
	CSweepLine<CReplaceRect<TPixel>, CReplaceRectRows<TPixel>> sweep;

	static std::vector<CReplaceRect<TPixel>> collect(IReplacePaintRegions* regions)
	{
		std::vector<CReplaceRect<TPixel>> rects;
		ZObj::CArray<CRect> pieces;
		for (int i = 0; i < regions->GetCount(); i++) {
			const IReplacePaintRegion* region = regions->GetReplacePaintRegion(i);
			const TPixel color = pixelOf<TPixel>(region->GetColor());
			region->GetRegion()->GetRects(pieces);
			for (int k = 0; k < pieces.Size(); k++) {
				rects.push_back(CReplaceRect<TPixel>{pieces[k], color, region->GetParameter(), i});
			}
		}
		return rects;
	}

	void replaceLine(const CRleStroke* runs, TPixel* out) const
	{
		for (const CReplaceRect<TPixel>& rect : active) {
			const int left = std::max(0, rect.Rect.left);
			const int right = std::min(this->width, rect.Rect.right);
			for (const CRleStroke* run = runs; !IsRleTerminator(*run); run++) {
				if (run->End < rect.Rect.left) {
					continue;
				}
				if (run->Start >= rect.Rect.right) {
					break;
				}
				// 64 bits: an expansion near the integer limits must not wrap round.
				const ZObj::int64 from = std::max<ZObj::int64>(left, ZObj::int64(run->Start) - rect.Expansion);
				const ZObj::int64 to = std::min<ZObj::int64>(right, ZObj::int64(run->End) + rect.Expansion);
				if (from < to) {
					std::fill(out + from, out + to, rect.Color);
				}
			}
		}
	}
};

// The mask grown up and down by each region's expansion inside the region: the strokes of the transposed
// mask grow along its lines.
CPtr<IImage> expandMask(const IImage* mask, IReplacePaintRegions* regions, bool maskBlack)
{
	const CPtr<IImage> transposed = TransposeBitonalImage(mask, nullptr);
	std::vector<CExpansionRecord> records;
	ZObj::CArray<CRect> pieces;
	for (int i = 0; i < regions->GetCount(); i++) {
		const IReplacePaintRegion* region = regions->GetReplacePaintRegion(i);
		region->GetRegion()->GetRects(pieces);
		for (int k = 0; k < pieces.Size(); k++) {
			const CRect& r = pieces[k];
			records.push_back(CExpansionRecord{r.top, r.left, r.bottom, r.right, region->GetParameter()});
		}
	}
	const CPtr<CExpandStrokesFetcher> fetcher(new CExpandStrokesFetcher(transposed, records, maskBlack));
	const CPtr<IImage> grown = CachedRLEImage(transposed->GetImageInfo(), fetcher);
	return TransposeBitonalImage(grown, nullptr);
}

} // namespace

void CBWPixelReplacementParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		if (maskColor != 0 && maskColor != 1) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"invalid mask colour", 0);
		}
		archive.WriteSmallValue(maskColor);
		archive.WriteObject(mask.Ptr());
		archive.WriteObject(regions.Ptr());
		return;
	}
	const int color = archive.ReadSmallValue();
	if (color != 0 && color != 1) {
		archive.ThrowBadArchive();
	}
	CPtr<ZObj::IObject> maskObject = archive.ReadObject();
	IImage* maskImage = dynamic_cast<IImage*>(maskObject.Ptr());
	CPtr<ZObj::IObject> regionsObject = archive.ReadObject();
	IReplacePaintRegions* list = dynamic_cast<IReplacePaintRegions*>(regionsObject.Ptr());
	if (maskImage == nullptr || list == nullptr) {
		ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"The archive %1 holds no mask or no regions.",
							archive.GetName().Ptr());
	}
	maskColor = color;
	mask = maskImage;
	regions = list;
}

CPtr<IImage> CBWPixelReplacementTransformer::Transform(const IImage* image, const ZObj::IObject* params,
													   ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	AppendOwnConverter(*this, image, params, converters);
	const IBWPixelReplacementParams* replace = CastParams<IBWPixelReplacementParams>(params, __FILE__, __LINE__);
	const CPtr<IReplacePaintRegions> regions = replace->GetRegions();
	if (regions.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no replace regions", 0);
	}
	if (allRegionsEmpty(regions->GetCount(), [&](int i) { return regions->GetReplacePaintRegion(i)->GetRegion(); })) {
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	CPtr<IImage> mask = replace->GetMask();
	if (mask.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no mask", 0);
	}
	const bool maskBlack = replace->GetMaskColor() == 0;
	if (image->GetColorType() == CT_BW) {
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	for (int i = 0; i < regions->GetCount(); i++) {
		if (regions->GetReplacePaintRegion(i)->GetParameter() > 0) {
			mask = expandMask(mask, regions, maskBlack);
			break;
		}
	}
	if (image->GetColorType() == CT_RGB) {
		typedef CReplacePixelsImageFetcher<IRGBImageFetcher, IRGBImageReader, IRGBImageWriter, CRGBColor> TFetcher;
		const CPtr<TFetcher> fetcher = hold(new TFetcher(image, mask, regions, maskBlack));
		return CachedRGBImage(fetcher->GetTargetImageInfo(), fetcher);
	}
	typedef CReplacePixelsImageFetcher<IGrayImageFetcher, IGrayImageReader, IGrayImageWriter, CGrayColor> TFetcher;
	const CPtr<TFetcher> fetcher = hold(new TFetcher(image, mask, regions, maskBlack));
	return CachedGrayImage(fetcher->GetTargetImageInfo(), fetcher);
}

CPtr<ICoordinatesConverter> CBWPixelReplacementTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																					   const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CBWPixelReplacementTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*,
												   CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

namespace {

const ZObj::CSerializableClassRegistration<CPaintingParams> paintingParamsRegistration("Image.PaintingParams");
const ZObj::CClassRegistration<CPaintingTransformer> paintingRegistration("Image.PaintingTransformer");
const ZObj::CSerializableClassRegistration<CBWPixelReplacementParams>
	replacementParamsRegistration("Image.BWPixelReplacementParams");
const ZObj::CClassRegistration<CBWPixelReplacementTransformer>
	replacementRegistration("Image.BWPixelReplacementTransformer");

} // namespace

} // namespace Image
