#include "CjkObjectClassifier.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace DAEmbed_PAVO4 {

using ZObj::int64;
using ZObj::rational;

namespace {

rational R(int64 n, int64 d = 1)
{
	return rational(n, d);
}

bool within(const rational& x, const rational& low, const rational& high)
{
	return low <= x && x <= high;
}

// A box that places a class by aspect (feature 0), width (23) and height (24) only.
TFeatureBox placedBox(int a0, int a1, int b0, int b1, int w0, int w1, int x0, int x1, int h0, int h1, int y0, int y1)
{
	TFeatureBox box;
	for (int i = 0; i < ComponentFeatureCount; i++) {
		box.Bounds[i] = TFeatureBound{i, INT_MIN + 1, 1, INT_MAX, 1};
	}
	box.Bounds[0] = TFeatureBound{0, a0, a1, b0, b1};
	box.Bounds[23] = TFeatureBound{23, w0, w1, x0, x1};
	box.Bounds[24] = TFeatureBound{24, h0, h1, y0, y1};
	return box;
}

const uint32_t WordBits = IOF_Word | IOF_VertWord;
const uint32_t ClassBits = 0x304080bc;
const uint32_t NoPictureCheckBits = 0x3040843d;
const uint32_t LetterClassBits = IOF_LetterClass80 | IOF_LetterClass100 | IOF_LetterClass800;
const uint32_t TextShapeBits = IOF_Word | IOF_HorzLine | IOF_VertWord | IOF_VertLine | IOF_SmallText;

// The rule tests on an object's measures (w and h untransposed, res the resolution).
bool IsHorizontalRule(const CImageObjectParams& p, int64 res)
{
	const int64 w = p.Width(), h = p.Height();
	const rational* P = p.P;
	return within(P[0], R(10), R(3000)) && res / 4 <= w && w <= 12 * res && h <= res / 10 && P[2] > R(2) &&
		   (h < res / 35 || P[1] < R(4) || within(P[1], R(50), R(1000)));
}

bool IsThinHorizontalRule(const CImageObjectParams& p, int64 res)
{
	const int64 w = p.Width(), h = p.Height(), B = p.PixelCount, V = p.TopEdgePixelCount;
	const rational* P = p.P;
	return P[0] >= R(10) && p.HoleCount == 0 && res / 5 < w && w < 12 * res && h < res / 20 && P[2] > R(2) &&
		   (P[1] > R(50) || h < res / 35 || P[1] < R(4)) && R(7, 8) < P[10] && P[10] < R(17, 16) && B < res * V / 50 &&
		   20 * B < w * V;
}

bool IsVerticalRule(const CImageObjectParams& p, int64 res)
{
	const int64 w = p.Width(), h = p.Height();
	const rational* P = p.P;
	return P[0] <= R(1, 10) && P[6] <= R(11, 10) && res / 5 <= h && h <= 40 * res && w <= res / 5 && P[2] <= R(1, 15);
}

} // namespace

const TFeatureBox BoxLargeNarrow = {
	{{0, 7, 55, 127, 100},		 {1, 8175, 7500, 10791, 362},	{2, 6803, 156096, 1173, 1435},
	 {3, 897, 7161, 1173, 1295}, {4, 181, 9594, 4200, 12600},	{5, 29, 35, 56, 7},
	 {6, 27, 29, 1611, 275},	 {7, 29, 35, 653, 113},			{8, 2395, 28224, 1173, 1369},
	 {9, 49, 6105, 2372, 4753},	 {10, 21, 24, 250, 41},			{11, 9, 56, 141, 34},
	 {12, 897, 18600, 336, 495}, {13, 3, 28, 29, 23},			{14, 84, 75, 7980, 421},
	 {15, 65, 55, 331, 42},		 {16, 0, 17, 297, 29},			{17, 0, 17, 600, 34},
	 {18, 0, 28, 297, 44},		 {19, 0, 28, 600, 114},			{20, 0, 28, 9, 44},
	 {21, 0, 221, 15, 412},		 {22, 3488, 84, 1458944, 2295}, {23, 900, 150, 350, 1},
	 {24, 26, 1, 300, 1}}};
const TFeatureBox BoxLargeWide = placedBox(127, 100, 375, 100, 5100, 150, 1557, 3, 26, 1, 26550, 150);
const TFeatureBox BoxLargeLong = placedBox(375, 100, 100, 1, 1575, 15, 1065, 1, 26, 1, 200, 1);
const TFeatureBox BoxMediumNarrow = placedBox(155, 1000, 13, 10, 150, 150, 4800, 150, 1500, 150, 3900, 150);
const TFeatureBox BoxMediumWide = placedBox(26, 20, 215, 100, 1950, 150, 8250, 150, 1500, 150, 3900, 150);
const TFeatureBox BoxMediumWider = placedBox(43, 20, 31, 10, 3300, 150, 12000, 150, 1500, 150, 3900, 150);
const TFeatureBox BoxMediumLong = placedBox(62, 20, 41, 10, 4650, 150, 15900, 150, 1500, 150, 3900, 150);
const TFeatureBox BoxMediumVeryLong = placedBox(82, 20, 100, 1, 6150, 150, 1108, 1, 1500, 150, 3900, 150);
const TFeatureBox BoxSmall = placedBox(1, 5, 21, 10, 150, 200, 1500, 150, 150, 200, 9, 1);
const TFeatureBox BoxAny = placedBox(1, 16, 73, 1, 150, 150, 265, 1, 150, 200, 10950, 150);

