// Bitonal images, regions and connected areas.

#include "../BWImageHelper.h"

#include <Image/ImageTransformer.h>
#include <Image/Services/Core/src/MemoryRLEImage.h>
#include <Image/TransformParams.h>

#include <cmath>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <unordered_map>

namespace Image {

namespace {

const char* const HelperSource = "Image/Libraries/Toolset/src/BWImageHelper";

void require(bool condition, const wchar_t* text, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, text, L"", HelperSource, line, 0);
	}
}

void requireBitonal(const IImage* image, int line)
{
	require(image != nullptr && image->GetColorType() == CT_BW, L"bitonal image expected", line);
}

CConnectedArea* survivor(CConnectedArea* area)
{
	while (area->MergedInto != nullptr) {
		area = area->MergedInto;
	}
	return area;
}

// The one-pass labelling: each row is attached to the areas of the row above that it touches.
class CConnectedAreasBuilder {
public:
	CConnectedAreasBuilder(CConnectedAreasRoot& root_, ZObj::CArray<TStrokeArea>& table_) : root(root_), table(table_)
	{
		start.Start = RleTerminatorStart;
		start.End = RleTerminatorEnd;
		start.Area = nullptr;
		previous = &start;
	}

	bool AnyUnited() const { return anyUnited; }

	void AddLine(const CRleStroke* row)
	{
		const int rowStart = position;
		const bool united = ProcessLine(row);
		if (united) {
			for (int i = rowStart; !table[i].IsTerminator(); i++) {
				table[i].Area = survivor(table[i].Area);
			}
			MergeAreas();
		}
		previous = &table[rowStart];
		y++;
	}

	void ResolveStrokeAreas()
	{
		std::vector<CConnectedArea*> chain;
		for (TStrokeArea& entry : table) {
			if (entry.IsTerminator() || entry.Area->MergedInto == nullptr) {
				continue;
			}
			chain.clear();
			CConnectedArea* area = entry.Area;
			while (area->MergedInto != nullptr) {
				chain.push_back(area);
				area = area->MergedInto;
			}
			entry.Area = area;
			for (CConnectedArea* link : chain) {
				link->MergedInto = area;
			}
		}
		dead.DeleteAllChildren();
	}

private:
	CConnectedAreasRoot& root;
	ZObj::CArray<TStrokeArea>& table;
	TStrokeArea start;
	const TStrokeArea* previous;
	std::size_t position = 0;
	int y = 0;
	bool anyUnited = false;
	CConnectedAreasRoot dead;

	bool ProcessLine(const CRleStroke* row)
	{
		bool united = false;
		const TStrokeArea* cursor = previous;
		for (; !IsRleTerminator(*row); row++) {
			const int s = row->Start;
			const int e = row->End;
			while (static_cast<ZObj::uint16>(cursor->End) < s) {
				cursor++;
			}
			CConnectedArea* area = nullptr;
			int overlap = 0;
			if (e < cursor->Start) {
				area = new CConnectedArea;
				root.AddChildLast(area);
			} else {
				CConnectedArea* kept = nullptr;
				for (const TStrokeArea* q = cursor; q->Start <= e; q++) {
					if (area == nullptr) {
						area = q->Area;
						overlap = std::min<int>(q->End, e) - std::max<int>(q->Start, s);
						continue;
					}
					overlap += std::min<int>(q->End, e) - q->Start;
					if (kept == nullptr) {
						kept = survivor(area);
					}
					CConnectedArea* other = survivor(q->Area);
					if (other != kept) {
						other->MergedInto = kept;
						united = true;
					}
				}
			}
			area->left = std::min(area->left, s);
			area->top = std::min(area->top, y);
			area->right = std::max(area->right, e);
			area->bottom = std::max(area->bottom, y + 1);
			area->StrokeCount++;
			area->PixelCount += e - s;
			area->VerticalContactCount += overlap;
			table[position++] = TStrokeArea{row->Start, row->End, area};
		}
		table[position++] = TStrokeArea{RleTerminatorStart, RleTerminatorEnd, nullptr};
		anyUnited = anyUnited || united;
		return united;
	}

