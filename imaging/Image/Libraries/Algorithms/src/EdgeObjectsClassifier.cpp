// Scores and classes of the edge objects of a page or of a text line.

#include "../EdgeObjects.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace Image {

namespace {

const char* const ClassifierSource = "Image/Libraries/Algorithms/src/EdgeObjectsClassifier";
const int GridCell = 64;
const int SmallSide = 32;
const int RejectScore = 100;
// Largest distance of a pixel from the fitted line of a line-like object.
const double LineTolerance = 32.0;
const double FitEpsilon = 2.220446049250313e-15;
const int FrameStrip = 4;

std::vector<CEdgeObject*> objectsOf(CEdgeObjectsCollection& collection)
{
	std::vector<CEdgeObject*> objects;
	for (CEdgeObject* object = collection.GetFirstChild(); object != nullptr; object = object->Next()) {
		objects.push_back(object);
	}
	return objects;
}

ZObj::int64 rectArea(const ZObj::CRect& rect)
{
	return std::llabs(static_cast<ZObj::int64>(rect.Width()) * rect.Height());
}

} // namespace

CSweepLine::CSweepLine(const std::vector<ZObj::CRect>& rects_) : rects(rects_), current(-1), position(0)
{
	for (int i = 0; i < static_cast<int>(rects.size()); i++) {
		events.push_back(CEvent{i, true, rects[i].top});
		events.push_back(CEvent{i, false, rects[i].bottom});
	}
	std::stable_sort(events.begin(), events.end(), [](const CEvent& a, const CEvent& b) { return a.Key < b.Key; });
}

CSweepLine::~CSweepLine() = default;

int CSweepLine::step(int j)
{
	int mask = 0;
	while (position < events.size() && events[position].Key < j) {
		position++;
	}
	const std::size_t before = active.size();
	active.erase(std::remove_if(active.begin(), active.end(), [&](int item) { return rects[item].bottom == j; }),
				 active.end());
	if (active.size() != before) {
		mask |= 1;
	}
	for (std::size_t k = position; k < events.size() && events[k].Key <= j; k++) {
		if (events[k].IsStart) {
			active.push_back(events[k].Item);
			mask |= 2;
		}
	}
	return mask;
}

int CSweepLine::MoveTo(int row)
{
	if (row < 0) {
		ZObj::GenerateInternalError(0, L"sweep line to a negative row", L"", ClassifierSource, __LINE__, row);
	}
	if (row == current) {
		return 0;
	}
	int mask = 0;
	int from = current + 1;
	if (current == -1 || row < current) {
		active.clear();
		position = 0;
		from = 0;
	}
	for (int j = from; j <= row; j++) {
		mask |= step(j);
	}
	current = row;
	return mask;
}

void CSweepLine::SortActiveByLeft()
{
	std::sort(active.begin(), active.end(), [this](int a, int b) { return rects[a].left < rects[b].left; });
}

CEdgeObjectsClassifier::CEdgeObjectsClassifier(const ZObj::CSize& size, bool largeOnly_)
	: width(size.cx), height(size.cy), largeOnly(largeOnly_), gridColumns((size.cx + GridCell - 1) / GridCell),
	  gridRows((size.cy + GridCell - 1) / GridCell)
{}

int CEdgeObjectsClassifier::AreaPenalty(int area)
{
	if (area <= MinimumArea) {
		return 100;
	}
	if (area >= FullSizeArea) {
		return 0;
	}
	return 100 - (100 * (area - MinimumArea)) / (FullSizeArea - MinimumArea);
}

int CEdgeObjectsClassifier::RatioShapePenalty(double ratio)
{
	if (ratio <= 1.0) {
		return RatioPenalty;
	}
	if (ratio >= 2.0) {
		return 0;
	}
	return static_cast<int>(RatioPenalty - RatioPenalty * (ratio - 1.0));
}

