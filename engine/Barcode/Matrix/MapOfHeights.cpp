#include "MapOfHeights.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Barcodes_PAVO4 {

namespace {

// Upper bound of a height before any neighbour is seen.
const int HeightBound = 254;

[[noreturn]] void mapError(const wchar_t* what)
{
	ZOBJ_INTERNAL_ERROR_TEXT(what, 0);
}

} // namespace

CMapOfHeights::CMapOfHeights(const CRLEImageHolder& image_)
	: computed(false), image(image_), width(0), maximumHeight(-1), maximumX(-1), maximumY(-1)
{}

void CMapOfHeights::Build(const CRect& r)
{
	if (image.IsNull() || r.left < 0 || r.left >= r.right || r.right >= image->Width || r.top < 0 ||
		r.top >= r.bottom || r.bottom >= image->LineCount) {
		mapError(L"map of heights outside the image");
	}
	rect = r;
	const CRLEImageHolder region = CRLEImageData::CopyRect(*image, r);
	width = region->Width;
	const int count = region->LineCount;
	lines.assign(static_cast<size_t>(count), TLine());
	const TRunWord* word = region->Runs();
	for (int y = 0; y < count; y++, word++) {
		TLine& line = lines[y];
		// A gap before every run and one after the last.
		const TRunWord* end = word;
		while (*end != RleLineEnd) {
			end++;
		}
		line.reserve(static_cast<size_t>(2 * (end - word) + 1));
		int x = 0;
		for (; *word != RleLineEnd; word++) {
			line.push_back(TElement{x, RunStart(*word), 0, 0});
			line.push_back(TElement{RunStart(*word), RunEnd(*word), 1, 1});
			x = RunEnd(*word);
		}
		line.push_back(TElement{x, width, 0, 0});
	}
	if (count >= 3) {
		// Down from the line above, then up from the line below keeping the smaller value.
		for (int y = 1; y <= count - 2; y++) {
			VerticalPass(lines[y], lines[y - 1], false);
			HorizontalPasses(lines[y]);
		}
		for (int y = count - 2; y >= 1; y--) {
			VerticalPass(lines[y], lines[y + 1], true);
			HorizontalPasses(lines[y]);
		}
	}
	FindMaximum();
	computed = true;
}

void CMapOfHeights::VerticalPass(TLine& line, const TLine& neighbour, bool keepSmaller)
{
	// Both lines cut [0, width) into elements in order, so the neighbours an element overlaps follow each
	// other and start at or after those of the element before it. The trailing gap touches the
	// surroundings and keeps height 0.
	size_t first = 0;
	for (size_t i = 0; i + 1 < line.size(); i++) {
		TElement& element = line[i];
		while (first < neighbour.size() && neighbour[first].End <= element.Start) {
			first++;
		}
		int value = HeightBound + element.Colour;
		for (size_t k = first; k < neighbour.size() && neighbour[k].Start < element.End; k++) {
			const TElement& other = neighbour[k];
			if (element.Start < other.End) {
				const int candidate = other.Height + (other.Colour != element.Colour ? 1 : 0);
				value = std::min(value, candidate);
			}
		}
		element.Height = keepSmaller ? std::min(element.Height, value) : value;
	}
}

void CMapOfHeights::HorizontalPasses(TLine& line)
{
	// Elements: gap 0, run 1, gap 2, run 3, ..., trailing gap.
	const int runs = static_cast<int>(line.size()) / 2;
	if (runs == 0) {
		return;
	}
	line[1].Height = 1;
	line[0].Height = 0;
	for (int i = 1; i < runs; i++) {
		TElement& gap = line[2 * i];
		TElement& run = line[2 * i + 1];
		gap.Height = std::min(gap.Height, line[2 * i - 1].Height + 1);
		run.Height = std::min(run.Height, gap.Height + 1);
	}
	for (int i = runs - 1; i >= 1; i--) {
		TElement& run = line[2 * i + 1];
		TElement& gap = line[2 * i];
		const int following = i == runs - 1 ? 0 : line[2 * i + 2].Height;
		run.Height = std::min(run.Height, following + 1);
		gap.Height = std::min(gap.Height, run.Height + 1);
	}
}

