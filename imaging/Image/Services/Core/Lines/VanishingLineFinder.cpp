#include "VanishingLineFinder.h"

#include <Image/ImageTransformer.h>
#include <Image/TransformParams.h>

#include <cmath>

using Morvane::Geometry::CFloatLine;
using ZObj::CPoint;
using ZObj::CPtr;

namespace Image {

namespace {

// The reduced copy has about this width plus height.
const double ReducedPerimeter = 512.0;
const int MorphologyHalfWindow = 3;
const int Dilation = 1;
const int Erosion = 2;
// A family dominates when its pixels exceed the other's by this factor.
const double DominanceFactor = 1.2;
// Segments per line record.
const int SegmentsPerRun = 3;
const double MinCrossingWeight = 1e-8;
// tan(1 degree) / sqrt(2): the inlier distance per pixel of image width.
const double InlierDistancePerPixel = 0.017455064928217585 / 1.4142135623730951;
const double InlierRatio = 0.1;
const double SuccessProbability = 0.99;
const ZObj::uint64 RandomSeed = 42;

struct CCrossing {
	double U1;
	double U2;
	double Weight;
};

// The homogeneous crossing of two lines, with w made non-negative.
void cross(const CFloatLine& l, const CFloatLine& m, double& x, double& y, double& w)
{
	x = l.b * m.c - l.c * m.b;
	y = l.c * m.a - l.a * m.c;
	w = l.a * m.b - l.b * m.a;
	if (w < 0) {
		x = -x;
		y = -y;
		w = -w;
	}
}

} // namespace

int CVanishingLineFinder::ChooseFamily(double horizontalPixels, double verticalPixels)
{
	if (horizontalPixels > DominanceFactor * verticalPixels) {
		return HorizontalFamily;
	}
	return verticalPixels <= DominanceFactor * horizontalPixels ? NoFamily : VerticalFamily;
}

void CVanishingLineFinder::prepare(const IImage* image)
{
	CPtr<IImageInfo> info = image->GetImageInfo();
	rect = ZObj::CRect(0, 0, info->GetWidth(), info->GetHeight());
	converter = ZObj::CreateObject<ICompoundCoordinatesConverter>("Image.CompoundCoordinatesConverter");
	CPtr<IImage> gray =
		image->GetColorType() == CT_Gray
			? CPtr<IImage>(const_cast<IImage*>(image))
			: TransformImageByName("Image.ColorityConversionToGrayTransformer", image,
								   ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams"),
								   nullptr);
	const double factor = ReducedPerimeter / (rect.right + rect.bottom);
	CPtr<IStretchParams> stretch = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	const ZObj::CSize reducedSize(std::max(1, static_cast<int>(std::lround(rect.right * factor))),
								  std::max(1, static_cast<int>(std::lround(rect.bottom * factor))));
	stretch->SetSize(reducedSize, info->GetHorizontalResolution(), info->GetVerticalResolution());
	stretch->SetStretchMethod(0);
	CPtr<IImage> reduced = TransformImageByName("Image.StretchTransformer", gray, stretch, converter);
	CPtr<IImage>* outputs[] = {&firstFiltered, &secondFiltered};
	const int operations[] = {Dilation, Erosion};
	for (int i = 0; i < 2; i++) {
		CPtr<IGrayMorphologyParams> morphology =
			ZObj::CreateObject<IGrayMorphologyParams>("Image.GrayMorphologyParams");
		morphology->SetMorphologyType(operations[i]);
		morphology->SetHalfWindow(MorphologyHalfWindow);
		CPtr<IImage> filtered = TransformImageByName("Image.GrayMorphologyTransformer", reduced, morphology, nullptr);
		*outputs[i] = TransformImageByName("Image.GradientMagnitudeCalculator", filtered, nullptr, nullptr);
	}
}

void CVanishingLineFinder::collectLines()
{
	CPtr<CLineFinderNewParams> params(new CLineFinderNewParams());
	params->SetMinSeedMagnitude(10);
	params->SetSegmentLength(14);
	params->SetSearchAngle(2.0);
	params->SetMinPeakPercent(50);
	CPtr<CLineFinderNew> finder(new CLineFinderNew());
	params->SetOrientation(HorizontalFamily);
	finder->SetParams(params);
	finder->FindLines(firstFiltered, HorizontalFamily, nullptr);
	finder->CollectSegmentLines(horizontalLines);
	params->SetOrientation(VerticalFamily);
	finder->SetParams(params);
	finder->FindLines(secondFiltered, VerticalFamily, nullptr);
	finder->CollectSegmentLines(verticalLines);
}

CFloatLine CVanishingLineFinder::FindVanishingLine(const IImage* image, int& familyCode, double& score)
{
	ZOBJ_ASSERT(image != nullptr);
	prepare(image);
	collectLines();
	// Dominant family.
	double horizontalPixels = 0;
	for (const auto& line : horizontalLines) {
		horizontalPixels += line->GetPointsCount();
	}
	double verticalPixels = 0;
	for (const auto& line : verticalLines) {
		verticalPixels += line->GetPointsCount();
	}
	familyCode = ChooseFamily(horizontalPixels, verticalPixels);
	score = 0.0;
	if (familyCode == NoFamily) {
		return CFloatLine(1.0, 0.0, 0.0);
	}
	const bool horizontal = familyCode == HorizontalFamily;
	// Line records: runs of up to three segments, mapped back to the input image.
	struct CRecord {
		CFloatLine Line;
		double Weight;
	};
	std::vector<CRecord> records;
	for (const auto& line : horizontal ? horizontalLines : verticalLines) {
		ZOBJ_ASSERT(line != nullptr);
		for (std::size_t first = 0; first < line->Segments.size(); first += SegmentsPerRun) {
			const std::size_t last = std::min(first + SegmentsPerRun, line->Segments.size()) - 1;
			CPoint p = line->Segments[first]->GetStartPoint();
			CPoint q = line->Segments[last]->GetEndPoint();
			double weight = 0;
			for (std::size_t i = first; i <= last; i++) {
				weight += line->Segments[i]->GetTotalWeight();
			}
			converter->MapPointBackward(p, false);
			converter->MapPointBackward(q, false);
			if (p != q) {
				records.push_back(CRecord{CFloatLine(CFPoint(p.x, p.y), CFPoint(q.x, q.y)), weight});
			}
		}
	}
	// Crossings with the two borders across the family.
	const double right = rect.right - 1;
	const double bottom = rect.bottom - 1;
	const CFloatLine border1 = horizontal ? CFloatLine(CFPoint(rect.left, rect.top), CFPoint(rect.left, bottom))
										  : CFloatLine(CFPoint(rect.left, rect.top), CFPoint(right, rect.top));
	const CFloatLine border2 = horizontal ? CFloatLine(CFPoint(right, rect.top), CFPoint(right, bottom))
										  : CFloatLine(CFPoint(rect.left, bottom), CFPoint(right, bottom));
	ZObj::CArray<TRansacPoint> crossings;
	for (const CRecord& record : records) {
		double x1, y1, w1, x2, y2, w2;
		cross(border1, record.Line, x1, y1, w1);
		cross(border2, record.Line, x2, y2, w2);
		if (w1 <= MinCrossingWeight || w2 <= MinCrossingWeight) {
			continue;
		}
		crossings.Add(horizontal ? TRansacPoint{y1 / w1, y2 / w2, record.Weight}
								 : TRansacPoint{x1 / w1, x2 / w2, record.Weight});
	}
	double totalWeight = 0;
	for (const TRansacPoint& crossing : crossings) {
		totalWeight += crossing.Weight;
	}
	// Weightless crossings cannot be scored: they count as none.
	if (crossings.Size() < 3 || totalWeight <= 0) {
		return CFloatLine(1.0, 0.0, 0.0);
	}
	TRansacLineSettings settings;
	settings.InlierDistance = rect.right * InlierDistancePerPixel;
	settings.InlierRatio = InlierRatio;
	settings.SuccessProbability = SuccessProbability;
	ZObj::uint64 state = RandomSeed;
	return CRansacLineApproximator::Approximate(state, crossings, settings, score);
}

} // namespace Image
