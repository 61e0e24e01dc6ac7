#include "LineFinderNew.h"

#include "../src/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using ZObj::CPoint;
using ZObj::CPtr;

namespace Image {

namespace {

const ZObj::CClassRegistration<CLineFinderNew> finderRegistration("Image.LineFinderNew");
const ZObj::CClassRegistration<CLineFinderNewParams> paramsRegistration("Image.LineFinderNewParams");

const int RowAlignment = 4;

unsigned char encodeDerivative(int g)
{
	const int sign = g >= 1 ? 1 : -1;
	const int value = 127 + (127 * g + 510 * sign) / 1020;
	return static_cast<unsigned char>(std::clamp(value, 0, 255));
}

// Row pointers with the border rows and columns repeated.
template <class TPixel> struct CSobelWindow {
	const TPixel* rows[3];
	int width;
	const TPixel& at(int row, int x) const { return rows[row][std::clamp(x, 0, width - 1)]; }
};

template <class TValue> void sobel(const TValue& above, const TValue& row, const TValue& below, int x, int& gh, int& gv)
{
	gh = (above(x - 1) + 2 * row(x - 1) + below(x - 1)) - (above(x + 1) + 2 * row(x + 1) + below(x + 1));
	gv = (above(x - 1) + 2 * above(x) + above(x + 1)) - (below(x - 1) + 2 * below(x) + below(x + 1));
}

double distance(const CPoint& p, const CPoint& q)
{
	const double dx = static_cast<double>(q.x) - p.x;
	const double dy = static_cast<double>(q.y) - p.y;
	return std::sqrt(dx * dx + dy * dy);
}

} // namespace

void CalculateOrientedGradients(const IImage* image, IImage* horizontal, IImage* vertical, IImage* magnitude)
{
	ZOBJ_ASSERT(image != nullptr && horizontal != nullptr && vertical != nullptr && magnitude != nullptr);
	ZOBJ_ASSERT(image->GetColorType() == CT_Gray || image->GetColorType() == CT_RGB);
	CPtr<IImageInfo> info = image->GetImageInfo();
	const int width = info->GetWidth();
	const int height = info->GetHeight();
	ZOBJ_ASSERT(width >= 3 && height >= 3);
	for (IImage* output : {horizontal, vertical, magnitude}) {
		ZOBJ_ASSERT(output->GetColorType() == CT_Gray);
		ZOBJ_ASSERT(output->GetImageInfo()->GetWidth() == width && output->GetImageInfo()->GetHeight() == height);
	}
	CPtr<IImageReader> reader = image->GetReader();
	CPtr<IGrayImageWriter> outH = horizontal->GetImageWriter<IGrayImageWriter>();
	CPtr<IGrayImageWriter> outV = vertical->GetImageWriter<IGrayImageWriter>();
	CPtr<IGrayImageWriter> outM = magnitude->GetImageWriter<IGrayImageWriter>();
	const bool colour = image->GetColorType() == CT_RGB;
	for (int y = 0; y < height; y++) {
		const int rows[3] = {std::max(y - 1, 0), y, std::min(y + 1, height - 1)};
		CGrayColor* h = outH->GetLine(y);
		CGrayColor* v = outV->GetLine(y);
		CGrayColor* m = outM->GetLine(y);
		if (!colour) {
			IGrayImageReader& gray = dynamic_cast<IGrayImageReader&>(*reader);
			const CGrayColor* lines[3];
			for (int r = 0; r < 3; r++) {
				lines[r] = gray.GetLine(rows[r]);
			}
			auto pixel = [&](int r) {
				return [&, r](int x) { return static_cast<int>(lines[r][std::clamp(x, 0, width - 1)]); };
			};
			for (int x = 0; x < width; x++) {
				int gh = 0;
				int gv = 0;
				sobel(pixel(0), pixel(1), pixel(2), x, gh, gv);
				h[x] = encodeDerivative(gh);
				v[x] = encodeDerivative(gv);
				m[x] = static_cast<CGrayColor>((std::min(255, std::abs(gv / 4)) + std::min(255, std::abs(gh / 4))) / 2);
			}
		} else {
			IRGBImageReader& rgb = dynamic_cast<IRGBImageReader&>(*reader);
			const CRGBColor* lines[3];
			for (int r = 0; r < 3; r++) {
				lines[r] = rgb.GetLine(rows[r]);
			}
			for (int x = 0; x < width; x++) {
				int bestH = 0;
				int bestV = 0;
				ZObj::int64 bestEnergy = -1;
				for (int channel = 0; channel < 3; channel++) {
					auto pixel = [&](int r) {
						return [&, r](int at) {
							const CRGBColor& c = lines[r][std::clamp(at, 0, width - 1)];
							return static_cast<int>(channel == 0 ? c.Blue : (channel == 1 ? c.Green : c.Red));
						};
					};
					int gh = 0;
					int gv = 0;
					sobel(pixel(0), pixel(1), pixel(2), x, gh, gv);
					const ZObj::int64 energy = static_cast<ZObj::int64>(gh) * gh + static_cast<ZObj::int64>(gv) * gv;
					if (energy > bestEnergy) {
						bestEnergy = energy;
						bestH = gh;
						bestV = gv;
					}
				}
				h[x] = encodeDerivative(bestH);
				v[x] = encodeDerivative(bestV);
				m[x] = static_cast<CGrayColor>(
					std::min(255L, std::lround(std::sqrt(static_cast<double>(bestEnergy)) / 8)));
			}
		}
		for (int r = 0; r < 3; r++) {
			if (r == 0 || rows[r] != rows[r - 1]) {
				reader->ReleaseLine(rows[r]);
			}
		}
		outH->ReleaseLine(y);
		outV->ReleaseLine(y);
		outM->ReleaseLine(y);
	}
}

CLineFinderNew::CLineFinderNew()
{
	CPtr<CLineFinderNewParams> defaults(new CLineFinderNewParams());
	SetParams(defaults);
}

void CLineFinderNew::SetParams(const ILineFinderNewParams* params)
{
	ZOBJ_ASSERT(params != nullptr);
	minSeedMagnitude = params->GetMinSeedMagnitude();
	minLineLength = params->GetMinLineLength();
	minAverageWeight = params->GetMinAverageWeight();
	surroundingWidth = params->GetSurroundingWidth();
	excludeFoundLines = params->GetExcludeFoundLines();
	maxSlope = params->GetMaxSlope();
	nmsRadius = params->GetNmsRadius();
	TSegmentsLineBuilderParams builderParams;
	builderParams.MinStartWeight = params->GetMinStartWeight();
	builderParams.MinContinuationWeight = params->GetMinContinuationWeight();
	builderParams.SegmentLength = params->GetSegmentLength();
	builderParams.MaxSlope = params->GetMaxSlope();
	builderParams.MaxBendAngle = params->GetMaxBendAngle();
	builderParams.RelativeContinuationWeight = params->GetRelativeContinuationWeight();
	builderParams.SearchAngle = params->GetSearchAngle();
	builderParams.WeightShrinkage = params->GetWeightShrinkage();
	builderParams.MinGradientComponent = params->GetMinGradientComponent();
	builderParams.DirectionBins = params->GetDirectionBins();
	builderParams.MinPeakPercent = params->GetMinPeakPercent();
	builder.SetParams(builderParams);
}

void CLineFinderNew::FindLines(const IImage* image, int newOrientation, const IRegion* region)
{
	ZOBJ_ASSERT(image != nullptr && (image->GetColorType() == CT_Gray || image->GetColorType() == CT_RGB));
	orientation = newOrientation;
	// 1. Gradient images.
	CPtr<IImageInfo> info = image->GetImageInfo();
	const int width = info->GetWidth();
	const int height = info->GetHeight();
	CPtr<IImage> horizontal(new CMemoryGrayImage(width, height, 0, RowAlignment));
	CPtr<IImage> vertical(new CMemoryGrayImage(width, height, 0, RowAlignment));
	CPtr<IImage> magnitude(new CMemoryGrayImage(width, height, 0, RowAlignment));
	CalculateOrientedGradients(image, horizontal, vertical, magnitude);
	// 2. Seeds, strongest first.
	ZObj::CArray<CLocalMaximum> maxima;
	CNonMaximumSuppression suppression(nmsRadius, nmsRadius);
	suppression.FindMaxima(magnitude, maxima);
	seeds.assign(maxima.begin(), maxima.end());
	std::stable_sort(seeds.begin(), seeds.end(),
					 [](const CLocalMaximum& a, const CLocalMaximum& b) { return a.Value > b.Value; });
	seedFlags.assign(seeds.size(), 1);
	for (std::size_t i = 0; i < seeds.size(); i++) {
		if (seeds[i].Value <= minSeedMagnitude) {
			seedFlags[i] = 0;
		}
	}
	const int builderOrientation = orientation == 0 || orientation == 1 ? orientation : 2;
	builder.Init(horizontal, vertical, builderOrientation);
	if (region != nullptr) {
		clearSeedsWhere(region, false);
		builder.RestrictToRegion(region);
	}
	searched = true;
}

void CLineFinderNew::clearSeedsWhere(const IRegion* region, bool inside)
{
	for (std::size_t i = 0; i < seeds.size(); i++) {
		if (region->ContainsPoint(CPoint(seeds[i].X, seeds[i].Y)) == inside) {
			seedFlags[i] = 0;
		}
	}
}

void CLineFinderNew::ExcludeRegion(const IRegion* region)
{
	ZOBJ_ASSERT(searched && region != nullptr);
	builder.ExcludeRegion(region);
	clearSeedsWhere(region, true);
}

void CLineFinderNew::RestrictToRegion(const IRegion* region)
{
	ZOBJ_ASSERT(searched && region != nullptr);
	builder.RestrictToRegion(region);
	clearSeedsWhere(region, false);
}

bool CLineFinderNew::passesShape(const CPoint& start, const CPoint& end) const
{
	const int dx = std::abs(end.x - start.x);
	const int dy = std::abs(end.y - start.y);
	if (start == end || (orientation == 0 && dy <= dx) || (orientation == 1 && dx <= dy)) {
		return false;
	}
	return std::min(dx, dy) < std::max(dx, dy) * maxSlope;
}

void CLineFinderNew::trim(CSegmentsLine& line)
{
	if (line.Segments.empty()) {
		return;
	}
	{
		CImageSegment& first = *line.Segments.front();
		const int budget = static_cast<int>(std::ceil(first.GetAverageWeight()));
		const std::vector<TCurvePoint>& pixels = first.GetPoints();
		int sum = 0;
		std::size_t keep = pixels.size();
		for (std::size_t i = 0; i < pixels.size(); i++) {
			sum += pixels[i].Weight;
			if (sum > budget) {
				keep = i;
				break;
			}
		}
		if (keep == pixels.size()) {
			line.Segments.pop_front();
		} else {
			first.SetPoints(std::vector<TCurvePoint>(pixels.begin() + keep, pixels.end()));
			first.SetStartOpen(false);
		}
	}
	if (line.Segments.empty()) {
		return;
	}
	CImageSegment& last = *line.Segments.back();
	const int budget = static_cast<int>(std::ceil(last.GetAverageWeight()));
	const std::vector<TCurvePoint>& pixels = last.GetPoints();
	int sum = 0;
	int keepUntil = -1;
	for (int i = static_cast<int>(pixels.size()) - 1; i >= 0; i--) {
		sum += pixels[i].Weight;
		if (sum > budget) {
			keepUntil = i;
			break;
		}
	}
	if (keepUntil < 0) {
		line.Segments.pop_back();
	} else {
		last.SetPoints(std::vector<TCurvePoint>(pixels.begin(), pixels.begin() + keepUntil + 1));
		last.SetEndOpen(false);
	}
}

void CLineFinderNew::addLine(std::vector<std::unique_ptr<CSegmentsLine>>& lines, std::unique_ptr<CSegmentsLine> line)
{
	const CPtr<IRegion>& surrounding = line->GetSurrounding();
	ZOBJ_ASSERT(!surrounding.IsNull());
	const ZObj::CRect bounds = surrounding->GetBoundingRect();
	auto inside = [&](const CPoint& p) {
		return p.x >= bounds.left && p.x < bounds.right && p.y >= bounds.top && p.y < bounds.bottom &&
			   surrounding->ContainsPoint(p);
	};
	std::vector<std::unique_ptr<CSegmentsLine>> kept;
	for (auto listed = lines.rbegin(); listed != lines.rend(); ++listed) {
		bool covered = inside((*listed)->GetEndPoint());
		for (const TSegmentPtr& segment : (*listed)->Segments) {
			covered = covered && inside(segment->GetStartPoint());
		}
		if (!covered) {
			kept.push_back(std::move(*listed));
		}
	}
	kept.push_back(std::move(line));
	lines = std::move(kept);
}

void CLineFinderNew::CollectSegmentLines(std::vector<std::unique_ptr<CSegmentsLine>>& lines)
{
	ZOBJ_ASSERT(searched && lines.empty());
	int tried = 0;
	for (std::size_t i = 0; i < seeds.size() && tried < MaxSeeds; i++) {
		if (seedFlags[i] == 0) {
			continue;
		}
		std::unique_ptr<CSegmentsLine> line(new CSegmentsLine());
		builder.BuildLine(CPoint(seeds[i].X, seeds[i].Y), *line);
		trim(*line);
		tried++;
		if (line->IsEmpty() || !passesShape(line->GetStartPoint(), line->GetEndPoint())) {
			continue;
		}
		const int pixels = line->GetPointsCount();
		if (pixels < minLineLength || static_cast<double>(line->GetTotalWeight()) / pixels < minAverageWeight) {
			continue;
		}
		CPtr<IRegion> surrounding = CreateSegmentsLineSurrounding(*line, surroundingWidth);
		line->SetSurrounding(surrounding);
		clearSeedsWhere(surrounding, true);
		if (excludeFoundLines) {
			builder.ExcludeRegion(surrounding);
		}
		addLine(lines, std::move(line));
	}
}

CPtr<IImageCurve> CLineFinderNew::toCurve(const CSegmentsLine& line)
{
	ZObj::CArray<TCurvePoint> points;
	ZObj::CArray<CPoint> nodes;
	for (const TSegmentPtr& segment : line.Segments) {
		for (const TCurvePoint& pixel : segment->GetPoints()) {
			points.Add(pixel);
		}
		if (segment->GetPointsCount() > 0) {
			nodes.Add(segment->GetStartPoint());
		}
	}
	if (!line.Segments.empty() && line.Segments.back()->GetPointsCount() > 1) {
		nodes.Add(line.GetEndPoint());
	}
	const double length = line.IsEmpty() ? 0 : distance(line.GetStartPoint(), line.GetEndPoint());
	// A line that shrank to a point makes no curve.
	if (points.Size() < 2 || nodes.Size() < 2 || length <= 0) {
		return nullptr;
	}
	CPtr<CImageCurve> curve(new CImageCurve());
	curve->Init(points, nodes, length);
	return curve.Ptr();
}

void CLineFinderNew::GetLines(ZObj::CArray<CPtr<IImageCurve>>& curves)
{
	ZOBJ_ASSERT(curves.IsEmpty());
	std::vector<std::unique_ptr<CSegmentsLine>> lines;
	CollectSegmentLines(lines);
	for (const auto& line : lines) {
		CPtr<IImageCurve> curve = toCurve(*line);
		if (curve.IsNull()) {
			continue;
		}
		CPoint first;
		CPoint second;
		curve->GetEnds(first, second);
		if (passesShape(first, second)) {
			curves.Add(curve);
		}
	}
}

CPtr<IImageCurve> CLineFinderNew::FindLineThroughPoint(const CPoint& point)
{
	ZOBJ_ASSERT(searched);
	CSegmentsLine line;
	builder.BuildLine(point, line);
	trim(line);
	return toCurve(line);
}

} // namespace Image
