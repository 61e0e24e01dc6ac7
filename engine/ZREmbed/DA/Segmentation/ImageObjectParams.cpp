#include "ImageObjectParams.h"

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

using ZObj::int64;
using ZObj::rational;

void CopyMeasurementWords(const CImageObject& object, int* words)
{
	words[MW_Black] = object.PixelCount;
	words[MW_HorzRuns] = object.RunCount;
	words[MW_VertRuns] = object.TopEdgePixelCount;
	words[MW_LongestRun] = object.MaxRunLength;
	words[MW_Loops] = object.HoleCount;
}

CImageObjectParams::CImageObjectParams(const CImageObject& source, const rational& scale) : MeanRun32(0)
{
	SetRect(source.Rect());
	PixelCount = source.PixelCount;
	RunCount = source.RunCount;
	TopEdgePixelCount = source.TopEdgePixelCount;
	MaxRunLength = source.MaxRunLength;
	HoleCount = source.HoleCount;
	const int64 w = Width(), h = Height(), B = PixelCount, H = RunCount, V = TopEdgePixelCount, L = MaxRunLength;
	const int64 loops = HoleCount;
	const int64 M = std::max(w, h);
	const int64 area = std::llabs(w * h);
	P[0] = rational(w, h);
	P[1] = rational(B, H);
	P[2] = rational(static_cast<int64>(P[1].Numerator()), h * P[1].Denominator());
	P[3] = rational(B, area);
	P[4] = rational(H, area);
	P[5] = rational(H, w);
	P[6] = rational(H, h);
	P[7] = rational(H, M);
	P[8] = rational(B, M * M);
	P[9] = rational(area - B, h * (h + H));
	P[10] = rational(V, w);
	P[11] = rational(V, H);
	P[12] = rational(B, h * V);
	P[13] = rational(L, h);
	P[14] = rational(L * std::max(H, V), B);
	P[15] = rational(H + V, M);
	if (loops >= 1) {
		const int64 m = std::min(H, V);
		const int64 left = h - RoundedMeanRun(P[1].Numerator(), P[1].Denominator());
		P[16] = rational(loops * h, w);
		P[17] = rational(left * loops, w);
		P[18] = rational(loops * h, m);
		P[19] = rational(left * loops, m);
		P[20] = rational(loops, m);
		P[21] = rational(loops, B);
	}
	if (H + V == 0) {
		(void)rational(B, H + V); // raises the divide-by-zero check error
	}
	MeanRun32 = static_cast<int32_t>(B * 32 / (H + V));
	P[1] = rational(static_cast<int64>(P[1].Numerator()) * scale.Denominator(),
					static_cast<int64>(P[1].Denominator()) * scale.Numerator());
	P[4] = rational(static_cast<int64>(P[4].Numerator()) * scale.Numerator(),
					static_cast<int64>(P[4].Denominator()) * scale.Denominator());
}

void CollectPictureCandidateSiblings(const CImageObject* object, CImageObject& merged, ZObj::int64& inner,
									 ZObj::int64& innerArea, ZObj::int64& joined)
{
	merged.PixelCount = object->PixelCount;
	merged.RunCount = object->RunCount;
	merged.TopEdgePixelCount = object->TopEdgePixelCount;
	merged.MaxRunLength = object->MaxRunLength;
	merged.HoleCount = object->HoleCount;
	const int64 runs = static_cast<int64>(object->RunCount) + object->TopEdgePixelCount;
	// Mean run length; an object without runs has none.
	const int64 t = runs == 0 ? 0 : object->PixelCount / runs;
	const bool textLike = (object->KindFlags & IOM_AnyWordOrParagraph) != 0;
	const int64 w = object->Width(), h = object->Height();
	const int64 J = textLike ? std::min(w, h) / 4 : 0;
	inner = 0;
	innerArea = 0;
	joined = 0;
	for (const CImageObject* s = object->GetNextSibling(); s != nullptr && s->top < object->bottom;
		 s = s->GetNextSibling()) {
		const int64 sw = s->Width(), sh = s->Height();
		if (s->left >= object->left && s->top >= object->top && s->right <= object->right &&
			s->bottom <= object->bottom && 8 * std::max(sw, sh) > t) {
			inner++;
			innerArea += (std::min<int64>(s->HoleCount, 1) + 1) * sw * sh;
		}
		const int32_t cx = (s->left + s->right) / 2;
		const int32_t cy = (s->top + s->bottom) / 2;
		if (!(object->left <= cx && cx < object->right && object->top <= cy && cy < object->bottom)) {
			continue;
		}
		if (object->left - J <= s->left && object->top <= s->top && s->bottom <= object->bottom &&
			s->right <= object->right + J && 4 * sh < 3 * h) {
			if ((s->KindFlags & 0x49200) == IOF_LetterClass8000 && 8 * std::max(sw, sh) <= std::min(w, h)) {
				continue;
			}
			merged.PixelCount += s->PixelCount;
			merged.RunCount += s->RunCount;
			merged.TopEdgePixelCount += s->TopEdgePixelCount;
			merged.HoleCount += s->HoleCount;
			merged.MaxRunLength = std::max(merged.MaxRunLength, s->MaxRunLength);
			joined++;
		}
	}
}

} // namespace DAEmbed_PAVO4
