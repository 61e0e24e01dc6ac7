#pragma once
// The light-weight view of a page reported before recognition: per text block its region and, per line
// image, the line rectangle and the rectangles of its words (filled by the prebuilt-words tasks).

#include "TextLayout.h"

namespace PAVO4 {

class CPrebuiltTextLineInfo {
public:
	ZObj::CRect Rect;
	ZObj::CArray<ZObj::CRect> WordRects;

	void Transform(const CImageTransformationInfo& transformation);
	int GetExportSize() const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
};

class CPrebuiltTextBlockInfo {
public:
	ZObj::CArray<ZObj::CRect> RegionRects;
	COwnedPtrArray<CPrebuiltTextLineInfo> Lines;

	// The region rectangles become a normalised region mapped back to the page.
	void Transform(const CImageTransformationInfo& transformation);
	int GetExportSize() const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
};

class CPrebuiltTextLayoutInfo {
public:
	COwnedPtrArray<CPrebuiltTextBlockInfo> Blocks;

	CPrebuiltTextLayoutInfo() {}
	~CPrebuiltTextLayoutInfo() { Blocks.DeleteAll(); }
	CPrebuiltTextLayoutInfo(const CPrebuiltTextLayoutInfo&) = delete;
	CPrebuiltTextLayoutInfo& operator=(const CPrebuiltTextLayoutInfo&) = delete;

	void Transform(const CImageTransformationInfo& transformation);
	int GetExportSize() const;
	void ExportToBuffer(COutputBufferHolder& holder) const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
};

} // namespace PAVO4
