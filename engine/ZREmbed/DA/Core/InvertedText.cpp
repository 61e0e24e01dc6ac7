#include "InvertedText.h"

#include <algorithm>
#include <cstdint>

namespace DAEmbed_PAVO4 {

using PAVO4::CBandRegion;
using PAVO4::TBandInterval;
using PAVO4::TRleRun;
using ZObj::CRect;
using ZObj::rational;

namespace {

// floor((x * n + floor(d / 2)) / d): x times the ratio, to the nearest integer.
int64_t nearest(int64_t x, const rational& p)
{
	const int64_t d = p.Denominator();
	const int64_t sum = x * p.Numerator() + d / 2;
	return sum >= 0 ? sum / d : -((-sum + d - 1) / d);
}

// a times the ratio is below b, on cross products.
bool timesBelow(int64_t a, const rational& p, int64_t b)
{
	return a * p.Numerator() < b * p.Denominator();
}

// x reaches the share p of the total: x >= total * p.
bool reachesShare(int64_t x, int64_t total, const rational& p)
{
	return x * p.Denominator() >= total * p.Numerator();
}

int64_t areaInRect(const CBandRegion& region, const CImageObject& object)
{
	if (object.right <= object.left || object.bottom <= object.top) {
		return 0;
	}
	return region.GetAreaInRect(object.Rect());
}

// Counts of one side (black or white) of the row verdict.
struct TRowSide {
	int64_t Full = 0;
	int64_t High = 0;
	int64_t Low = 0;
	int64_t Long = 0;