void CEdgeObjectsClassifier::CountNestedObjects(CEdgeObjectsCollection& collection, int minimumArea)
{
	std::vector<CEdgeObject*> candidates;
	std::vector<ZObj::CRect> rects;
	for (CEdgeObject* object : objectsOf(collection)) {
		if (object->Area > minimumArea) {
			candidates.push_back(object);
			rects.push_back(object->Rect);
		}
	}
	struct CCentre {
		int X;
		int Y;
		int Index;
	};
	std::vector<CCentre> centres;
	for (int i = 0; i < static_cast<int>(rects.size()); i++) {
		centres.push_back(CCentre{(rects[i].left + rects[i].right) / 2, (rects[i].top + rects[i].bottom) / 2, i});
	}
	std::sort(centres.begin(), centres.end(),
			  [](const CCentre& a, const CCentre& b) { return a.Y != b.Y ? a.Y < b.Y : a.X < b.X; });
	CSweepLine sweep(rects);
	std::size_t next = 0;
	for (int y = 0; y < height && next < centres.size(); y++) {
		if (centres[next].Y != y) {
			continue;
		}
		if ((sweep.MoveTo(y) & 2) != 0) {
			sweep.SortActiveByLeft();
		}
		const std::vector<int>& active = sweep.Active();
		std::size_t first = 0;
		for (; next < centres.size() && centres[next].Y == y; next++) {
			const CCentre& centre = centres[next];
			while (first < active.size() && rects[active[first]].right <= centre.X) {
				first++;
			}
			for (std::size_t k = first; k < active.size(); k++) {
				const ZObj::CRect& outer = rects[active[k]];
				if (outer.right <= centre.X) {
					continue;
				}
				if (outer.left > centre.X) {
					break;
				}
				ZObj::CRect common;
				if (!common.IntersectRect(outer, rects[centre.Index])) {
					ZObj::GenerateInternalError(0, L"centre outside its own rectangle", L"", ClassifierSource, __LINE__,
												0);
				}
				if (4 * rectArea(common) >= 3 * rectArea(rects[centre.Index])) {
					candidates[active[k]]->IncrementNestedCount();
				}
			}
		}
	}
}

bool CEdgeObjectsClassifier::IsLineLike(const CEdgeObject& object, const CEdgeObjectsCollection& collection) const
{
	const ZObj::CArray<CEdgeRunRecord>& runs = collection.Runs();
	double n = 0;
	double sx = 0;
	double sy = 0;
	double sxx = 0;
	double sxy = 0;
	const auto eachPixel = [&](auto visit) {
		for (int y = std::max(object.Rect.top, 0); y < object.Rect.bottom && y < collection.RowCount(); y++) {
			for (int i = collection.RowIndex()[y]; !runs[i].IsTerminator(); i++) {
				if (runs[i].Object != &object) {
					continue;
				}
				for (int x = runs[i].Start; x < runs[i].End; x++) {
					visit(static_cast<double>(x), static_cast<double>(y));
				}
			}
		}
	};
	eachPixel([&](double x, double y) {
		n++;
		sx += x;
		sy += y;
		sxx += x * x;
		sxy += x * y;
	});
	if (n == 0) {
		return true;
	}
	const double d = n * sxx - sx * sx + FitEpsilon;
	const double a = (n * sxy - sx * sy) / d;
	const double b = (sxx * sy - sxy * sx) / d;
	const double norm = std::sqrt(a * a + 1);
	double largest = 0;
	eachPixel([&](double x, double y) { largest = std::max(largest, std::fabs(a * x - y + b) / norm); });
	return largest < LineTolerance;
}

void CEdgeObjectsClassifier::score(CEdgeObjectsCollection& collection, bool checkLines, bool elongatedAreSeparators)
{
	CountNestedObjects(collection, MinimumArea);
	const ZObj::int64 half = static_cast<ZObj::int64>(width) * height / 2;
	const int extent = std::max(width, height) / 2;
	for (CEdgeObject* object : objectsOf(collection)) {
		const int w = object->Width();
		const int h = object->Height();
		const int m = std::min(w, h);
		const int longest = std::max(w, h);
		object->AddScore(AreaPenalty(object->Area));
		object->Small = m <= SmallSide;
		object->Tiny = object->Area <= MinimumArea;
		// Size: the box against half the page, the longer side against half the longer page side.
		const ZObj::int64 box = static_cast<ZObj::int64>(w) * h;
		int size = 0;
		if (box > 1024) {
			size = box >= half ? 100 : static_cast<int>((box - 1024) * 100 / (half - 1024));
		}
		if (longest > 64) {
			size += longest >= extent ? 50 : (longest - 64) * 50 / (extent - 64);
		}
		object->AddScore(size);
		// Elongation, weighted up for thin objects.
		const int ratio = m > 0 ? longest / m : 0;
		const int base = ratio <= 2 ? 0 : ratio >= 20 ? 33 : (ratio - 2) * 33 / 18;
		const int factor = m <= 10 ? 10 - (9 * m) / 10 : 1;
		object->AddScore(base * factor);
		const double fill = object->Area > 0 ? static_cast<double>(box) / object->Area : 0;
		if (fill > 2.0 && (longest > SmallSide || !largeOnly)) {
			object->AddScore(RatioShapePenalty(h > 0 ? static_cast<double>(object->RunCount) / h : 0));
			object->AddScore(RatioShapePenalty(w > 0 ? static_cast<double>(object->TopEdgeCount) / w : 0));
		}
		object->Separator = (fill >= 5.0 && object->GetNestedCount() >= 1) || (elongatedAreSeparators && ratio > 4) ||
							(m < 10 && ratio > 4 && longest > 192) ||
							(longest > 192 && checkLines && IsLineLike(*object, collection));
	}
}

