#include "CjkDirectionDetector.h"

#include "Fuzzy.h"
#include "StructureErrors.h"

#include <ZREmbed/DA/Layout/LineBuilder.h>
#include <ZREmbed/DA/PageObjects/PointsToPixels.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

using ZObj::rational;

const wchar_t* const CjkLineUnit = L"ZREmbed/DA/Src/CJKLineImageObject";

// 1 at v <= lo, 0 at v >= hi, linear between; and its rising mirror over fractions.
rational falling(int lo, int hi, int v)
{
	return FallingMembershipRational(rational(lo), rational(hi), rational(v));
}

rational rising(const rational& lo, const rational& hi, const rational& v)
{
	return rational(1) - FallingMembershipRational(lo, hi, v);
}

rational kindOf(const CImageObject* object)
{
	const TImageObjectKindWeight kind = GetImageObjectKind(*object);
	return rational(kind.Numerator, kind.Denominator);
}

const CCJKLineImageObject* asLine(const CImageObject* object)
{
	const CCJKLineImageObject* line = dynamic_cast<const CCJKLineImageObject*>(object);
	DA_STRUCT_CHECK(line != nullptr, CjkLineUnit);
	return line;
}

long long areaOf(const CImageObject* o)
{
	return static_cast<long long>(o->Width()) * o->Height();
}

// Exact area-weighted mean of memberships; 0 when nothing counts. Weights are
// areas and may exceed 32 bits, so the sum is formed in 64 bits before it
// becomes a fraction.
class CAreaWeightedMean {
public:
	void Add(const rational& value, long long weight)
	{
		if (weight <= 0) {
			return;
		}
		// value * weight as a fraction over the value's denominator, summed over a
		// common denominator.
		sum += rational(value.Numerator() * weight, static_cast<long long>(value.Denominator()));
		total += weight;
	}
	bool IsEmpty() const { return total == 0; }
	rational Mean() const { return total == 0 ? rational(0, 1) : sum / rational(total, 1LL); }

private:
	rational sum;
	long long total = 0;
};

int medianOf(ZObj::CArray<int>& values)
{
	std::sort(values.GetPtr(), values.GetPtr() + values.Size());
	return values[values.Size() / 2];
}

int roundedScore(const rational& score)
{
	// round(1024 x score), halves up; scores lie in [0, 1].
	const long long scaled = 2048LL * score.Numerator() + score.Denominator();
	return static_cast<int>(scaled / (2LL * score.Denominator()));
}

} // namespace

CCjkDirectionDetector::CCjkDirectionDetector(CRXYCBlock* block, int resolution) : block(block), resolution(resolution)
{
	const int largeObject = PointsToPixels(30, resolution);
	auto takesPart = [largeObject](const CImageObject* x) {
		// An empty rectangle makes no line (its size ratios would divide by zero).
		if ((x->KindFlags & IOM_AnySeparator) != 0 || x->Rect().IsEmpty()) {
			return false;
		}
		const bool large = std::max(x->Width(), x->Height()) >= largeObject;
		return !(large && (x->KindFlags & IOF_Bit2000000) != 0 && kindOf(x).Numerator() == 0);
	};
	for (CImageObject* x = block->Words.GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
		if (takesPart(x)) {
			horizontalLines.AddChildLast(CCJKLineImageObject::Create(false, x));
		}
	}
	for (CImageObject* x = block->VertWords.GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
		if (takesPart(x)) {
			verticalLines.AddChildLast(CCJKLineImageObject::Create(true, x));
		}
	}
	CImageObject white;
	CImageObject black;
	for (const CImageObject* o = block->Objects.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if ((o->KindFlags & (IOF_HorzWhiteSeparator | IOF_VertWhiteSeparator)) != 0) {
			white.AddChildLast(o->Clone());
		} else if ((o->KindFlags & IOM_AnySeparator) != 0) {
			black.AddChildLast(o->Clone());
		}
	}
	CLineBuilderParams params(1);
	CLineBuilder(&horizontalLines, &black, &white, &params, 1).Build();
	CLineBuilder(&verticalLines, &black, &white, &params, 0).Build();
}

rational CCjkDirectionDetector::scoreLine(const CCJKLineImageObject* line, const CImageObject& lines) const
{
	const bool vertical = line->IsVertical();
	const int cross = vertical ? line->Width() : line->Height();
	if (cross <= 0) {
		return rational(0, 1);
	}
	// Text quality: the kind of the letters, weighted by their area.
	CAreaWeightedMean quality;
	for (int i = 0; i < line->LetterCount(); i++) {
		const CImageObject* letter = line->Letter(i);
		if ((letter->KindFlags & IOF_LetterClass8000) == 0) {
			quality.Add(kindOf(letter), areaOf(letter));
		}
	}
	if (!(quality.Mean() > rational(1, 5))) {
		return rational(0, 1);
	}
	// Edge alignment: the letters start and end where the line does, across it.
	const int start = vertical ? line->left : line->top;
	const int end = vertical ? line->right : line->bottom;
	const int sixth = cross / 6;
	const int halfCross = cross / 2;
	CAreaWeightedMean alignment;
	for (int i = 0; i < line->LetterCount(); i++) {
		const CImageObject* letter = line->Letter(i);
		const rational kind = kindOf(letter);
		if ((letter->KindFlags & IOF_LetterClass8000) != 0 && !(kind > rational(12, 25))) {
			continue;
		}
		const int ls = vertical ? letter->left : letter->top;
		const int le = vertical ? letter->right : letter->bottom;
		const rational mu = RisingMembershipInt(start - sixth, start, ls) *
							falling(start + sixth, start + halfCross, ls) *
							RisingMembershipInt(end - halfCross, end - sixth, le) * falling(end, end + sixth, le);
		alignment.Add(mu, areaOf(letter));
	}
	if (alignment.IsEmpty()) {
		return rational(0, 1);
	}
	const int along = vertical ? line->Height() : line->Width();
	rational lengthMu = rising(rational(-5, 1), rational(9, 1), rational(along, cross));
	if (lengthMu < rational(1, 2)) {
		lengthMu = rational(1, 2);
	}
	long long overlap = 0;
	for (const CImageObject* other = lines.GetFirstChild(); other != nullptr; other = other->GetNextSibling()) {
		if (other == line) {
			continue;
		}
		CRect common;
		if (common.IntersectRect(line->Rect(), other->Rect())) {
			overlap += static_cast<long long>(common.Width()) * common.Height();
		}
	}
	const long long area = areaOf(line);
	const int overlapArea = static_cast<int>(std::min<long long>(overlap, 0x7fffffff));
	const rational overlapMu = falling(static_cast<int>(area / 20), static_cast<int>(area / 6), overlapArea);
	const int point = PointsToPixels(1, resolution);
	const rational sizeMu = RisingMembershipInt(3 * point, 4 * point, cross);
	return alignment.Mean() * lengthMu * overlapMu * sizeMu;
}