	void MergeAreas()
	{
		for (const TStrokeArea* entry = previous; !entry->IsTerminator(); entry++) {
			CConnectedArea* x = entry->Area;
			if (x->MergedInto == nullptr || x->GetParent() == &dead) {
				continue;
			}
			CConnectedArea* kept = survivor(x->MergedInto);
			ZObj::CRect joined;
			joined.UnionRect(*kept, *x);
			static_cast<ZObj::CRect&>(*kept) = joined;
			kept->StrokeCount += x->StrokeCount;
			kept->PixelCount += x->PixelCount;
			kept->VerticalContactCount += x->VerticalContactCount;
			dead.AddChildLast(x);
		}
	}
};

} // namespace

int GetRleImageDataLength(IImage* image)
{
	requireBitonal(image, __LINE__);
	ZObj::CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	const int height = image->GetImageInfo()->GetHeight();
	int count = 0;
	for (int y = 0; y < height; y++) {
		const CRleStroke* row = reader->GetLine(y);
		while (!IsRleTerminator(*row)) {
			row++;
			count++;
		}
		count++;
		reader->ReleaseLine(y);
	}
	return count;
}

CRLEImageData::TPtr CreateRleImageData(IImage* image)
{
	requireBitonal(image, __LINE__);
	const int count = GetRleImageDataLength(image);
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	CRLEImageData::TPtr block = CRLEImageData::Create(info->GetWidth(), info->GetHeight(), count);
	ZObj::CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	CRleStroke* out = block->Lines();
	for (int y = 0; y < info->GetHeight(); y++) {
		out = CopyRleLines(reader->GetLine(y), out, 1);
		reader->ReleaseLine(y);
	}
	require(CRLEImageData::IsValid(block), L"built block not valid", __LINE__);
	return block;
}

ZObj::CPtr<IImage> CreateRleImage(const CRLEImageData* block, int resolution)
{
	require(block != nullptr, L"no block", __LINE__);
	ZObj::CPtr<IImage> image(new CMemoryRLEImage(block->Width(), block->Height(), resolution));
	ZObj::CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	const CRleStroke* source = block->Lines();
	for (int y = 0; y < block->Height(); y++) {
		const CRleStroke* next = source;
		while (!IsRleTerminator(*next)) {
			next++;
		}
		const int words = static_cast<int>(next - source) + 1;
		CRleStroke* buffer = writer->GetLineBuffer(y, words);
		writer->CommitLine(y, CopyRleLines(source, buffer, 1));
		writer->ReleaseLine(y);
		source = next + 1;
	}
	return image;
}

ZObj::CPtr<IImage> RegionToRleImage(IRegion* region, int width, int height, int resolution)
{
	require(region != nullptr, L"no region", __LINE__);
	const ZObj::CRect box = region->GetBoundingRect();
	if (!box.IsEmpty()) {
		require(box.bottom <= height && box.right <= width && box.left >= 0 && box.top >= 0,
				L"region outside the image", __LINE__);
	}
	ZObj::CPtr<IImage> image(new CMemoryRLEImage(width, height, resolution));
	ZObj::CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < height; y++) {
		CRleStroke* buffer = writer->GetLineBuffer(y);
		CRleStroke* end = buffer;
		if (box.IsEmpty() || y < box.top || y >= box.bottom) {
			*end++ = RleTerminator();
		} else {
			end = CopyRleLines(region->GetRLELine(y), buffer, 1);
		}
		writer->CommitLine(y, end);
		writer->ReleaseLine(y);
	}
	return image;
}

ZObj::CPtr<IRegion> RleImageToRegion(IImage* image)
{
	requireBitonal(image, __LINE__);
	const int height = image->GetImageInfo()->GetHeight();
	ZObj::CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	std::vector<CRleStroke> words;
	for (int y = 0; y < height; y++) {
		for (const CRleStroke* row = reader->GetLine(y); !IsRleTerminator(*row); row++) {
			words.push_back(*row);
		}
		words.push_back(RleTerminator());
		reader->ReleaseLine(y);
	}
	ZObj::CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	region->SetFromRLELines(words.data(), height, ZObj::CPoint(0, 0));
	return region;
}