	void CountRow(int64_t filled, int64_t fullT, int64_t highT, int64_t lowT)
	{
		if (filled > fullT) {
			Full++;
		} else if (filled > highT) {
			High++;
		} else if (filled > lowT) {
			Low++;
		}
	}
	// Decided and weak rows: a side with enough full rows counts only those as decided.
	void Split(int64_t height, const rational& countable, int64_t& decided, int64_t& weak) const
	{
		if (reachesShare(Full, height, countable)) {
			decided = Full;
			weak = Low + High;
		} else {
			decided = Full + High;
			weak = Low;
		}
	}
};

} // namespace

TInversionVerdict JudgeInversionByObjects(const CInversionDetectorParams& params, const CBandRegion& region,
										  const CImageObject& objects, const CImageObject& areas)
{
	const int64_t a = region.GetArea();
	const int32_t bottom = region.GetBottom();
	int64_t covered = 0;
	for (const CImageObject* area = areas.GetFirstChild(); area != nullptr && area->top < bottom;
		 area = area->GetNextSibling()) {
		covered += areaInRect(region, *area);
	}
	if (timesBelow(a, params.AreaCover, covered)) {
		return IV_SurelyInverted;
	}
	int64_t normal = 0;
	int64_t inverted = 0;
	for (const CImageObject* o = objects.GetFirstChild(); o != nullptr && o->top < bottom; o = o->GetNextSibling()) {
		if ((o->KindFlags & IOF_LetterClass8000) != 0 ||
			(o->KindFlags & (IOF_SmallText | IOF_VertLine | IOF_HorzLine)) == 0) {
			continue;
		}
		((o->KindFlags & IOF_Inverted) != 0 ? inverted : normal) += areaInRect(region, *o);
	}
	const int64_t hi = nearest(a, params.StrongShare);
	const int64_t lo = nearest(a, params.WeakShare);
	const bool invertedWins = timesBelow(normal, params.InvertedOverNormal, inverted);
	if (normal > hi || inverted > hi) {
		return invertedWins ? IV_SurelyInverted : IV_SurelyNormal;
	}
	if (normal > lo || inverted > lo) {
		return invertedWins ? IV_RatherInverted : IV_RatherNormal;
	}
	return IV_Undecided;
}

TInversionVerdict JudgeInversionByRows(const CInversionDetectorParams& params, const CBandRegion& region,
									   const CHugeRLEImage& image, int32_t resolution)
{
	const CRect box = region.GetBoundingRect();
	const int64_t w = static_cast<int64_t>(box.right) - box.left;
	const int64_t h = static_cast<int64_t>(box.bottom) - box.top;
	if (w <= 0 || h <= 0) {
		return IV_Undecided;
	}
	const int64_t minRun = std::max<int64_t>(w / 3, resolution / 2);
	const int64_t fullT = nearest(w, params.FullRowFill);
	const int64_t highT = nearest(w, params.HighRowFill);
	const int64_t lowT = nearest(w, params.LowRowFill);
	// White runs are cut to the block's columns inside the image.
	const int32_t whiteLeft = std::max(box.left, 0);
	const int32_t whiteRight = std::min(box.right, image.Width());

	TRowSide black;
	TRowSide white;
	const int bandEnd = region.BandCount() - 1;
	for (int32_t y = box.top; y < box.bottom; y++) {
		const int band = region.FindBand(y);
		const TBandInterval* interval = band < bandEnd ? region.BandList(band) : nullptr;
		const TRleRun* run = y >= 0 && y < image.Height() ? image.Line(y) : nullptr;
		int64_t b = 0;
		int64_t whiteSum = 0;
		int32_t whiteFrom = whiteLeft;
		auto addWhite = [&](int32_t end) {
			const int64_t length = static_cast<int64_t>(std::min(end, whiteRight)) - whiteFrom;
			if (length > 0) {
				whiteSum += length;
				if (length > minRun) {
					white.Long += length;
				}
			}
		};
		// The black runs of the row inside the region's intervals, left to right.
		while (run != nullptr && interval != nullptr && !PAVO4::IsRleTerminator(*run) &&
			   !PAVO4::IsBandSentinel(*interval)) {
			const int32_t start = std::max<int32_t>(run->Start, interval->Left);
			const int32_t end = std::min<int32_t>(run->End, interval->Right);
			if (start < end) {
				b += end - start;
				if (end - start > minRun) {
					black.Long += end - start;
				}
				if (start > whiteFrom) {
					addWhite(start);
				}
				whiteFrom = std::max(whiteFrom, end);
			}
			if (run->End <= interval->Right) {
				run++;
			} else {
				interval++;
			}
		}
		addWhite(whiteRight);
		black.CountRow(b, fullT, highT, lowT);
		white.CountRow(whiteSum, fullT, highT, lowT);
	}

	const int64_t q = h / 4;
	if (black.Long > minRun * q || white.Long > minRun * q) {
		if (black.Long > 4 * white.Long) {
			return IV_RatherInverted;
		}
		if (white.Long > 4 * black.Long) {
			return IV_RatherNormal;
		}
	}
	int64_t br = 0;
	int64_t bw = 0;
	int64_t wr = 0;
	int64_t ww = 0;
	black.Split(h, params.CountableRows, br, bw);
	white.Split(h, params.CountableRows, wr, ww);
	if (!reachesShare(std::max(wr, br), h, params.CountableRows)) {
		return IV_Undecided;
	}
	if (wr > q || br > q) {
		if (br > 2 * wr) {
			return IV_RatherInverted;
		}
		if (wr > 2 * br) {
			return IV_RatherNormal;
		}
	}
	const int64_t t = nearest(h - br - wr, params.WeakRowsShare);
	if (ww > t || bw > t) {
		if (bw > ww) {
			if (reachesShare(br, h, params.CountableRows)) {
				return IV_RatherInverted;
			}
		} else if (reachesShare(wr, h, params.CountableRows)) {
			return IV_RatherNormal;
		}
	}
	if (!reachesShare(std::max(wr, br), h, params.DecidedRowsMin)) {
		return IV_Undecided;
	}
	return wr < br ? IV_RatherInverted : IV_RatherNormal;
}

rational DetectInvertedText(const CInversionDetectorParams& params, const CBandRegion& region,
							const CImageObject& objects, const CImageObject& areas, const CHugeRLEPageImages* images)
{
	if (!objects.HasChildren()) {
		return rational(0, 1);
	}
	const TInversionVerdict byObjects = JudgeInversionByObjects(params, region, objects, areas);
	TInversionVerdict byRows = IV_Undecided;
	if (images != nullptr) {
		CBandRegion copy(region);
		if (byObjects == IV_Undecided && !params.ReducedImageOnly) {
			const rational f(std::max(images->Factor, 1), 1);
			copy.Scale(f, f);
			byRows = JudgeInversionByRows(params, copy, images->PageImage, images->Resolution);
		} else {
			byRows = JudgeInversionByRows(params, copy, images->ReducedImage, images->ReducedResolution);
		}
	}
	switch (byRows) {
	case IV_RatherNormal:
		return rational(1, 4);
	case IV_RatherInverted:
		return rational(3, 4);
	default:
		break;
	}
	switch (byObjects) {
	case IV_SurelyNormal:
	case IV_RatherNormal:
		return rational(0, 1);
	case IV_Undecided:
		return rational(1, 2);
	default:
		return rational(1, 1);
	}
}

bool IsMostlyInverted(const rational& share)
{
	// 1 - s < s, that is d - n < n.
	return static_cast<int64_t>(share.Denominator()) - share.Numerator() < share.Numerator();
}

} // namespace DAEmbed_PAVO4
