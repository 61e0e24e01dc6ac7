#include "ObjectClassifier.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace DAEmbed_PAVO4 {

using ZObj::int64;
using ZObj::rational;

namespace {

typedef __int128 int128;

rational R(int64 n, int64 d = 1)
{
	return rational(n, d);
}

bool within(const rational& x, const rational& low, const rational& high)
{
	return low <= x && x <= high;
}

// count * P21 * res < k * P0, exactly.
bool loopDensityBelow(int64 count, const rational& p21, int64 res, int64 k, const rational& p0)
{
	return static_cast<int128>(count) * res * p21.Numerator() * p0.Denominator() <
		   static_cast<int128>(k) * p0.Numerator() * p21.Denominator();
}

int32_t resolution()
{
	return CDAParameters::Current().Resolution;
}

const uint32_t WordBits = IOF_Word | IOF_VertWord;
// Children with none of these become pictures; letter classes, rules and the group bits keep them.
const uint32_t ClassBits = 0x304080bc;
// Children with none of these and a sizeable extent are checked as enclosing pictures.
const uint32_t NoPictureCheckBits = 0x3040843d;
const uint32_t TextShapeBits = IOF_Word | IOF_HorzLine | IOF_VertWord | IOF_VertLine | IOF_SmallText;
const uint32_t LetterClassBits = IOF_LetterClass80 | IOF_LetterClass100 | IOF_LetterClass800;

} // namespace

void CGeneralObjectClassifier::Init(IObjectLetterCheck* letterCheck, bool altThresholds)
{
	LetterCheck = letterCheck;
	AltThresholds = altThresholds;
}

void CGeneralObjectClassifier::Run(CImageObject* container, CImageObject* companions, void* options)
{
	ClassifyChildren(container);
	if (LetterCheck != nullptr) {
		for (CImageObject* c = container->GetFirstChild(); c != nullptr;) {
			CImageObject* next = c->GetNextSibling();
			LetterCheck->Check(c, options);
			c = next;
		}
		container->SortChildrenByPosition();
	}
	if (CDAParameters::Current().ClassifierStepEnabled) {
		MarkTextChildren(container);
	}
	ResolvePictures(container, companions);
}

void CGeneralObjectClassifier::ClassifyChildren(CImageObject* container)
{
	const rational scale = ComponentScale(resolution());
	for (CImageObject* c = container->GetFirstChild(); c != nullptr;) {
		CImageObject* next = c->GetNextSibling();
		ClassifyObject(c, scale);
		c = next;
	}
}

bool CGeneralObjectClassifier::IsSmallTextShape(const CImageObjectParams& p) const
{
	const int64 H = p.RunCount, V = p.TopEdgePixelCount;
	return p.P[0] <= R(2) && within(p.P[7], R(95, 100), R(24, 10)) && within(p.P[5], R(9, 10), R(10)) &&
		   within(p.P[8], R(1, 10), R(69, 100)) && within(p.P[2], R(1, 20), R(2, 5)) && p.P[11] <= R(5, 2) &&
		   p.P[16] <= R(32, 10) && p.P[19] <= R(2) && p.PixelCount < H * std::max(H, V) / 2;
}

bool CGeneralObjectClassifier::isRule(const CImageObjectParams& p, uint32_t& bit) const
{
	const int64 res = resolution();
	const int64 w = p.Width(), h = p.Height(), B = p.PixelCount, H = p.RunCount, V = p.TopEdgePixelCount;
	const rational* P = p.P;
	if (within(P[0], R(10), R(3000)) && res / 4 <= w && w <= 12 * res && h <= res / 10 && P[2] > R(2) &&
		(P[1] < R(4) || h < res / 35 || within(P[1], R(50), R(1000)))) {
		bit = IOF_HorzSeparator;
		return true;
	}
	if (p.HoleCount == 0 && P[0] >= R(10) && res / 5 < w && w < 12 * res && h < res / 20 && P[2] > R(2) &&
		!(P[1] >= R(4) && h >= res / 35 && P[1] <= R(50)) && R(7, 8) < P[10] && P[10] < R(17, 16) && B < V * res / 50 &&
		20 * B < w * V) {
		bit = IOF_HorzSeparator;
		return true;
	}
	if (P[0] <= R(1, 10) && P[6] <= R(11, 10) && res / 5 <= h && h <= 40 * res && w <= res / 5 && P[2] <= R(1, 15)) {
		bit = IOF_VertSeparator;
		return true;
	}
	if (p.HoleCount == 0 && P[0] <= R(1, 10) && P[6] <= R(11, 10) && res / 10 < h && h < 40 * res && w < res / 20 &&
		P[2] <= R(1, 15) && B < H * res / 50) {
		bit = IOF_VertSeparator;
		return true;
	}
	return false;
}