ZObj::CPtr<IRegion> GetRegionOrRect(IRegion* region, const ZObj::CRect& rect)
{
	if (region != nullptr) {
		return ZObj::CPtr<IRegion>(region);
	}
	ZObj::CPtr<IRegion> result = ZObj::CreateObject<IRegion>("Image.Region");
	result->SetRect(rect);
	return result;
}

void BuildConnectedAreas(IImage* image, CConnectedAreasRoot& root, ZObj::CArray<TStrokeArea>& table)
{
	const int count = GetRleImageDataLength(image);
	table.DeleteAll();
	table.Add(TStrokeArea{RleTerminatorStart, RleTerminatorEnd, nullptr}, count);
	const int height = image->GetImageInfo()->GetHeight();
	ZObj::CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	CConnectedAreasBuilder builder(root, table);
	for (int y = 0; y < height; y++) {
		builder.AddLine(reader->GetLine(y));
		reader->ReleaseLine(y);
	}
	if (builder.AnyUnited()) {
		builder.ResolveStrokeAreas();
	}
}

void SplitToConnectedAreaRegions(IImage* image, ZObj::CArray<ZObj::CPtr<IRegion>>& regions)
{
	regions.DeleteAll();
	CConnectedAreasRoot root;
	ZObj::CArray<TStrokeArea> table;
	BuildConnectedAreas(image, root, table);
	struct CRecord {
		int Top = 0;
		int Bottom = 0;
		std::vector<CRleStroke> Words;
	};
	std::vector<CRecord> records;
	std::unordered_map<const CConnectedArea*, std::size_t> index;
	for (CConnectedArea* area = root.GetFirstChild(); area != nullptr; area = area->Next()) {
		require(index.emplace(area, records.size()).second, L"area entered twice", __LINE__);
		records.emplace_back();
	}
	std::vector<std::size_t> open;
	std::size_t walked = 0;
	int y = 0;
	for (const TStrokeArea& entry : table) {
		walked++;
		if (!entry.IsTerminator()) {
			const std::size_t k = index.at(entry.Area);
			CRecord& record = records[k];
			if (record.Words.empty()) {
				record.Top = y;
				open.push_back(k);
			}
			record.Bottom = y + 1;
			record.Words.push_back(MakeRleStroke(entry.Start, entry.End));
			continue;
		}
		// Close the row of every open area; areas without a stroke in this row are complete.
		std::vector<std::size_t> still;
		for (std::size_t k : open) {
			if (records[k].Bottom == y + 1) {
				records[k].Words.push_back(RleTerminator());
				still.push_back(k);
			}
		}
		open.swap(still);
		y++;
	}
	require(walked == static_cast<std::size_t>(table.Size()), L"stroke table walk", __LINE__);
	for (const CRecord& record : records) {
		ZObj::CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
		region->SetFromRLELines(record.Words.empty() ? nullptr : record.Words.data(), record.Bottom - record.Top,
								ZObj::CPoint(0, record.Top));
		regions.Add(region);
	}
}

ZObj::CPtr<IImage> CombineBWImages(IImage* a, IImage* b, TRleRowOperation operation)
{
	requireBitonal(a, __LINE__);
	requireBitonal(b, __LINE__);
	const ZObj::CPtr<IImageInfo> info = a->GetImageInfo();
	const int width = info->GetWidth();
	const int height = info->GetHeight();
	require(width == b->GetImageInfo()->GetWidth() && height == b->GetImageInfo()->GetHeight(), L"sizes differ",
			__LINE__);
	ZObj::CPtr<IImage> result(new CMemoryRLEImage(info));
	ZObj::CPtr<IRLEImageReader> readerA = a->GetImageReader<IRLEImageReader>();
	ZObj::CPtr<IRLEImageReader> readerB = b->GetImageReader<IRLEImageReader>();
	ZObj::CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < height; y++) {
		CRleStroke* buffer = writer->GetLineBuffer(y);
		CRleStroke* end = operation(readerA->GetLine(y), readerB->GetLine(y), buffer);
		readerA->ReleaseLine(y);
		readerB->ReleaseLine(y);
		writer->CommitLine(y, end);
		writer->ReleaseLine(y);
	}
	return result;
}