void CComponentClassifier::Init(const rational& scale, int32_t resolution)
{
	Scale = scale;
	Resolution = resolution;
}

void CComponentClassifier::Classify(const ZObj::CRect& rect, const int* m, uint32_t& flags) const
{
	rational F[ComponentFeatureCount];
	ComputeComponentFeatures(rect, m, Scale, F);
	const int64 res = Resolution;
	const int64 w = rect.Width(), h = rect.Height();
	const int64 B = m[MW_Black], H = m[MW_HorzRuns], V = m[MW_VertRuns], L = m[MW_LongestRun], P = m[MW_Loops];
	enum { SmallLetterCheck, Fallback, PostChecks } next = SmallLetterCheck;
	if (F[24] > R(26)) {
		if (F[0] < R(127, 100)) {
			if (FeaturesInBox(F, BoxLargeNarrow)) {
				flags |= IOF_LetterClass80 | IOF_LetterClass800;
				const bool plainBar = L == w && P == 0 && 7 * B < std::llabs(h * L) && 15 * H < 16 * h &&
									  15 * B < 2 * L * H && 15 * B < 2 * h * V;
				if (!plainBar) {
					flags |= IOF_VertWord;
				}
			}
		} else if (F[0] < R(375, 100)) {
			if (FeaturesInBox(F, BoxLargeWide)) {
				flags |= 0x1880;
			}
		} else if (FeaturesInBox(F, BoxLargeLong)) {
			flags |= 0x3880;
		}
	} else if (F[24] < R(10)) {
		if (F[0] < R(21, 10) && F[24] < R(9) && FeaturesInBox(F, BoxSmall)) {
			flags |= IOF_LetterClass8000;
			next = PostChecks;
		}
	} else if (F[0] <= R(13, 10)) {
		if (FeaturesInBox(F, BoxMediumNarrow)) {
			flags |= 0x180;
			const bool dot = F[6] == R(1) && F[10] == R(1) && F[16] == R(0) && 50 * L < res;
			if (!dot) {
				flags |= 0x380;
				const bool wideThin = F[0] > R(1) && F[10] < R(2);
				const bool strokeLike = F[14] < R(6) && ((F[1] > R(534, 100) && F[6] < R(988, 1000)) ||
														 (F[1] > R(5034, 1000) && F[11] > R(1776, 1000)));
				if (!wideThin && !strokeLike) {
					flags |= IOF_SmallText;
				}
			}
		}
	} else if (F[0] <= R(215, 100)) {
		if (FeaturesInBox(F, BoxMediumWide)) {
			flags |= 0x180;
			if (!(F[1] > R(638, 100) && F[0] > R(187, 100))) {
				flags |= IOF_Word;
			}
		}
	} else if (F[0] <= R(31, 10)) {
		if (FeaturesInBox(F, BoxMediumWider)) {
			flags |= 0x380;
		}
	} else if (F[0] <= R(41, 10)) {
		if (FeaturesInBox(F, BoxMediumLong)) {
			flags |= 0x380;
		}
	} else if (FeaturesInBox(F, BoxMediumVeryLong)) {
		flags |= 0x780;
	}

	if (next == SmallLetterCheck) {
		next = Fallback;
		const bool hasWord = (flags & WordBits) != 0;
		const bool smallText = (flags & IOF_SmallText) != 0;
		bool dotMark = false;
		if ((flags & IOF_LetterClass8000) == 0 && (!hasWord || smallText) && w <= res / 3 && F[0] <= R(20) &&
			F[3] >= R(13, 40) && F[6] >= R(9, 10)) {
			if (!(F[6] > R(11, 10) || F[0] < R(1, 2) || h > res / 3 || F[16] > R(2))) {
				dotMark = true;
			} else if (F[0] < R(1, 4) && !(F[0] < R(1, 8) || 9 * h >= 4 * res) && F[6] < R(5, 4)) {
				dotMark = true;
			}
		}
		if (dotMark) {
			if (hasWord && smallText) {
				const bool keep = (within(F[0], R(1), R(11, 10)) && within(F[13], R(1), R(11, 10))) ||
								  (F[0] <= R(9, 10) && F[4] <= R(2, 3) && F[14] >= R(135, 100) && F[9] <= R(1, 4) &&
								   F[1] <= R(34, 10));
				if (!keep) {
					flags = 0;
				}
			} else {
				flags = 0;
			}
			flags |= IOF_LetterClass8000;
			next = PostChecks;
		}
	}
	if (next == Fallback && (flags & (IOF_LetterClass80 | IOF_LetterClass8000)) == 0 && FeaturesInBox(F, BoxAny)) {
		flags |= 0x180;
	}
	// Post-checks: the height in 1/150 inch against the resolution / 25 and / 15.
	if ((flags & IOF_LetterClass100) != 0 && (flags & WordBits) == 0 && within(F[24], R(res, 25), R(res, 15)) &&
		F[0] > R(3)) {
		flags |= IOF_Word;
	}
	if ((flags & IOF_LetterClass100) != 0 && (flags & WordBits) == 0 && F[24] < R(res, 25) && F[0] > R(15) &&
		R(2, 5) < F[3] && F[3] < R(3, 5)) {
		flags = IOF_HorzSeparator | IOF_SeparatorMark;
	}
}