bool CGeneralObjectClassifier::passesWordTest(const CImageObjectParams& p) const
{
	const int64 res = resolution();
	const int64 w = p.Width(), h = p.Height(), B = p.PixelCount, H = p.RunCount, V = p.TopEdgePixelCount;
	const int64 L = p.MaxRunLength, loops = p.HoleCount;
	const rational* P = p.P;
	// Compact filled shapes (dots, small squares) are words at once.
	if (P[3] >= R(9, 10) && within(P[0], R(1, 8), R(2, 7)) && R(19, 20) < P[6] && P[6] < R(21, 20) &&
		w >= std::max<int64>(2, res / 70)) {
		return true;
	}
	if (!(within(P[2], R(1, 20), R(4, 5)) && within(P[5], R(1, 2), pick(R(4), R(13, 3))) &&
		  (P[0] < R(2) || within(P[5], R(2, 3), pick(R(31, 10), R(32, 10)))) && P[7] <= pick(R(32, 10), R(362, 100)) &&
		  within(P[11], pick(R(1, 4), R(4, 17)), R(5, 2)) && P[12] >= R(1, 20) &&
		  within(P[15], R(1), pick(R(5), R(690, 100))))) {
		return false;
	}
	if (loops > 2 && (P[16] > pick(R(4), R(64, 10)) || P[17] > pick(R(26, 10), R(52, 10)) ||
					  (P[0] <= R(4) && P[18] >= pick(R(25, 10), R(31, 10))))) {
		return false;
	}
	if (!(P[19] <= pick(R(18, 10), R(26, 10)) && P[20] < pick(R(1, 5), R(4, 17)) &&
		  loopDensityBelow(V + H, P[21], res, pick(300, 684), P[0]) && p.MeanRun32 > 17)) {
		return false;
	}
	const int64 M = std::max(w, h);
	if (H >= M * 3 / 2) {
		const int64 across = V * std::min(2 * h, w);
		if (AltThresholds ? 24 * across >= 75 * h * H : across >= 3 * h * H) {
			return false;
		}
	}
	if (!(B < H * std::max(H, V) * 3 / 4 && h * w / 10 < B - L && M / 2 < H + V - L &&
		  w - h < 2 * std::max<int64>(0, H / 8 + V - L))) {
		return false;
	}
	return 6 * w < 5 * V || P[11] < R(3, 2);
}

bool CGeneralObjectClassifier::passesVertWordTest(const CImageObjectParams& p, const rational& r) const
{
	const int64 res = resolution();
	const int64 w = p.Width(), h = p.Height(), B = p.PixelCount, H = p.RunCount, V = p.TopEdgePixelCount;
	const int64 L = p.MaxRunLength, loops = p.HoleCount;
	const int64 M = std::max(w, h);
	const rational* P = p.P;
	if (!(res / 8 <= h && h <= 3 * res && within(P[2], R(1, 20), R(78, 100)) && P[5] >= R(9, 10))) {
		return false;
	}
	if (P[5] > R(5) && (P[5] > R(7) || P[0] >= R(1, 2))) {
		return false;
	}
	if (!(P[0] < R(2) || within(P[5], R(1), R(4)))) {
		return false;
	}
	if (P[0] >= R(3, 4) && h >= res / 4 && P[3] >= R(3, 4) && (P[5] < R(1) || P[5] > R(4))) {
		return false;
	}
	if (!(P[7] <= R(23, 5) && P[3] >= R(1, 10) &&
		  (P[0] < R(1) || loops + B < w * r.Numerator() * h / r.Denominator()))) {
		return false;
	}
	if (!(P[11] <= R(3) && (P[11] >= R(1, 4) || (P[0] < R(1, 2) && P[11] >= R(1, 6))) && 3 * V < 8 * M &&
		  within(P[15], R(1), R(6)))) {
		return false;
	}
	if (loops > 2 && h <= res / 4 && (P[19] > R(2) || P[20] > R(1, 5))) {
		return false;
	}
	if (!(P[20] <= R(1, 4) && P[21] <= R(1, 25) && loopDensityBelow(V + H, P[21], res, 450, P[0]) &&
		  p.MeanRun32 > 40)) {
		return false;
	}
	const int64 S = H + V;
	if (S == 0 || !(4 * (S - 2 * loops) < 26 * (M - B / S) && (S - loops) * h < 30 * B &&
					B + loops < r.Numerator() * h * M / r.Denominator())) {
		return false;
	}
	const int64 T = std::min(3 * h, w) * (V - loops);
	const int64 U = (H - loops) * h;
	if (!(std::min(2 * h, w) * 2 * (V - loops) < pick<int64>(5, 7) * U && (H < 3 * M || T < 2 * U) &&
		  (2 * H < 5 * M || 9 * T < 20 * U))) {
		return false;
	}
	if (S >= 4 * M) {
		const int64 m = V == 0 ? 0 : RoundedMeanRun(static_cast<int>(B), static_cast<int>(V));
		if (std::min(4 * (h - m), w) * 2 * (V - loops) >= 6 * (m + h) * (H - loops)) {
			return false;
		}
	}
	if (!(B + loops < 2 * (H - loops) * std::max(H - loops, V - loops) / 3 &&
		  std::min(2 * h, L) * (S - loops) < 20 * B && M / 2 < S - L &&
		  w - h < 2 * std::max<int64>(0, H / 8 + V - L))) {
		return false;
	}
	return !(6 * w >= 5 * V && P[11] >= R(3, 2));
}

