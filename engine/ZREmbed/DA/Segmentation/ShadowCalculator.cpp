#include "ShadowCalculator.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

using ZObj::int64;
using ZObj::rational;

namespace {

// Side margins and peak zones from here on are nonsense.
const int MaxShare = 40;
// "No position" of the gap search.
const int32_t NoPosition = INT32_MIN;

int32_t floorOf(const rational& share, int64 value)
{
	const int64 p = share.Numerator() * value;
	const int64 d = share.Denominator();
	return static_cast<int32_t>(p >= 0 ? p / d : -((-p + d - 1) / d));
}

rational absolute(const rational& value)
{
	return value < rational(0) ? -value : value;
}

} // namespace

CShadowCalculatorParams::CShadowCalculatorParams(bool secondBorderSearch)
	: PeakLevel(4, 5), BorderLevel(8, 10), SideMargin(1, 5), PeakZone(1, 3), LightLevel(1, 20), ContentLevel(1, 20),
	  MaxLightLines(ScaleByResolution(1, 3)), MinGap(ScaleByResolution(1, 4)), ValleyGap(ScaleByResolution(1, 2)),
	  SecondBorderSearch(secondBorderSearch), BorderDepth(0, 1)
{}

CShadowCalculator::CShadowCalculator(const CHugeRLEImage* pageImage, const CShadowCalculatorParams* parameters)
	: ContentStart(0), ContentEnd(0), params(parameters), image(pageImage), black(0, pageImage->Height()),
	  avgRun(0, pageImage->Height()), lineCount(pageImage->Height()), lineLength(pageImage->Width()), x0(0), x1(0),
	  borderLevel(0), peakLevel(0), lightLevel(0), contentLevel(0), depth(0), zone(0), startLimit(0), endLimit(0)
{}

CShadowCalculator::~CShadowCalculator() {}

void CShadowCalculator::Run(CImageObject* target)
{
	Calculate();
	target->MergeSortedChildren(&margins);
}

void CShadowCalculator::Calculate()
{
	ZOBJ_ASSERT(params->SideMargin < rational(MaxShare) && params->PeakZone < rational(MaxShare));
	deriveLevels();
	buildProfiles();
	const int32_t s = findBorderStart();
	const int32_t e = findBorderEnd();
	collectLeadingPeaks(s);
	collectTrailingPeaks(e);
	ContentStart = std::max(s, FindContentStart());
	ContentEnd = std::min(e, FindContentEnd());
	const int32_t edgeZone = ScaleByResolution(1, 5);
	if (ContentStart < edgeZone) {
		adjustStartBySolidLines();
	}
	if (lineCount - edgeZone < ContentEnd) {
		adjustEndBySolidLines();
	}
	EmitMargins(ContentStart, ContentEnd);
}

void CShadowCalculator::deriveLevels()
{
	const int64 W = lineLength;
	const int64 N = lineCount;
	x0 = floorOf(params->SideMargin, W);
	x1 = static_cast<int32_t>(W - x0);
	// The band's share of a line.
	const rational band = rational(1) - rational(2) * params->SideMargin;
	borderLevel = floorOf(params->BorderLevel * band, W);
	peakLevel = floorOf(params->PeakLevel * band, W);
	lightLevel = floorOf(params->LightLevel * band, W);
	contentLevel = floorOf(params->ContentLevel * band, W);
	depth = std::max(static_cast<int32_t>(W / 50), floorOf(absolute(params->BorderDepth), W));
	zone = floorOf(params->PeakZone, N);
	startLimit = floorOf(params->PeakZone * band, N);
	endLimit = floorOf(rational(1) - params->PeakZone, N);
}

void CShadowCalculator::buildProfiles()
{
	ZOBJ_ASSERT(x0 < x1);
	black.Clear();
	avgRun.Clear();
	for (int32_t i = 0; i < lineCount; i++) {
		int runs = 0;
		int pixels = 0;
		PAVO4::RleLinesCountInColumns(image->Line(i), 1, x0, x1, runs, pixels);
		black.Counter(i) = pixels;
		avgRun.Counter(i) = runs == 0 ? 0 : pixels / runs;
	}
}