void CCjkObjectClassifier::Init(int32_t resolution, bool horizontal)
{
	Resolution = resolution;
	Horizontal = horizontal;
}

void CCjkObjectClassifier::ClassifyObject(CImageObject* object) const
{
	const rational scale = ComponentScale(Resolution);
	CComponentClassifier cascade;
	cascade.Init(scale, Resolution);
	const ZObj::CRect rect =
		Horizontal ? object->Rect() : ZObj::CRect(object->top, object->left, object->bottom, object->right);
	int words[MW_Count];
	CopyMeasurementWords(*object, words);
	cascade.Classify(rect, words, object->KindFlags);
	if ((object->KindFlags & WordBits) == WordBits) {
		return;
	}
	const CImageObjectParams p(*object, scale);
	if (IsHorizontalRule(p, Resolution) || IsThinHorizontalRule(p, Resolution)) {
		object->KindFlags = IOF_HorzSeparator;
	} else if (IsVerticalRule(p, Resolution)) {
		object->KindFlags = IOF_VertSeparator;
	}
}

void CCjkObjectClassifier::CheckPictureCandidate(CImageObject* object) const
{
	const int64 w = object->Width(), h = object->Height();
	if (w <= 0 || h <= 0) {
		return;
	}
	std::unique_ptr<CImageObject> merged(new CImageObject(object->Rect()));
	const bool textLike = (object->KindFlags & IOM_AnyWordOrParagraph) != 0;
	int64 inner = 0;
	int64 innerArea = 0;
	int64 joined = 0;
	CollectPictureCandidateSiblings(object, *merged, inner, innerArea, joined);
	// round(2w / h), at least 1.
	const int64 q = std::max<int64>(1, (2 * w + h / 2) / h);
	if (inner > q && 2 * innerArea > w * h) {
		object->KindFlags = IOF_Picture;
	} else if (inner > std::min<int64>(20, 2 * std::max<int64>(2, w / h)) ||
			   (inner >= 2 && (4 * innerArea > w * h || 11 * innerArea > 4 * std::max(w, h) * h))) {
		object->KindFlags = textLike ? (object->KindFlags & LetterClassBits) : IOF_Picture;
	}
	if (joined > 0 && (object->KindFlags & (IOF_LetterClass100 | IOF_LetterClass800)) != 0) {
		ClassifyObject(merged.get());
		object->KindFlags = (object->KindFlags | merged->KindFlags) & ~static_cast<uint32_t>(IOF_Picture);
	}
}

void CCjkObjectClassifier::CheckCoveredObjects(CImageObject* container, const CImageObject* companions) const
{
	const CImageObject* cursor = companions->GetFirstChild();
	for (CImageObject* q = container->GetFirstChild(); q != nullptr; q = q->GetNextSibling()) {
		const int64 w = q->Width(), h = q->Height();
		if ((q->KindFlags & IOF_HorzLine) != 0 || std::min(w, h) <= Resolution / 8) {
			continue;
		}
		while (cursor != nullptr && cursor->top < q->top) {
			cursor = cursor->GetNextSibling();
		}
		if (cursor == nullptr) {
			return;
		}
		int64 f = 0, s = 0, i = 0;
		for (const CImageObject* o = cursor; o != nullptr && o->top <= q->bottom; o = o->GetNextSibling()) {
			if (o->left >= q->left && o->right <= q->right && o->bottom <= q->bottom) {
				f += o->PixelCount;
				s += o->RunCount;
				i++;
			}
		}
		if (i == 0) {
			continue;
		}
		f += q->PixelCount;
		const int64 v = (q->RunCount - s) * h;
		if (100 * f > 99 * w * h || f > 5 * v) {
			q->KindFlags = IOF_Picture | (q->KindFlags & IOF_Persistent);
		}
		if (f > 4 * v) {
			q->KindFlags &= ~TextShapeBits;
		}
	}
}

void CCjkObjectClassifier::ClassifyChildren(CImageObject* container, const CImageObject* companions) const
{
	for (CImageObject* c = container->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		ClassifyObject(c);
	}
	for (CImageObject* c = container->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if ((c->KindFlags & ClassBits) == 0) {
			c->KindFlags = IOF_Picture;
		} else if ((c->KindFlags & NoPictureCheckBits) == 0 && std::min(c->Width(), c->Height()) > Resolution / 8) {
			CheckPictureCandidate(c);
		}
	}
	if (companions != nullptr) {
		CheckCoveredObjects(container, companions);
	}
}

} // namespace DAEmbed_PAVO4