void CGeneralObjectClassifier::ClassifyObject(CImageObject* object, const rational& scale)
{
	const CImageObjectParams p(*object, scale);
	const int64 res = resolution();
	const int64 w = p.Width(), h = p.Height();
	const rational* P = p.P;
	uint32_t& flags = object->KindFlags;

	// Letter gate; shapes that fail it may still be rules.
	const bool letterLike = res / 35 <= h && h <= 4 * res && P[1] <= R(30) && P[3] >= R(1, 20) && P[5] >= R(1, 2) &&
							within(P[0], R(1, 10), pick(R(64), R(128))) && P[2] <= R(5, 4) &&
							P[9] <= pick(R(3, 4), R(1)) && P[13] <= R(8) && P[14] <= R(20) &&
							within(P[11], R(1, 10), R(4)) && P[21] <= R(1, 8) && P[10] <= pick(R(10, 3), R(13, 3)) &&
							P[16] <= R(30);
	if (!letterLike) {
		uint32_t bit = 0;
		if (isRule(p, bit)) {
			flags |= bit;
		}
	} else {
		flags |= IOF_LetterClass80;
		const bool class100 = h >= res / 25 && P[1] <= pick(R(6), R(617, 100)) && P[3] >= R(1, 10) &&
							  (P[3] < R(9, 10) || (P[0] <= R(2, 7) && R(19, 20) < P[6] && P[6] < R(21, 20))) &&
							  P[10] >= R(1, 2);
		if (class100) {
			flags |= IOF_LetterClass100;
			if (h <= res / 3 && passesWordTest(p)) {
				const uint32_t before = flags;
				flags |= IOF_Word;
				if (within(P[0], R(3), R(16)) && P[2] <= R(55, 100) && within(P[5], R(1), R(5, 2)) &&
					within(P[12], R(1, 15), R(1, 2)) && P[9] <= R(5, 8) && P[15] <= R(4) && P[11] <= R(1) &&
					P[10] <= R(2)) {
					flags = before | IOF_Word | IOF_HorzLine;
				} else if (IsSmallTextShape(p)) {
					flags = before | IOF_Word | IOF_SmallText;
				}
			}
		}
		if ((flags & WordBits) == 0 && P[5] <= R(10) && P[5] >= pick(R(8, 10), R(78, 100)) && P[4] <= R(2, 5) &&
			P[10] >= R(1, 2)) {
			flags |= IOF_LetterClass800;
			if (passesVertWordTest(p, pick(R(3, 4), R(41, 50)))) {
				flags |= IOF_VertWord;
				if (h <= 4 * res / 3 && within(P[0], R(3), R(16)) && within(P[5], R(1), R(2)) && P[3] <= R(7, 10) &&
					within(P[12], R(1, 20), R(1, 2)) && P[9] <= R(5, 8) && P[15] <= R(4) && P[11] <= R(1) &&
					P[10] <= R(2) && P[16] <= R(2) && (P[0] > R(4) || P[18] <= R(2))) {
					flags |= IOF_VertLine;
				} else if (IsSmallTextShape(p)) {
					flags |= IOF_SmallText;
				}
			}
		}
	}
	if (within(P[0], R(1, 2), R(20)) && P[3] >= R(3, 10) && P[6] <= pick(R(5, 3), R(10, 3)) && h <= res / 3 &&
		w <= res / 3 && P[16] <= R(2)) {
		flags |= IOF_LetterClass8000;
	}
}