ZObj::CPtr<IImage> UniteBWImages(IImage* a, IImage* b)
{
	return CombineBWImages(a, b, &UniteRleLines);
}

ZObj::CPtr<IImage> IntersectBWImages(IImage* a, IImage* b)
{
	return CombineBWImages(a, b, &IntersectRleLines);
}

ZObj::CPtr<IImage> SubtractBWImages(IImage* a, IImage* b)
{
	requireBitonal(a, __LINE__);
	requireBitonal(b, __LINE__);
	const ZObj::CPtr<IImageInfo> info = a->GetImageInfo();
	const int width = info->GetWidth();
	const int height = info->GetHeight();
	require(width == b->GetImageInfo()->GetWidth() && height == b->GetImageInfo()->GetHeight(), L"sizes differ",
			__LINE__);
	// The complement of a row has at most one stroke more than the row: (width + 1) / 2 + 1 with the terminator.
	std::vector<CRleStroke> complement(static_cast<std::size_t>(std::max((width + 3) / 2, 8)));
	ZObj::CPtr<IImage> result(new CMemoryRLEImage(info));
	ZObj::CPtr<IRLEImageReader> readerA = a->GetImageReader<IRLEImageReader>();
	ZObj::CPtr<IRLEImageReader> readerB = b->GetImageReader<IRLEImageReader>();
	ZObj::CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < height; y++) {
		ComplementRleLines(readerB->GetLine(y), complement.data(), width, 1);
		readerB->ReleaseLine(y);
		CRleStroke* buffer = writer->GetLineBuffer(y);
		writer->CommitLine(y, IntersectRleLines(readerA->GetLine(y), complement.data(), buffer));
		readerA->ReleaseLine(y);
		writer->ReleaseLine(y);
	}
	return result;
}

ZObj::int64 CalculateBlackPixelsCount(IImage* image)
{
	requireBitonal(image, __LINE__);
	ZObj::CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	const int height = image->GetImageInfo()->GetHeight();
	ZObj::int64 count = 0;
	for (int y = 0; y < height; y++) {
		for (const CRleStroke* row = reader->GetLine(y); !IsRleTerminator(*row); row++) {
			count += row->End - row->Start;
		}
		reader->ReleaseLine(y);
	}
	return count;
}

ZObj::int64 CalculateBlackPixelsCountInRegion(IImage* image, IRegion* region)
{
	requireBitonal(image, __LINE__);
	require(region != nullptr, L"no region", __LINE__);
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	const int width = info->GetWidth();
	const int height = info->GetHeight();
	const ZObj::CRect box = region->GetBoundingRect();
	if (box.IsEmpty()) {
		return 0;
	}
	require(box.left >= 0 && box.top >= 0 && box.right <= width && box.bottom <= height, L"region outside the image",
			__LINE__);
	std::vector<CRleStroke> work(static_cast<std::size_t>(std::max((width + 3) / 2, 2)) + 1);
	ZObj::CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	ZObj::int64 count = 0;
	for (int y = box.top; y < box.bottom; y++) {
		IntersectRleLines(reader->GetLine(y), region->GetRLELine(y), work.data());
		reader->ReleaseLine(y);
		for (const CRleStroke* row = work.data(); !IsRleTerminator(*row); row++) {
			count += row->End - row->Start;
		}
	}
	return count;
}

bool IsMostlyWhite(IImage* image)
{
	requireBitonal(image, __LINE__);
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	const ZObj::int64 area = static_cast<ZObj::int64>(info->GetWidth()) * info->GetHeight();
	return CalculateBlackPixelsCount(image) <= (area + 1) / 2;
}

bool IsMostlyWhiteInRegion(IImage* image, IRegion* region)
{
	requireBitonal(image, __LINE__);
	return CalculateBlackPixelsCountInRegion(image, region) <= (static_cast<ZObj::int64>(region->GetArea()) + 1) / 2;
}

