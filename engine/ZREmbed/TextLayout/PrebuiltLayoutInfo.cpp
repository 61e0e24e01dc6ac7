#include "PrebuiltLayoutInfo.h"

#include <Session/OutputBufferHolder.h>
#include <ZREmbed/Image/Manager/ImageTransformationInfo.h>

#include <cstring>

namespace PAVO4 {

namespace {

const int RectBytes = static_cast<int>(sizeof(TPavoRect));

int rectArrayBytes(int count)
{
	return AlignFlatOffset(RectBytes * count);
}

void writeRects(const CFlatBufferWriter& writer, int& runningOffset, const ZObj::CArray<ZObj::CRect>& rects,
				TPavoRect*& pointer, int& count, bool pointerWhenEmpty)
{
	static_assert(sizeof(ZObj::CRect) == sizeof(TPavoRect), "rectangles keep the four-int layout");
	const int at = writer.Reserve(runningOffset, static_cast<long long>(RectBytes) * rects.Size());
	if (rects.Size() > 0) {
		std::memcpy(writer.Address(at), rects.GetPtr(), static_cast<size_t>(RectBytes) * rects.Size());
	}
	pointer = (rects.Size() > 0 || pointerWhenEmpty) ? reinterpret_cast<TPavoRect*>(writer.Address(at)) : nullptr;
	count = rects.Size();
}

} // namespace

void CTextLayout::BuildPrebuiltInfo(CPrebuiltTextLayoutInfo& target) const
{
	target.Blocks.DeleteAll();
	for (int i = 0; i < Blocks.Size(); i++) {
		Blocks[i].BuildPrebuiltInfo(target.Blocks.Add(new CPrebuiltTextBlockInfo()));
	}
}

void CTextBlock::BuildPrebuiltInfo(CPrebuiltTextBlockInfo& target) const
{
	Region.Rects().CopyTo(target.RegionRects);
	target.Lines.DeleteAll();
	for (const CTextLineImage& lineImage : LineImages) {
		target.Lines.Add(new CPrebuiltTextLineInfo()).Rect = lineImage.Rect;
	}
}

void CPrebuiltTextLineInfo::Transform(const CImageTransformationInfo& transformation)
{
	transformation.UndeskewRect(Rect);
	for (ZObj::CRect& rect : WordRects) {
		transformation.UndeskewRect(rect);
	}
}

void CPrebuiltTextBlockInfo::Transform(const CImageTransformationInfo& transformation)
{
	CRectRegion region;
	RegionRects.MoveTo(region.Rects());
	transformation.UndeskewRegion(region);
	region.Rects().MoveTo(RegionRects);
	for (int i = 0; i < Lines.Size(); i++) {
		Lines[i].Transform(transformation);
	}
}

void CPrebuiltTextLayoutInfo::Transform(const CImageTransformationInfo& transformation)
{
	for (int i = 0; i < Blocks.Size(); i++) {
		Blocks[i].Transform(transformation);
	}
}

int CPrebuiltTextLineInfo::GetExportSize() const
{
	return static_cast<int>(sizeof(TPavoPrebuiltLine)) + rectArrayBytes(WordRects.Size());
}

int CPrebuiltTextBlockInfo::GetExportSize() const
{
	int size = static_cast<int>(sizeof(TPavoPrebuiltBlock)) + rectArrayBytes(RegionRects.Size());
	for (int i = 0; i < Lines.Size(); i++) {
		size += Lines[i].GetExportSize();
	}
	return size;
}

int CPrebuiltTextLayoutInfo::GetExportSize() const
{
	int size = AlignFlatOffset(static_cast<int>(sizeof(TPavoPrebuiltLayout)));
	for (int i = 0; i < Blocks.Size(); i++) {
		size += Blocks[i].GetExportSize();
	}
	return size;
}

void CPrebuiltTextLineInfo::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoPrebuiltLine* record = writer.Record<TPavoPrebuiltLine>(recordOffset);
	TPavoPrebuiltLine line{};
	line.Rect = TPavoRect{Rect.left, Rect.top, Rect.right, Rect.bottom};
	writeRects(writer, runningOffset, WordRects, line.WordRects, line.WordRectCount, false);
	*record = line;
}

void CPrebuiltTextBlockInfo::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoPrebuiltBlock* record = writer.Record<TPavoPrebuiltBlock>(recordOffset);
	TPavoPrebuiltBlock block{};
	writeRects(writer, runningOffset, RegionRects, block.RegionRects, block.RegionRectCount, true);
	const int lines = writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoPrebuiltLine)) * Lines.Size());
	block.Lines = Lines.Size() > 0 ? reinterpret_cast<TPavoPrebuiltLine*>(writer.Address(lines)) : nullptr;
	block.LineCount = Lines.Size();
	for (int i = 0; i < Lines.Size(); i++) {
		Lines[i].Export(holder, lines + i * static_cast<int>(sizeof(TPavoPrebuiltLine)), runningOffset);
	}
	*record = block;
}

void CPrebuiltTextLayoutInfo::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoPrebuiltLayout* record = writer.Record<TPavoPrebuiltLayout>(recordOffset);
	TPavoPrebuiltLayout layout{};
	const int blocks =
		writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoPrebuiltBlock)) * Blocks.Size());
	layout.Blocks = Blocks.Size() > 0 ? reinterpret_cast<TPavoPrebuiltBlock*>(writer.Address(blocks)) : nullptr;
	layout.BlockCount = Blocks.Size();
	for (int i = 0; i < Blocks.Size(); i++) {
		Blocks[i].Export(holder, blocks + i * static_cast<int>(sizeof(TPavoPrebuiltBlock)), runningOffset);
	}
	*record = layout;
}

void CPrebuiltTextLayoutInfo::ExportToBuffer(COutputBufferHolder& holder) const
{
	holder.Allocate(GetExportSize());
	// Padding and unused words stay zero: no stale heap bytes reach the caller.
	std::memset(holder.Buffer(), 0, static_cast<size_t>(holder.Size()));
	int runningOffset = AlignFlatOffset(static_cast<int>(sizeof(TPavoPrebuiltLayout)));
	Export(holder, 0, runningOffset);
	ZOBJ_ASSERT(runningOffset == holder.Size());
}

} // namespace PAVO4