void MarkTextObject(CImageObject* object, const rational& scale)
{
	if ((object->KindFlags & WordBits) != 0) {
		return;
	}
	const CImageObjectParams p(*object, scale);
	const int64 res = resolution();
	const int64 h = p.Height();
	const rational* P = p.P;
	uint32_t& flags = object->KindFlags;
	if (!(res / 35 <= h && h <= 4 * res && P[1] <= R(30) && P[3] >= R(1, 20) && within(P[0], R(1, 10), R(64)) &&
		  P[2] <= R(3, 2) && P[9] <= R(3, 4) && P[13] <= R(8) && P[14] <= R(20) && within(P[11], R(1, 10), R(5)) &&
		  P[21] <= R(1, 8))) {
		return;
	}
	flags |= IOF_LetterClass80;
	if (!(h >= res / 25 && P[1] <= R(15) && P[3] >= R(1, 10) && P[10] >= R(1, 2))) {
		return;
	}
	flags |= IOF_LetterClass100;
	if (h > res / 3) {
		return;
	}
	const uint32_t before = flags;
	flags |= IOF_Word;
	if (within(P[0], R(3), R(16)) && P[2] <= R(55, 100) && within(P[5], R(1), R(5, 2)) &&
		within(P[12], R(1, 15), R(1, 2)) && P[9] <= R(5, 8) && P[15] <= R(4) && P[11] <= R(1) && P[10] <= R(2)) {
		flags = before | IOF_Word | IOF_HorzLine;
	} else if (CGeneralObjectClassifier().IsSmallTextShape(p)) {
		flags = before | IOF_Word | IOF_SmallText;
	}
}

void MarkTextChildren(CImageObject* container)
{
	const rational scale = ComponentScale(resolution());
	for (CImageObject* c = container->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		MarkTextObject(c, scale);
	}
}

void CGeneralObjectClassifier::CheckPictureCandidate(CImageObject* object)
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
	const int64 q = std::max<int64>(1, 2 * w / h);
	if (inner > q && 2 * innerArea > w * h) {
		object->KindFlags = IOF_Picture;
	} else if (inner > std::min<int64>(20, 2 * std::max<int64>(2, w / h)) ||
			   (inner >= 2 && (4 * innerArea > w * h || 11 * innerArea > 4 * std::max(w, h) * h))) {
		object->KindFlags = textLike ? (object->KindFlags & LetterClassBits) : IOF_Picture;
	}
	if (!AltThresholds && joined > 0 && (object->KindFlags & (IOF_LetterClass100 | IOF_LetterClass800)) != 0) {
		ClassifyObject(merged.get(), ComponentScale(resolution()));
		object->KindFlags &= merged->KindFlags;
	}
}

void CGeneralObjectClassifier::ResolvePictures(CImageObject* container, CImageObject* companions)
{
	const int32_t res = resolution();
	for (CImageObject* c = container->GetFirstChild(); c != nullptr;) {
		CImageObject* next = c->GetNextSibling();
		if ((c->KindFlags & ClassBits) == 0) {
			c->KindFlags = IOF_Picture;
		} else if ((c->KindFlags & NoPictureCheckBits) == 0 && std::min(c->Width(), c->Height()) > res / 8) {
			CheckPictureCandidate(c);
		}
		c = next;
	}
	if (companions != nullptr) {
		CheckCoveredObjects(container, companions);
	}
}

void CGeneralObjectClassifier::CheckCoveredObjects(CImageObject* container, CImageObject* companions)
{
	const int32_t res = resolution();
	const CImageObject* cursor = companions->GetFirstChild();
	for (CImageObject* q = container->GetFirstChild(); q != nullptr; q = q->GetNextSibling()) {
		const int64 w = q->Width(), h = q->Height();
		if ((q->KindFlags & IOF_HorzLine) != 0 || std::min(w, h) <= res / 8) {
			continue;
		}
		while (cursor != nullptr && cursor->top < q->top) {
			cursor = cursor->GetNextSibling();
		}
		if (cursor == nullptr) {
			return;
		}
		int64 f = 0, s = 0, i = 0, c = 0, a = 0, k = 0;
		for (const CImageObject* o = cursor; o != nullptr && o->top <= q->bottom; o = o->GetNextSibling()) {
			if (!(o->left >= q->left && o->right <= q->right && o->bottom <= q->bottom && o->top >= q->top)) {
				continue;
			}
			f += o->PixelCount;
			s += o->RunCount;
			i++;
			const int64 ow = o->Width(), oh = o->Height();
			c += std::max(ow, oh) > 2 ? 1 : 0;
			if (3 * oh < 2 * static_cast<int64>(o->RunCount) || 3 * ow < 2 * static_cast<int64>(o->TopEdgePixelCount)) {
				a += ow * oh;
				k++;
			}
		}
		if (i == 0) {
			continue;
		}
		f += q->PixelCount;
		const int64 v = (q->RunCount - s) * h;
		// g = max(w / h, 2 / 3): c > n * g compared exactly.
		auto exceeds = [&](int64 n) { return 3 * h * c > n * std::max(3 * w, 2 * h); };
		if (100 * f > 99 * w * h || f > 5 * v || exceeds(5) || w * h < 6 * a || w * h < 5 * a * k) {
			q->KindFlags = IOF_Picture | (q->KindFlags & IOF_Persistent);
		}
		if (f > 4 * v || exceeds(3)) {
			q->KindFlags &= ~TextShapeBits;
		}
	}
}

} // namespace DAEmbed_PAVO4
