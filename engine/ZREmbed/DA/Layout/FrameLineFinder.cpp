#include "FrameLineFinder.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using PAVO4::TRleRun;

namespace {

// One straight piece of a rule on one row (horizontal) or one column (vertical).
struct TRunPiece {
	int32_t Line;
	int32_t Start;
	int32_t End;
};

// Joins pieces of neighbouring rows (columns) that overlap into rules; `pieces` are in line order.
int64_t joinPieces(const std::vector<TRunPiece>& pieces, bool horizontal, int32_t maxThickness, CImageObject& lines)
{
	struct TOpen {
		int32_t First;
		int32_t Last;
		int32_t Start;
		int32_t End;
		int64_t Pixels;
		int32_t Longest;
		int32_t Runs;
	};
	std::vector<TOpen> open;
	std::vector<TOpen> closed;
	for (const TRunPiece& p : pieces) {
		bool joined = false;
		for (TOpen& o : open) {
			if (o.Last + 1 == p.Line && p.Start < o.End && o.Start < p.End) {
				o.Last = p.Line;
				o.Start = std::min(o.Start, p.Start);
				o.End = std::max(o.End, p.End);
				o.Pixels += p.End - p.Start;
				o.Longest = std::max(o.Longest, p.End - p.Start);
				o.Runs++;
				joined = true;
				break;
			}
		}
		if (!joined) {
			open.push_back(TOpen{p.Line, p.Line, p.Start, p.End, p.End - p.Start, p.End - p.Start, 1});
		}
		// Rules that no longer continue are finished.
		for (size_t i = 0; i < open.size();) {
			if (open[i].Last + 1 < p.Line) {
				closed.push_back(open[i]);
				open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
			} else {
				i++;
			}
		}
	}
	closed.insert(closed.end(), open.begin(), open.end());
	int64_t pixels = 0;
	for (const TOpen& o : closed) {
		if (o.Last - o.First + 1 > maxThickness) {
			continue;
		}
		const CRect rect =
			horizontal ? CRect(o.Start, o.First, o.End, o.Last + 1) : CRect(o.First, o.Start, o.Last + 1, o.End);
		CImageObject* line =
			new CImageObject(rect, IOF_SolidLine | (horizontal ? IOF_HorzSeparator : IOF_VertSeparator));
		line->PixelCount = static_cast<int32_t>(o.Pixels);
		line->RunCount = horizontal ? o.Runs : rect.Height();
		line->TopEdgePixelCount = horizontal ? rect.Width() : o.Runs;
		line->MaxRunLength = horizontal ? o.Longest : rect.Width();
		lines.AddChildLast(line);
		pixels += o.Pixels;
	}
	return pixels;
}

} // namespace

CFrameLineFinder::CFrameLineFinder(const CHugeRLEImage* pageImage, CImageObject* rawComponents,
								   CImageObject* separators)
	: pageImage(pageImage), rawComponents(rawComponents), separators(separators),
	  resolution(CDAParameters::Current().Resolution)
{
	Length = std::max(resolution / 4, 1);
	MaxThickness = std::max(resolution / 20, 2);
	rawComponents->SortChildrenByPosition();
}

bool CFrameLineFinder::IsFrameCandidate(const CImageObject& c) const
{
	if ((c.KindFlags & (IOF_Word | IOF_VertWord | IOF_Paragraph | IOF_Excluded)) != 0) {
		return false;
	}
	const int64_t w = c.Width();
	const int64_t h = c.Height();
	return std::min(w, h) >= Length && 8 * std::max(w, h) >= 5 * static_cast<int64_t>(resolution) &&
		   10 * static_cast<int64_t>(c.PixelCount) <= 9 * w * h;
}

int64_t CFrameLineFinder::collectHorizontal(const CRect& rect, CImageObject& lines) const
{
	std::vector<TRunPiece> pieces;
	for (int32_t y = rect.top; y < rect.bottom; y++) {
		for (const TRleRun* run = pageImage->Line(y); !PAVO4::IsRleTerminator(*run); run++) {
			const int32_t start = std::max<int32_t>(run->Start, rect.left);
			const int32_t end = std::min<int32_t>(run->End, rect.right);
			if (end - start >= Length) {
				pieces.push_back(TRunPiece{y, start, end});
			}
		}
	}
	return joinPieces(pieces, true, MaxThickness, lines);
}

int64_t CFrameLineFinder::collectVertical(const CRect& rect, CImageObject& lines) const
{
	// Column runs are followed row by row: the start row of the black run each column is in, or -1.
	const int32_t width = rect.Width();
	std::vector<int32_t> runStart(static_cast<size_t>(width), -1);
	std::vector<uint8_t> row(static_cast<size_t>(width));
	std::vector<TRunPiece> pieces;
	auto finish = [&](int32_t x, int32_t end) {
		if (end - runStart[x] >= Length) {
			pieces.push_back(TRunPiece{rect.left + x, runStart[x], end});
		}
		runStart[x] = -1;
	};
	for (int32_t y = rect.top; y < rect.bottom; y++) {
		std::fill(row.begin(), row.end(), 0);
		for (const TRleRun* run = pageImage->Line(y); !PAVO4::IsRleTerminator(*run); run++) {
			const int32_t start = std::max<int32_t>(run->Start, rect.left);
			const int32_t end = std::min<int32_t>(run->End, rect.right);
			for (int32_t x = start; x < end; x++) {
				row[static_cast<size_t>(x - rect.left)] = 1;
			}
		}
		for (int32_t x = 0; x < width; x++) {
			if (row[static_cast<size_t>(x)] != 0) {
				if (runStart[x] < 0) {
					runStart[x] = y;
				}
			} else if (runStart[x] >= 0) {
				finish(x, y);
			}
		}
	}
	for (int32_t x = 0; x < width; x++) {
		if (runStart[x] >= 0) {
			finish(x, rect.bottom);
		}
	}
	std::stable_sort(pieces.begin(), pieces.end(),
					 [](const TRunPiece& a, const TRunPiece& b) { return a.Line < b.Line; });
	return joinPieces(pieces, false, MaxThickness, lines);
}

int64_t CFrameLineFinder::CollectRules(const CRect& rect, CImageObject& lines) const
{
	// Only rows and columns of the image are read.
	const CRect clipped(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, pageImage->Width()),
						std::min(rect.bottom, pageImage->Height()));
	if (clipped.right <= clipped.left || clipped.bottom <= clipped.top) {
		return 0;
	}
	return collectHorizontal(clipped, lines) + collectVertical(clipped, lines);
}

void CFrameLineFinder::Run()
{
	if (pageImage == nullptr || pageImage->IsEmpty()) {
		return;
	}
	CImageObject found;
	CImageObject* next = nullptr;
	for (CImageObject* c = rawComponents->GetFirstChild(); c != nullptr; c = next) {
		next = c->GetNextSibling();
		if (!IsFrameCandidate(*c)) {
			continue;
		}
		CImageObject lines;
		const int64_t pixels = CollectRules(c->Rect(), lines);
		// A hollow drawing that is not made of rules (a circle, line art) stays a component.
		if (2 * pixels < c->PixelCount || !lines.HasChildren()) {
			lines.DeleteAllChildren();
			continue;
		}
		while (CImageObject* line = lines.GetFirstChild()) {
			found.AddChildLast(line);
		}
		delete c;
	}
	if (found.HasChildren()) {
		found.SortChildrenByPosition();
		separators->MergeSortedChildren(&found);
	}
}

} // namespace DAEmbed_PAVO4