CRleStroke* MarkRowTransitions(const CRleStroke* row, CRleStroke* output, int width)
{
	CRleStroke* out = output;
	bool open = false;
	const auto mark = [&](int x) {
		const int from = std::max(x - 1, 0);
		const int to = std::min(x + 1, width);
		if (from >= to) {
			return;
		}
		if (open && out[-1].End >= from) {
			out[-1].End = static_cast<ZObj::int16>(std::max<int>(out[-1].End, to));
		} else {
			*out++ = MakeRleStroke(from, to);
			open = true;
		}
	};
	for (; !IsRleTerminator(*row); row++) {
		if (row->Start != 0) {
			mark(row->Start);
		}
		if (row->End != width) {
			mark(row->End);
		}
	}
	*out++ = RleTerminator();
	return out;
}

ZObj::CPtr<IImage> MarkHorizontalTransitions(IImage* image)
{
	requireBitonal(image, __LINE__);
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	ZObj::CPtr<IImage> result(new CMemoryRLEImage(info));
	ZObj::CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	ZObj::CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < info->GetHeight(); y++) {
		CRleStroke* buffer = writer->GetLineBuffer(y);
		writer->CommitLine(y, MarkRowTransitions(reader->GetLine(y), buffer, info->GetWidth()));
		reader->ReleaseLine(y);
		writer->ReleaseLine(y);
	}
	return result;
}

ZObj::CPtr<IImage> TransposeBitonalImage(IImage* image)
{
	return TransformImageByName("Image.BWImageTransposingTransformer", image, nullptr, nullptr);
}

ZObj::CPtr<IImage> ExpandRleStrokes(IImage* image, int amount, bool keepApart)
{
	ZObj::CPtr<IRLEStrokesExpansionParams> params =
		ZObj::CreateObject<IRLEStrokesExpansionParams>("Image.RLEStrokesExpansionParams");
	params->SetExpansion(amount);
	params->SetKeepStrokesApart(keepApart);
	return TransformImageByName("Image.RLEStrokesExpansionTransformer", image, params, nullptr);
}

CBWImageHelper::CBWImageHelper(IImage* image_) : image(image_), width(0), height(0)
{
	requireBitonal(image_, __LINE__);
	const ZObj::CPtr<IImageInfo> info = image_->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
}

ZObj::CPtr<IImage> CBWImageHelper::GetHorizontalTransitions()
{
	if (horizontalTransitions == nullptr) {
		horizontalTransitions = MarkHorizontalTransitions(image);
	}
	return horizontalTransitions;
}

ZObj::CPtr<IImage> CBWImageHelper::GetTransposedTransitions()
{
	if (transposedTransitions == nullptr) {
		transposedTransitions = MarkHorizontalTransitions(TransposeBitonalImage(image));
	}
	return transposedTransitions;
}

ZObj::CPtr<IImage> CBWImageHelper::CreateTransitionsImage(bool bestWindowsOnly)
{
	ZObj::CPtr<IImage> horizontal = GetHorizontalTransitions();
	ZObj::CPtr<IImage> transposed = GetTransposedTransitions();
	ZObj::CPtr<IImage> vertical;
	if (bestWindowsOnly) {
		horizontal = KeepBestWindows(horizontal);
		vertical = TransposeBitonalImage(KeepBestWindows(transposed));
	} else {
		vertical = TransposeBitonalImage(transposed);
	}
	vertical = ExpandRleStrokes(vertical, 1, false);
	return UniteBWImages(horizontal, vertical);
}

double CBWImageHelper::CalculateWindowScore(const CWindowCounts& counts, int side)
{
	require(counts.Strokes >= 0 && (counts.Strokes == 0 || counts.Black > 0), L"window counts", __LINE__);
	if (counts.Strokes == 0) {
		return -1;
	}
	const double d = static_cast<double>(counts.Black) / (static_cast<double>(side) * side);
	const double m = static_cast<double>(counts.Black) / counts.Strokes;
	const double density = 4 * d;
	const double length = 0.2 * m;
	return d * std::exp(-density * density) / (length * length * length * length + 1);
}