int32_t CShadowCalculator::findBorderStart() const
{
	for (int32_t i = 0; i < depth; i++) {
		if (black.At(i) > borderLevel) {
			int32_t f = i;
			while (black.At(f) > borderLevel) {
				f++;
			}
			const int32_t from = f + 1;
			for (int32_t j = from; j < from + depth; j++) {
				if (black.At(j) < borderLevel / 3) {
					return j;
				}
			}
			return from;
		}
	}
	if (params->SecondBorderSearch) {
		int32_t highest = 0;
		for (int32_t i = 0; i < depth; i++) {
			highest = std::max(highest, black.At(i));
			if (highest > 0 && black.At(i) == 0) {
				return highest > borderLevel / 3 ? i : 0;
			}
		}
	}
	return 0;
}

int32_t CShadowCalculator::findBorderEnd() const
{
	const int32_t last = lineCount;
	for (int32_t i = last; i > last - depth; i--) {
		if (black.At(i) > borderLevel) {
			int32_t f = i;
			while (black.At(f) > borderLevel) {
				f--;
			}
			const int32_t from = f - 1;
			for (int32_t j = from; j > from - depth; j--) {
				if (black.At(j) < borderLevel / 3) {
					return j;
				}
			}
			return from;
		}
	}
	if (params->SecondBorderSearch) {
		int32_t highest = 0;
		for (int32_t i = last; i > last - depth; i--) {
			highest = std::max(highest, black.At(i));
			if (highest > 0 && black.At(i) == 0) {
				return highest > borderLevel / 3 ? i : last;
			}
		}
	}
	return last;
}

void CShadowCalculator::collectLeadingPeaks(int32_t s)
{
	leadingPeaks.DeleteAll();
	const int32_t extent = std::min(std::max(2 * s, zone / 3), zone);
	for (int32_t i = 0; i < extent; i++) {
		if (black.At(i) > peakLevel && black.At(i) > black.At(i - 1)) {
			while (i < extent && black.At(i + 1) == black.At(i)) {
				i++;
			}
			if (black.At(i) > black.At(i + 1)) {
				leadingPeaks.InsertAt(0, i);
			}
		}
	}
}

void CShadowCalculator::collectTrailingPeaks(int32_t e)
{
	trailingPeaks.DeleteAll();
	const int32_t extent = std::min(std::max(lineCount - e, zone / 3), zone);
	const int32_t stop = lineCount - extent;
	for (int32_t i = lineCount - 1; i >= stop; i--) {
		if (black.At(i) > peakLevel && black.At(i) > black.At(i + 1)) {
			while (i > stop && black.At(i - 1) == black.At(i)) {
				i--;
			}
			if (black.At(i) > black.At(i - 1)) {
				trailingPeaks.InsertAt(0, i);
			}
		}
	}
}

int32_t CShadowCalculator::FindContentStart()
{
	int32_t first = 0;
	for (int32_t i = 0; i < lineCount; i++) {
		if (black.At(i) > contentLevel) {
			first = i;
			break;
		}
	}
	for (int32_t p : leadingPeaks) {
		int32_t light = 0;
		for (int32_t i = first; i < p; i++) {
			light += black.At(i) < lightLevel ? 1 : 0;
		}
		if (light <= params->MaxLightLines) {
			const int32_t r = gapAfterPeak(p, startLimit);
			if (r != NoPosition) {
				return r;
			}
		}
	}
	return 0;
}

int32_t CShadowCalculator::FindContentEnd()
{
	int32_t last = lineCount;
	for (int32_t i = lineCount; i >= 0; i--) {
		if (black.At(i) > contentLevel) {
			last = i;
			break;
		}
	}
	for (int32_t p : trailingPeaks) {
		int32_t light = 0;
		for (int32_t i = p; i < last; i++) {
			light += black.At(i) < lightLevel ? 1 : 0;
		}
		if (light <= params->MaxLightLines) {
			const int32_t r = gapAfterPeak(p, endLimit);
			if (r != NoPosition) {
				return r;
			}
		}
	}
	return lineCount;
}