void CEdgeObjectsClassifier::decideByNeighbourhood(CEdgeObjectsCollection& collection)
{
	const std::vector<CEdgeObject*> objects = objectsOf(collection);
	for (CEdgeObject* object : objects) {
		if (object->Score >= RejectScore || object->Separator) {
			object->SetClass(EOC_Rejected);
		}
	}
	std::vector<std::set<CEdgeObject*>> cells(static_cast<std::size_t>(gridColumns) * gridRows);
	const ZObj::CArray<CEdgeRunRecord>& runs = collection.Runs();
	int y = 0;
	for (const CEdgeRunRecord& record : runs) {
		if (record.IsTerminator()) {
			y++;
			continue;
		}
		if (record.Object->Class == EOC_Rejected || y / GridCell >= gridRows) {
			continue;
		}
		const int lastColumn = std::min((record.End - 1) / GridCell, gridColumns - 1);
		for (int c = record.Start / GridCell; c <= lastColumn; c++) {
			cells[static_cast<std::size_t>(y / GridCell) * gridColumns + c].insert(record.Object);
		}
	}
	for (const std::set<CEdgeObject*>& cell : cells) {
		const int n = static_cast<int>(cell.size());
		if (n == 0) {
			continue;
		}
		int threshold = 50;
		if (n > 1) {
			int sum = 0;
			for (const CEdgeObject* object : cell) {
				sum += object->Score;
			}
			const int mean = sum / n;
			threshold = mean <= 29 ? mean + 20 : 50;
		}
		for (CEdgeObject* object : cell) {
			if (object->Score > threshold) {
				object->SetClass(EOC_Doubtful);
			}
		}
	}
	for (CEdgeObject* object : objects) {
		if (object->Class == EOC_Undecided) {
			object->SetClass(EOC_Accepted);
		}
	}
}

void CEdgeObjectsClassifier::Classify(CEdgeObjectsCollection& collection, bool checkLines, bool elongatedAreSeparators)
{
	score(collection, checkLines, elongatedAreSeparators);
	decideByNeighbourhood(collection);
	const std::vector<CEdgeObject*> objects = objectsOf(collection);
	const bool allRejected =
		std::all_of(objects.begin(), objects.end(), [](const CEdgeObject* o) { return o->Class == EOC_Rejected; });
	if (allRejected) {
		for (CEdgeObject* object : objects) {
			if (!object->Tiny) {
				object->SetClass(EOC_Accepted);
			}
		}
	}
}

void CEdgeObjectsClassifier::MeasureFrameBorders(CEdgeObjectsCollection& collection)
{
	std::vector<ZObj::CRect> strips;
	std::vector<CEdgeObject*> owners;
	for (CEdgeObject* object : objectsOf(collection)) {
		if (object->GetNestedCount() < 1) {
			continue;
		}
		const ZObj::CRect& r = object->Rect;
		if (object->Width() > 8 && object->Height() > 8) {
			const ZObj::CRect parts[4] = {
				ZObj::CRect(r.left, r.top, r.right, r.top + FrameStrip),
				ZObj::CRect(r.left, r.bottom - FrameStrip, r.right, r.bottom),
				ZObj::CRect(r.left, r.top + FrameStrip, r.left + FrameStrip, r.bottom - FrameStrip),
				ZObj::CRect(r.right - FrameStrip, r.top + FrameStrip, r.right, r.bottom - FrameStrip)};
			for (const ZObj::CRect& part : parts) {
				strips.push_back(part);
				owners.push_back(object);
			}
		} else {
			object->AddFrameArea(object->Area);
		}
	}
	CSweepLine sweep(strips);
	if ((sweep.MoveTo(0) & 2) != 0) {
		sweep.SortActiveByLeft();
	}
	int y = 0;
	std::size_t scan = 0;
	for (const CEdgeRunRecord& record : collection.Runs()) {
		if (record.IsTerminator()) {
			y++;
			scan = 0;
			if (y < height && (sweep.MoveTo(y) & 2) != 0) {
				sweep.SortActiveByLeft();
			}
			continue;
		}
		if (record.Object->GetNestedCount() < 1) {
			continue;
		}
		const std::vector<int>& active = sweep.Active();
		while (scan < active.size()) {
			const ZObj::CRect& strip = strips[active[scan]];
			if (strip.right <= record.Start) {
				scan++;
				continue;
			}
			if (strip.left >= record.End || owners[active[scan]] != record.Object) {
				break;
			}
			record.Object->AddFrameArea(std::min<int>(strip.right, record.End) -
										std::max<int>(strip.left, record.Start));
			scan++;
		}
	}
}

