#include "ImageRecognizers.h"

#include <climits>

namespace Barcodes_PAVO4 {

void FillZoneHistogram(CHistogram& histogram, const CRect& zone, const CRLEImageData& image)
{
	histogram.Clear();
	if (zone.IsEmpty()) {
		return;
	}
	const TRunWord* line = image.Line(zone.top);
	for (int y = zone.top; y < zone.bottom; y++) {
		for (; *line != RleLineEnd; line++) {
			const int start = std::max(RunStart(*line), zone.left);
			const int end = std::min(RunEnd(*line), zone.right);
			for (int x = start; x < end; x++) {
				if (x >= histogram.Min() && x <= histogram.Max()) {
					histogram.Increment(x);
				}
			}
		}
		line++;
	}
}

void CPostImageRecognizer::ExtractPostalElements(const CHistogram& histogram, const CRect& zone, CElementList& centers,
												 CElementList& areas)
{
	centers.DeleteAll();
	areas.DeleteAll();
	const int t = histogram.Get(histogram.FindMaximum(histogram.Min(), histogram.Max())) / 4;
	const int height = zone.Height();
	int x = zone.left;
	for (;;) {
		const int h = histogram.FindFirstAbove(x, zone.right, t);
		centers.Add((x + h) / 2);
		if (!areas.IsEmpty()) {
			areas.Add(height * (h - x) - histogram.SumRange(x, h - 1));
		}
		const int x2 = histogram.FindFirstBelow(h, zone.right, t);
		if (x2 >= zone.right) {
			break;
		}
		centers.Add((h + x2) / 2);
		areas.Add(histogram.SumRange(h, x2 - 1));
		x = x2;
	}
	if (!areas.IsEmpty()) {
		areas.DeleteLast();
	}
}

bool CPostImageRecognizer::Recognize()
{
	// Only when Postnet and some orientation are asked for.
	CRLEImageHolder image = Image;
	if ((TypeMask & BT_Postnet) == 0 || (OrientationMask & AllOrientations) == 0 || image.IsNull()) {
		return false;
	}
	// Bars upright; the column profile of the whole image.
	const bool transposed = ChooseOrientation(image, OrientationMask);
	const CRect zone(0, 0, image->Width, image->LineCount);
	CHistogram histogram(0, image->Width);
	FillZoneHistogram(histogram, zone, *image);
	// The allowed directions; bar centres and areas from the profile, at least four bars.
	const bool forward = (OrientationMask & (transposed ? OrientationTransposedForward : OrientationForward)) != 0;
	const bool backward = (OrientationMask & (transposed ? OrientationTransposedBackward : OrientationBackward)) != 0;
	CElementList centers;
	CElementList areas;
	ExtractPostalElements(histogram, zone, centers, areas);
	if (centers.Size() < 4 || areas.Size() < 1) {
		return false;
	}
	// Both directions with the Postnet model alone.
	const CElementList noGuides;
	CLinearDecodingLoop forwardLoop(&noGuides, false, ZObj::rational(-1, 1), false);
	CLinearDecodingLoop backwardLoop(&noGuides, false, ZObj::rational(-1, 1), false);
	CBarcodeTextArray first;
	CBarcodeTextArray second;
	const bool resultForward =
		forward && RecognizeLinearSymbol(forwardLoop, Parameters(), BT_Postnet, first, areas, centers);
	bool resultBackward = false;
	if (backward) {
		CElementList reversedCenters;
		CElementList reversedAreas;
		CopyReversed(centers, reversedCenters);
		CopyReversed(areas, reversedAreas);
		resultBackward =
			RecognizeLinearSymbol(backwardLoop, Parameters(), BT_Postnet, second, reversedAreas, reversedCenters);
	}
	if (!resultForward && !resultBackward) {
		return false;
	}
	// Ties go forward.
	const int errorForward = resultForward ? first.ErrorSum() : INT_MAX;
	const bool useBackward = resultBackward && second.ErrorSum() < errorForward;
	SetResultAttributes(transposed, useBackward,
						useBackward ? backwardLoop.GetRecognizedType() : forwardLoop.GetRecognizedType(), 1);
	const CRect resultZone = transposed ? CRect(zone.top, zone.left, zone.bottom, zone.right) : zone;
	addLetters(resultZone, useBackward ? second : first, useBackward, transposed);
	return true;
}

void CPostImageRecognizer::addLetters(const CRect& zone, const CBarcodeTextArray& symbols, bool backward,
									  bool transposed)
{
	const CRect r = SetResultRect(zone, true);
	CBarcodeLetterArray letters;
	for (const CBarcodeTextElement& symbol : symbols.Letters) {
		const int a = backward ? symbol.Right : symbol.Left;
		const int b = backward ? symbol.Left : symbol.Right;
		const CRect rect = transposed ? CRect(r.left, a, r.right, b) : CRect(a, r.top, b, r.bottom);
		for (int i = 0; i < symbol.Text.Length(); i++) {
			CBarcodeLetter letter = {};
			letter.Code = static_cast<ZObj::uint32>(symbol.Text[i]);
			letter.Attribute = static_cast<ZObj::int16>(symbol.Confidence);
			letter.Reserved[0] = static_cast<ZObj::uint32>(rect.left);
			letter.Reserved[1] = static_cast<ZObj::uint32>(rect.top);
			letter.Reserved[2] = static_cast<ZObj::uint32>(rect.right);
			letter.Reserved[3] = static_cast<ZObj::uint32>(rect.bottom);
			letters.Add(letter);
		}
	}
	AddResultLetters(letters);
}

} // namespace Barcodes_PAVO4