ZObj::CRect CBWImageHelper::FindBestWindow(IImage* source, const ZObj::CRect& rect, int side)
{
	require(side > 0 && rect.Width() % side == 0 && rect.Height() % side == 0, L"window rectangle", __LINE__);
	const int nx = rect.Width() / side;
	const int ny = rect.Height() / side;
	require(nx >= 2 && ny >= 2, L"fewer than two windows", __LINE__);
	std::vector<CWindowCounts> cells(static_cast<std::size_t>(nx) * ny);
	ZObj::CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
	for (int y = rect.top; y < rect.bottom; y++) {
		CWindowCounts* row = &cells[static_cast<std::size_t>((y - rect.top) / side) * nx];
		for (const CRleStroke* stroke = reader->GetLine(y); !IsRleTerminator(*stroke); stroke++) {
			const int x0 = std::max<int>(stroke->Start, rect.left);
			const int x1 = std::min<int>(stroke->End, rect.right);
			if (x0 >= x1) {
				continue;
			}
			const int c0 = (x0 - rect.left) / side;
			const int c1 = (x1 - rect.left - 1) / side;
			if (c0 == c1) {
				row[c0].Black += x1 - x0;
				row[c0].Strokes++;
				continue;
			}
			row[c0].Black += rect.left + (c0 + 1) * side - x0;
			row[c0].Strokes++;
			for (int c = c0 + 1; c < c1; c++) {
				row[c].Black += side;
				row[c].Strokes++;
			}
			row[c1].Black += x1 - (rect.left + c1 * side);
			row[c1].Strokes++;
		}
		reader->ReleaseLine(y);
	}
	int best = -1;
	double bestScore = 0;
	for (int k = 0; k < nx * ny; k++) {
		const double score = CalculateWindowScore(cells[static_cast<std::size_t>(k)], side);
		if (score >= bestScore) {
			bestScore = score;
			best = k;
		}
	}
	const int column = best < 0 ? nx / 2 : best % nx;
	const int row = best < 0 ? ny / 2 : best / nx;
	return ZObj::CRect(rect.left + column * side, rect.top + row * side, rect.left + (column + 1) * side,
					   rect.top + (row + 1) * side);
}

ZObj::CPtr<IImage> CBWImageHelper::KeepBestWindows(IImage* transitions)
{
	const ZObj::CPtr<IImageInfo> sourceInfo = image->GetImageInfo();
	require(sourceInfo->GetHorizontalResolution() == sourceInfo->GetVerticalResolution(), L"unequal resolutions",
			__LINE__);
	const int side = std::max(100, static_cast<int>(std::floor(sourceInfo->GetHorizontalResolution() * 0.6 + 0.5)));
	const ZObj::CPtr<IImageInfo> info = transitions->GetImageInfo();
	const int w = info->GetWidth();
	const int h = info->GetHeight();
	const int nx = (w / 2) / side;
	const int ny = (h / 2) / side;
	if (nx < 2 || ny < 2) {
		return ZObj::CPtr<IImage>(transitions);
	}
	const int cx = w / 2;
	const int cy = h / 2;
	const ZObj::CRect quadrants[4] = {
		ZObj::CRect(cx - nx * side, cy - ny * side, cx, cy), ZObj::CRect(cx, cy - ny * side, cx + nx * side, cy),
		ZObj::CRect(cx - nx * side, cy, cx, cy + ny * side), ZObj::CRect(cx, cy, cx + nx * side, cy + ny * side)};
	ZObj::CPtr<IRegion> kept = ZObj::CreateObject<IRegion>("Image.Region");
	for (const ZObj::CRect& quadrant : quadrants) {
		kept->AddRect(FindBestWindow(transitions, quadrant, side));
	}
	// Everything outside the four windows becomes white.
	return IntersectBWImages(transitions, RegionToRleImage(kept, w, h, info->GetHorizontalResolution()));
}

} // namespace Image