void CEdgeObjectsClassifier::ClassifyLineObjects(CEdgeObjectsCollection& collection, const ZObj::CRect& coreRect,
												 bool useBrightness)
{
	const std::vector<CEdgeObject*> objects = objectsOf(collection);
	if (objects.empty()) {
		return;
	}
	ZObj::CRect core = coreRect;
	if (core.IsNull()) {
		core.SetRect(width / 10, height / 10, width - width / 10, height - height / 10);
	}
	int limit = 0;
	if (useBrightness) {
		int reference = 0;
		for (const CEdgeObject* object : objects) {
			if (2 * object->CoreArea > object->Area) {
				reference = std::max(reference, object->MeanValue);
			}
		}
		limit = (7 * reference) / 10;
	}
	CountNestedObjects(collection, MinimumArea);
	MeasureFrameBorders(collection);
	for (CEdgeObject* object : objects) {
		const int w = object->Width();
		const int h = object->Height();
		const int longest = std::max(w, h);
		const int area = object->Area;
		object->AddScore(AreaPenalty(area));
		// Core: how much of the object leaves the band of letter bodies; the left and right page borders.
		const int c = object->CoreArea;
		int corePenalty = 0;
		if (c != area) {
			corePenalty = area > 2 * c || c <= 0 ? 100 : static_cast<int>((static_cast<double>(area) / c - 1.0) * 100);
		}
		corePenalty += (object->Rect.left == 0 ? 10 : 0) + (object->Rect.right == width ? 10 : 0);
		object->AddScore(corePenalty);
		object->AddScore((object->Rect.top == 0 ? 26 : 0) + (object->Rect.bottom == height ? 26 : 0));
		if (h <= 5) {
			object->AddScore(w <= 3 ? 0 : w >= 100 ? 100 : (w - 3) * 100 / 97);
		}
		if (w <= 10) {
			object->AddScore(h <= 20 ? 0 : h >= height ? 30 : (h - 20) * 30 / (height - 20));
		}
		if (useBrightness) {
			const int v = object->MeanValue;
			object->SetContrastPenalty(v >= limit ? 0 : v <= 0 ? 100 : (limit - v) * 100 / limit);
		}
		const double fill = area > 0 ? static_cast<double>(h) * w / area : 0;
		if (fill > 2.0 && (longest > SmallSide || !largeOnly)) {
			if (w < h && (object->Rect.left <= core.left || object->Rect.right > core.right)) {
				object->AddScore(RatioShapePenalty(h > 0 ? static_cast<double>(object->RunCount) / h : 0));
			}
			if ((object->Rect.top <= core.top || object->Rect.bottom > core.bottom) && h < w) {
				object->AddScore(RatioShapePenalty(w > 0 ? static_cast<double>(object->TopEdgeCount) / w : 0));
			}
		}
		if (fill > 5.0 && object->GetNestedCount() > 2) {
			object->AddScore(100);
		}
		if (object->GetNestedCount() >= 1) {
			const int f = object->FrameBorderCount;
			const int d = (7 * area) / 10;
			object->AddScore(f <= d ? 0 : f >= area ? 100 : (f - d) * 100 / (area - d));
		}
	}
	int sum = 0;
	int kept = 0;
	for (CEdgeObject* object : objects) {
		if (object->Score >= RejectScore) {
			object->SetClass(EOC_Rejected);
		} else {
			sum += object->Score;
			kept++;
		}
	}
	if (kept == 0) {
		return;
	}
	const int threshold = std::max(sum / kept - 10, 50);
	for (CEdgeObject* object : objects) {
		if (object->Score < RejectScore) {
			object->SetClass(object->Score > threshold ? EOC_Doubtful : EOC_Accepted);
		}
	}
}

} // namespace Image