int32_t CShadowCalculator::gapAfterPeak(int32_t p, int32_t limit) const
{
	if (p == limit) {
		return NoPosition;
	}
	const int32_t step = p < limit ? 1 : -1;
	int32_t a = p;
	while (a != limit && black.At(a) > lightLevel) {
		a += step;
	}
	if (a == limit) {
		return NoPosition;
	}
	int32_t n = 0;
	for (int32_t i = a; i != limit && black.At(i) < lightLevel; i += step) {
		n++;
	}
	if (n < params->MinGap) {
		return NoPosition;
	}
	if (n < params->ValleyGap) {
		return a + step * std::min(3 * params->MinGap, n / 2);
	}
	return valleyInGap(a, n, step);
}

int32_t CShadowCalculator::valleyInGap(int32_t a, int32_t n, int32_t step) const
{
	const int32_t far = a + n * step;
	const int32_t average = black.SumInRange(std::min(a, far), std::max(a, far)) / n;
	for (int32_t k = 0; k != n * step - 1; k += step) {
		const int32_t f = a + k;
		if (black.At(f) > average) {
			continue;
		}
		const bool outside = f < black.First() || f > black.Last();
		if (outside || black.At(f) < black.At(f + 1) || black.At(f) == 0) {
			return f;
		}
	}
	return a - 1 + n * step;
}

bool CShadowCalculator::isSolid(int32_t line) const
{
	return avgRun.At(line) > ScaleByResolution(1, 4);
}

void CShadowCalculator::adjustStartBySolidLines()
{
	int32_t start = ContentStart;
	int32_t solid = -1;
	for (int32_t i = ContentStart; i >= 0; i--) {
		if (isSolid(i)) {
			solid = i;
			break;
		}
	}
	if (solid >= 0) {
		ContentStart = solid;
		if (solid < 1) {
			return;
		}
		start = solid;
	} else if (ContentStart == 0) {
		return;
	}
	int32_t j = 0;
	while (j < start && isSolid(j)) {
		j++;
	}
	if (j >= start) {
		return;
	}
	int32_t open = 0;
	for (int32_t i = j; i < start; i++) {
		open += isSolid(i) ? 0 : 1;
	}
	if (start - j < 5 * open) {
		ContentStart = j;
	}
}

void CShadowCalculator::adjustEndBySolidLines()
{
	const int32_t last = avgRun.Last();
	for (int32_t i = ContentEnd; i <= last; i++) {
		if (isSolid(i)) {
			ContentEnd = i;
			break;
		}
	}
	if (ContentEnd >= last) {
		return;
	}
	int32_t i = last;
	while (i > ContentEnd && isSolid(i)) {
		i--;
	}
	if (i <= ContentEnd) {
		return;
	}
	int32_t open = 0;
	for (int32_t k = ContentEnd; k < i; k++) {
		open += isSolid(k) ? 0 : 1;
	}
	if (i - ContentEnd < 5 * open) {
		ContentEnd = i;
	}
}

void CHorizontalShadowCalculator::EmitMargins(int32_t start, int32_t end)
{
	if (start != 0) {
		margins.AddChildLast(new CImageObject(ZObj::CRect(0, 0, lineLength, start)));
	}
	if (end != lineCount) {
		margins.AddChildLast(new CImageObject(ZObj::CRect(0, end, lineLength, lineCount)));
	}
}

void CVerticalShadowCalculator::EmitMargins(int32_t start, int32_t end)
{
	if (start != 0) {
		margins.AddChildLast(new CImageObject(ZObj::CRect(0, 0, start, lineLength)));
	}
	if (end != lineCount) {
		margins.AddChildLast(new CImageObject(ZObj::CRect(end, 0, lineCount, lineLength)));
	}
}

} // namespace DAEmbed_PAVO4