rational CCjkDirectionDetector::ScoreLines(CImageObject& lines)
{
	CAreaWeightedMean mean;
	for (CImageObject* child = lines.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		CCJKLineImageObject* line = const_cast<CCJKLineImageObject*>(asLine(child));
		line->Value = scoreLine(line, lines);
		mean.Add(line->Value, areaOf(line));
	}
	return mean.Mean();
}

int CCjkDirectionDetector::MedianLetterGap(const CImageObject& lines) const
{
	ZObj::CArray<int> gaps;
	ZObj::CArray<int> coverage;
	for (const CImageObject* child = lines.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const CCJKLineImageObject* line = asLine(child);
		const bool vertical = line->IsVertical();
		const int origin = vertical ? line->top : line->left;
		const int n = vertical ? line->Height() : line->Width();
		if (n <= 0) {
			continue;
		}
		coverage.DeleteAll();
		coverage.Add(0, n + 1);
		for (int i = 0; i < line->LetterCount(); i++) {
			const CImageObject* letter = line->Letter(i);
			// Letters are inside their line; clamping keeps a stray one from writing
			// outside the array.
			const int s = std::min(std::max((vertical ? letter->top : letter->left) - origin, 0), n);
			const int e = std::min(std::max((vertical ? letter->bottom : letter->right) - origin, 0), n);
			coverage[s]++;
			coverage[e]--;
		}
		for (int x = 1; x <= n; x++) {
			coverage[x] += coverage[x - 1];
		}
		int x = 0;
		while (x < n - 1) {
			while (x < n - 1 && coverage[x] > 0) {
				x++;
			}
			if (x >= n - 1) {
				break;
			}
			const int level = coverage[x];
			int runEnd = x;
			while (runEnd < n && coverage[runEnd] == level) {
				runEnd++;
			}
			gaps.Add(runEnd - x);
			x = runEnd;
		}
	}
	return gaps.Size() < 3 ? -1 : medianOf(gaps);
}

void CCjkDirectionDetector::CollectLetterSizes(ZObj::CArray<int>& sizes, const CCJKLineImageObject* line,
											   bool horizontal) const
{
	if (!(line->Value > rational(1, 2))) {
		return;
	}
	for (int i = 0; i < line->LetterCount(); i++) {
		const CImageObject* letter = line->Letter(i);
		if (kindOf(letter) > rational(9, 20)) {
			sizes.Add(horizontal ? letter->Height() : letter->Width());
		}
	}
}

TCjkTextDirection CCjkDirectionDetector::Decide()
{
	const int sV = roundedScore(ScoreLines(verticalLines));
	const int sH = roundedScore(ScoreLines(horizontalLines));
	if (sV < 200 && sH < 200) {
		return CTD_Undecided;
	}
	if (2 * sH > 3 * sV) {
		return CTD_Horizontal;
	}
	if (2 * sV > 3 * sH) {
		return CTD_Vertical;
	}
	if (sH < 200 && (sV > 400 || (sV > 200 && sH < 100))) {
		return CTD_Vertical;
	}
	const int gV = MedianLetterGap(verticalLines);
	const int gH = MedianLetterGap(horizontalLines);
	if (gV == -1 && gH == -1) {
		const int w = block->Width();
		const int h = block->Height();
		if (w >= h) {
			return CTD_Horizontal;
		}
		return h < 3 * w ? CTD_Undecided : CTD_Vertical;
	}
	ZObj::CArray<int> sizes;
	for (const CImageObject* line = horizontalLines.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
		CollectLetterSizes(sizes, asLine(line), true);
	}
	for (const CImageObject* line = verticalLines.GetFirstChild(); line != nullptr; line = line->GetNextSibling()) {
		CollectLetterSizes(sizes, asLine(line), false);
	}
	if (sizes.Size() < 4) {
		return CTD_Undecided;
	}
	const int m = medianOf(sizes);
	const int t = m / 8;
	const int half = m / 2;
	if (gV <= t && gH <= t) {
		return CTD_Undecided;
	}
	if (gV == -1 && gH < half) {
		return CTD_Horizontal;
	}
	if (gH == -1 && gV < half) {
		return CTD_Vertical;
	}
	if (gV > 2 * gH) {
		return CTD_Horizontal;
	}
	if (2 * gV < gH) {
		return CTD_Vertical;
	}
	return CTD_Undecided;
}

} // namespace DAEmbed_PAVO4