void CMapOfHeights::FindMaximum()
{
	maximumHeight = 0;
	maximumX = maximumY = -1;
	const int cx = width / 2, cy = static_cast<int>(lines.size()) / 2;
	long long bestDistance = 0;
	for (int y = 0; y < static_cast<int>(lines.size()); y++) {
		const TLine& line = lines[y];
		for (size_t i = 0; i + 1 < line.size(); i++) {
			const TElement& e = line[i];
			const int x = e.End <= e.Start ? 0 : (cx < e.Start ? e.Start : (cx >= e.End ? e.End - 1 : cx));
			const long long distance =
				static_cast<long long>(x - cx) * (x - cx) + static_cast<long long>(y - cy) * (y - cy);
			if (e.Height > maximumHeight || (e.Height == maximumHeight && maximumX >= 0 && distance < bestDistance)) {
				maximumHeight = e.Height;
				maximumX = x;
				maximumY = y;
				bestDistance = distance;
			}
		}
	}
}

int CMapOfHeights::GetRunHeight(int line, int index) const
{
	if (!computed || line < 0 || line >= static_cast<int>(lines.size())) {
		mapError(L"height of a run outside the map");
	}
	const TLine& l = lines[line];
	const size_t at = static_cast<size_t>(2 * index + 1);
	return index < 0 || at >= l.size() ? 1 : l[at].Height;
}

int CMapOfHeights::GetGapHeight(int line, int index) const
{
	if (!computed || line < 0 || line >= static_cast<int>(lines.size())) {
		mapError(L"height of a gap outside the map");
	}
	const TLine& l = lines[line];
	const size_t at = static_cast<size_t>(2 * index);
	return index < 0 || at + 1 >= l.size() ? 0 : l[at].Height;
}

int CMapOfHeights::ElementAt(const TLine& line, int x)
{
	for (int i = 0; i < static_cast<int>(line.size()); i++) {
		if (x >= line[i].Start && x < line[i].End) {
			return i;
		}
	}
	return static_cast<int>(line.size()) - 1;
}

void CMapOfHeights::Stretch(const TLine& line, int index, int threshold, int& first, int& last) const
{
	first = last = index;
	while (first > 0 && line[first - 1].Height > threshold) {
		first--;
	}
	while (last + 1 < static_cast<int>(line.size()) && line[last + 1].Height > threshold) {
		last++;
	}
}

std::vector<TPlateauStretch> CMapOfHeights::GetPlateauRegion(int level) const
{
	if (!computed) {
		mapError(L"plateau of a map not built");
	}
	std::vector<TPlateauStretch> region;
	if (level < 1) {
		for (int y = rect.top; y < rect.bottom; y++) {
			region.push_back(TPlateauStretch{y, rect.left, rect.right});
		}
		return region;
	}
	const int threshold = level - 1;
	if (maximumY < 0) {
		mapError(L"plateau of a map without a maximum");
	}
	const TLine& top = lines[maximumY];
	const int index = ElementAt(top, maximumX);
	if (top[index].Height <= threshold) {
		mapError(L"maximum below the plateau level");
	}
	int first, last;
	Stretch(top, index, threshold, first, last);
	const int startLeft = top[first].Start, startRight = top[last].End;
	region.push_back(TPlateauStretch{maximumY, startLeft, startRight});
	// Climb up, then down, each line's stretch found under the previous one.
	for (int direction = -1; direction <= 1; direction += 2) {
		int left = startLeft, right = startRight;
		for (int y = maximumY + direction; y >= 0 && y < static_cast<int>(lines.size()); y += direction) {
			const TLine& line = lines[y];
			int a = ElementAt(line, left);
			while (a < static_cast<int>(line.size()) && line[a].Height <= threshold && line[a].Start < right) {
				a++;
			}
			if (a >= static_cast<int>(line.size()) || line[a].Height <= threshold || line[a].Start >= right) {
				break;
			}
			int b = ElementAt(line, right - 1);
			while (b > a && line[b].Height <= threshold) {
				b--;
			}
			int f, l;
			Stretch(line, a, threshold, f, l);
			int f2, l2;
			Stretch(line, b, threshold, f2, l2);
			left = line[f].Start;
			right = line[l2].End;
			region.push_back(TPlateauStretch{y, left, right});
		}
	}
	for (TPlateauStretch& s : region) {
		s.Y += rect.top;
		s.Left += rect.left;
		s.Right += rect.left;
	}
	return region;
}

} // namespace Barcodes_PAVO4
