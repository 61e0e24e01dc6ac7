#include "ImageModelTestTools.h"

#include <Image/Services/Core/src/RegionImpl.h>

#include <algorithm>
#include <random>
#include <set>

using namespace ImageModelTest;
using namespace Image;
using ZObj::CArray;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;

namespace {

CPtr<IRegion> newRegion()
{
	return ZObj::CreateObject<IRegion>("Image.Region");
}

CPtr<IRegion> regionOf(std::initializer_list<CRect> rects)
{
	CPtr<IRegion> region = newRegion();
	CArray<CRect> list;
	for (const CRect& rect : rects) {
		list.Add(rect);
	}
	region->SetRects(list);
	return region;
}

typedef std::set<std::pair<int, int>> TPixels;

TPixels pixelsOf(const IRegion* region)
{
	CArray<CRect> rects;
	region->GetRects(rects);
	TPixels pixels;
	for (const CRect& rect : rects) {
		for (int y = rect.top; y < rect.bottom; y++) {
			for (int x = rect.left; x < rect.right; x++) {
				pixels.insert({x, y});
			}
		}
	}
	return pixels;
}

// Pixel rows of a filled polygon: (y, first x, last x) per row.
std::vector<std::tuple<int, int, int>> rowsOf(const IRegion* region)
{
	CArray<CRect> rects;
	region->GetRects(rects);
	std::vector<std::tuple<int, int, int>> rows;
	for (const CRect& rect : rects) {
		for (int y = rect.top; y < rect.bottom; y++) {
			rows.emplace_back(y, rect.left, rect.right - 1);
		}
	}
	std::sort(rows.begin(), rows.end());
	return rows;
}

} // namespace

TEST(RegionImpl, EmptyRegionAndArguments)
{
	CPtr<IRegion> region = newRegion();
	EXPECT_TRUE(region->IsEmpty());
	EXPECT_EQ(CRect(0, 0, 0, 0), region->GetBoundingRect());
	EXPECT_EQ(0, region->GetArea());
	CArray<CRect> rects;
	region->GetRects(rects);
	EXPECT_EQ(0, rects.Size());
	EXPECT_TRUE(region->IsRectangle());
	EXPECT_TRUE(region->IsRowConvexConnected());

	region->SetRect(CRect(5, 5, 5, 9));
	EXPECT_TRUE(region->IsEmpty());
	region = regionOf({CRect(0, 0, 0, 5), CRect(1, 1, 3, 2)});
	EXPECT_EQ(2, region->GetArea());

	// Arguments of another kind leave the region as it was.
	class COther : public IRegion {
	public:
		void SetRect(const CRect&) override {}
		void SetRects(const CArray<CRect>&) override {}
		void SetFromBitRows(const CArray<TBitRow>&, const CPoint&) override {}
		void SetFromRLELines(const CRleStroke*, int, const CPoint&) override {}
		void Assign(const IRegion*) override {}
		void SetConvexPolygonRegion(const CPoint*, int) override {}
		void SetPolygonRegion(const CPoint*, int) override {}
		CPtr<IRegion> Clone() const override { return CPtr<IRegion>(); }
		bool IsEqual(const IRegion*) const override { return false; }
		void GetRects(CArray<CRect>&) const override {}
		void GetBandBoxes(CArray<CRect>&) const override {}
		void GetConnectedBandBoxes(CArray<CRect>&) const override {}
		bool IsRowConvexConnected() const override { return false; }
		void FillRowGaps() override {}
		void FillRowGapsAndBridgeRows() override {}
		void FillRowGapsAndConnect() override {}
		void Intersect(const IRegion*) override {}
		void IntersectRect(const CRect&) override {}
		void Unite(const IRegion*) override {}
		void AddRect(const CRect&) override {}
		void Xor(const IRegion*) override {}
		void XorRect(const CRect&) override {}
		void Subtract(const IRegion*) override {}
		void SubtractRect(const CRect&) override {}
		void StretchTwice() override {}
		void ShrinkTwice() override {}
		void ZoomOutTwiceAny() override {}
		void ZoomOutTwiceAll() override {}
		void Scale(const ZObj::rational&, const ZObj::rational&) override {}
		void Offset(int, int) override {}
		void Inflate(int, int) override {}
		void InflateHorizontally(int) override {}
		void InflateVertically(int) override {}
		bool IsEmpty() const override { return true; }
		bool IsRectangle() const override { return true; }
		CRect GetBoundingRect() const override { return CRect(); }
		void GetConvexHull(CArray<CPoint>&) const override {}
		int GetArea() const override { return 0; }
		bool Intersects(const IRegion*) const override { return false; }
		bool IntersectsRect(const CRect&) const override { return false; }
		bool Contains(const IRegion*) const override { return false; }
		bool ContainsRect(const CRect&) const override { return false; }
		bool ContainsPoint(const CPoint&) const override { return false; }
		int GetIntersectionArea(const IRegion*) const override { return 0; }
		int GetIntersectionAreaWithRect(const CRect&) const override { return 0; }
		const CRleStroke* GetRLELine(int) override { return nullptr; }
		void Transpose() override {}
		void GetConnectedComponents(CArray<CPtr<IRegion>>&) const override {}
		void GetHoles(CArray<CPtr<IRegion>>&) const override {}
		void FillHoles() override {}
	};
	CPtr<IRegion> other(new COther());
	EXPECT_INTERNAL_ERROR(region->Assign(nullptr));
	EXPECT_INTERNAL_ERROR(region->Unite(other));
	EXPECT_INTERNAL_ERROR(region->Intersect(other));
	EXPECT_INTERNAL_ERROR(region->IsEqual(nullptr));
	EXPECT_INTERNAL_ERROR(region->Contains(other));
	EXPECT_EQ(2, region->GetArea());
}

TEST(RegionImpl, AlgebraAgainstPixelSets)
{
	std::mt19937 random(11);
	for (int round = 0; round < 60; round++) {
		auto randomRegion = [&]() {
			CPtr<IRegion> region = newRegion();
			const int count = static_cast<int>(random() % 5);
			for (int i = 0; i < count; i++) {
				const int left = static_cast<int>(random() % 12) - 2;
				const int top = static_cast<int>(random() % 12) - 2;
				region->AddRect(CRect(left, top, left + 1 + static_cast<int>(random() % 6),
									  top + 1 + static_cast<int>(random() % 6)));
			}
			return region;
		};
		CPtr<IRegion> a = randomRegion();
		CPtr<IRegion> b = randomRegion();
		const TPixels pa = pixelsOf(a);
		const TPixels pb = pixelsOf(b);
		TPixels united;
		TPixels intersected;
		TPixels subtracted;
		TPixels xored;
		std::set_union(pa.begin(), pa.end(), pb.begin(), pb.end(), std::inserter(united, united.end()));
		std::set_intersection(pa.begin(), pa.end(), pb.begin(), pb.end(),
							  std::inserter(intersected, intersected.end()));
		std::set_difference(pa.begin(), pa.end(), pb.begin(), pb.end(), std::inserter(subtracted, subtracted.end()));
		std::set_symmetric_difference(pa.begin(), pa.end(), pb.begin(), pb.end(), std::inserter(xored, xored.end()));
		CPtr<IRegion> r = a->Clone();
		r->Unite(b);
		EXPECT_EQ(united, pixelsOf(r));
		r = a->Clone();
		r->Intersect(b);
		EXPECT_EQ(intersected, pixelsOf(r));
		EXPECT_EQ(static_cast<int>(intersected.size()), a->GetIntersectionArea(b));
		EXPECT_EQ(!intersected.empty(), a->Intersects(b));
		r = a->Clone();
		r->Subtract(b);
		EXPECT_EQ(subtracted, pixelsOf(r));
		EXPECT_EQ(subtracted.empty(), b->Contains(a));
		r = a->Clone();
		r->Xor(b);
		EXPECT_EQ(xored, pixelsOf(r));
		EXPECT_EQ(static_cast<int>(pa.size()), a->GetArea());
		for (const auto& pixel : pa) {
			EXPECT_TRUE(a->ContainsPoint(CPoint(pixel.first, pixel.second)));
		}
	}
}

TEST(RegionImpl, OperationsOfTheObject)
{
	CPtr<IRegion> twoSides = regionOf({CRect(0, 0, 2, 3), CRect(4, 0, 6, 3)});
	EXPECT_FALSE(twoSides->IsRectangle());
	EXPECT_TRUE(regionOf({CRect(0, 0, 2, 3)})->IsRectangle());
	twoSides->Xor(twoSides);
	EXPECT_TRUE(twoSides->IsEmpty());
	CPtr<IRegion> halves = regionOf({CRect(0, 0, 5, 1)});
	halves->XorRect(CRect(5, 0, 10, 1));
	CArray<CRect> rects;
	halves->GetRects(rects);
	ASSERT_EQ(1, rects.Size());
	EXPECT_EQ(CRect(0, 0, 10, 1), rects[0]);

	// Run-length lines: rows of one band share the cached line; rows outside give the empty line.
	CPtr<IRegion> band = regionOf({CRect(2, 0, 5, 4), CRect(1, 4, 3, 6)});
	const CRleStroke* line1 = band->GetRLELine(1);
	EXPECT_EQ(line1, band->GetRLELine(2));
	EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 5}}), Runs(line1));
	EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 3}}), Runs(band->GetRLELine(5)));
	EXPECT_TRUE(Runs(band->GetRLELine(-3)).empty());
	EXPECT_TRUE(Runs(band->GetRLELine(99)).empty());

	// Row gaps: an empty row between parts refuses the one-row connectors.
	CPtr<IRegion> gapped = regionOf({CRect(0, 0, 2, 1), CRect(5, 2, 7, 3)});
	CArray<CRect> boxes;
	gapped->GetConnectedBandBoxes(boxes);
	EXPECT_INTERNAL_ERROR(gapped->FillRowGapsAndConnect());
	CPtr<IRegion> rowGaps = regionOf({CRect(0, 0, 2, 1), CRect(5, 0, 7, 1)});
	rowGaps->FillRowGaps();
	EXPECT_EQ(7, rowGaps->GetArea());

	// Scaling.
	CPtr<IRegion> pixel = regionOf({CRect(5, 5, 6, 6)});
	pixel->ShrinkTwice();
	EXPECT_EQ(TPixels({{2, 2}}), pixelsOf(pixel));
	CPtr<IRegion> column = regionOf({CRect(5, 0, 6, 9)});
	column->Scale(ZObj::rational(1, 3), ZObj::rational(1, 3));
	EXPECT_EQ(1, column->GetBoundingRect().left);
	EXPECT_EQ(2, column->GetBoundingRect().right);
	CPtr<IRegion> vanishing = regionOf({CRect(4, 0, 5, 9)});
	vanishing->Scale(ZObj::rational(1, 3), ZObj::rational(1, 3));
	EXPECT_TRUE(vanishing->IsEmpty());
	CPtr<IRegion> doubled = regionOf({CRect(1, 1, 2, 2)});
	doubled->StretchTwice();
	EXPECT_EQ(CRect(2, 2, 4, 4), doubled->GetBoundingRect());

	// Inflation.
	CPtr<IRegion> run = regionOf({CRect(3, 5, 8, 6)});
	run->InflateVertically(1);
	EXPECT_EQ(CRect(3, 4, 8, 7), run->GetBoundingRect());
	EXPECT_EQ(15, run->GetArea());
	CPtr<IRegion> block = regionOf({CRect(3, 4, 8, 7)});
	block->InflateVertically(-1);
	EXPECT_EQ(CRect(3, 5, 8, 6), block->GetBoundingRect());

	// Holes.
	CPtr<IRegion> ring = regionOf({CRect(0, 0, 5, 5)});
	ring->SubtractRect(CRect(1, 1, 4, 4));
	CArray<CPtr<IRegion>> holes;
	ring->GetHoles(holes);
	ASSERT_EQ(1, holes.Size());
	EXPECT_EQ(9, holes[0]->GetArea());
	ring->FillHoles();
	EXPECT_TRUE(ring->IsRectangle());
	EXPECT_EQ(25, ring->GetArea());
	CPtr<IRegion> u = regionOf({CRect(0, 0, 1, 3), CRect(2, 0, 3, 3), CRect(0, 2, 3, 3)});
	u->GetHoles(holes);
	EXPECT_EQ(0, holes.Size());
	CArray<CPtr<IRegion>> components;
	regionOf({CRect(0, 0, 1, 1), CRect(2, 0, 3, 1)})->GetConnectedComponents(components);
	EXPECT_EQ(2, components.Size());

	// Clones are independent.
	CPtr<IRegion> original = regionOf({CRect(0, 0, 2, 2)});
	CPtr<IRegion> clone = original->Clone();
	original->AddRect(CRect(10, 10, 11, 11));
	EXPECT_EQ(4, clone->GetArea());
	EXPECT_FALSE(clone->IsEqual(original));
}

TEST(RegionImpl, ArchiveForm)
{
	CPtr<IRegion> region = regionOf({CRect(0, 0, 3, 2), CRect(1, 2, 2, 3)});
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { archive.WriteObject(region); });
	CPtr<IRegion> back;
	Load(bytes, [&](ZObj::CArchive& archive) { archive.ReadObject(back); });
	EXPECT_TRUE(back->IsEqual(region));

	auto load = [](const std::vector<ZObj::uint8>& data) {
		CPtr<CRegionImpl> target(new CRegionImpl(CRect(0, 0, 1, 1)));
		const std::string result =
			Raised([&] { Load(data, [&](ZObj::CArchive& archive) { target->Serialize(archive); }); });
		EXPECT_EQ(1, target->GetArea());
		return result;
	};
	EXPECT_EQ("ERR_BAD_ARCHIVE", load(CBytes().Int(1).Int(5).Int(0).Int(4).Int(1).Data));
	EXPECT_EQ("ERR_BAD_ARCHIVE", load(CBytes().Int(1).Int(0).Int(5).Int(1).Int(4).Data));
	EXPECT_EQ("ERR_BAD_ARCHIVE", load(CBytes().Int(-1).Data));
	EXPECT_EQ("ERR_BAD_ARCHIVE", load(CBytes().Int(1000000).Int(0).Data));
}

TEST(RegionImpl, PolygonFills)
{
	CPtr<IRegion> region = newRegion();
	region->SetPolygonRegion(nullptr, 0);
	EXPECT_TRUE(region->IsEmpty());
	const CPoint one[] = {CPoint(4, 7)};
	region->SetPolygonRegion(one, 1);
	EXPECT_EQ(TPixels({{4, 7}}), pixelsOf(region));
	const CPoint flat[] = {CPoint(4, 7), CPoint(9, 7), CPoint(2, 7)};
	region->SetPolygonRegion(flat, 3);
	EXPECT_EQ(CRect(2, 7, 10, 8), region->GetBoundingRect());
	EXPECT_EQ(8, region->GetArea());

	EXPECT_INTERNAL_ERROR(region->SetConvexPolygonRegion(one, 1));
	const CPoint segment[] = {CPoint(0, 0), CPoint(3, 2)};
	region->SetConvexPolygonRegion(segment, 2);
	// The outline walked there and back (the two 4-connected walks differ), every row one run.
	EXPECT_EQ((std::vector<std::tuple<int, int, int>>{{0, 0, 1}, {1, 0, 3}, {2, 2, 3}}), rowsOf(region));

	const CPoint triangle[] = {CPoint(0, 0), CPoint(10, 0), CPoint(0, 10)};
	region->SetConvexPolygonRegion(triangle, 3);
	std::vector<std::tuple<int, int, int>> expected;
	for (int y = 0; y <= 10; y++) {
		expected.emplace_back(y, 0, y == 0 ? 10 : 10 - y);
	}
	EXPECT_EQ(expected, rowsOf(region));

	const CPoint diamond[] = {CPoint(0, 5), CPoint(5, 0), CPoint(10, 5), CPoint(5, 10)};
	region->SetPolygonRegion(diamond, 4);
	const auto rows = rowsOf(region);
	ASSERT_EQ(11u, rows.size());
	EXPECT_EQ(std::make_tuple(0, 5, 5), rows.front());
	EXPECT_EQ(std::make_tuple(10, 5, 5), rows.back());
	EXPECT_EQ(std::make_tuple(5, 0, 10), rows[5]);

	// A concave polygon with a horizontal edge on a row: boundary pixels included, notch left out.
	const CPoint notch[] = {CPoint(0, 0), CPoint(10, 0), CPoint(10, 10), CPoint(8, 10),
							CPoint(5, 4), CPoint(2, 10), CPoint(0, 10)};
	region->SetPolygonRegion(notch, 7);
	EXPECT_TRUE(region->ContainsRect(CRect(0, 0, 11, 1)));
	EXPECT_TRUE(region->ContainsPoint(CPoint(0, 10)));
	EXPECT_TRUE(region->ContainsPoint(CPoint(10, 10)));
	EXPECT_FALSE(region->ContainsPoint(CPoint(5, 9)));
	EXPECT_TRUE(region->ContainsRect(CRect(0, 9, 4, 10)));
	EXPECT_TRUE(region->ContainsRect(CRect(7, 9, 11, 10)));
	EXPECT_TRUE(region->ContainsPoint(CPoint(5, 4)));
}

TEST(RegionImpl, ConvexHull)
{
	CArray<CPoint> hull;
	newRegion()->GetConvexHull(hull);
	EXPECT_EQ(0, hull.Size());
	regionOf({CRect(3, 4, 4, 5)})->GetConvexHull(hull);
	ASSERT_EQ(1, hull.Size());
	EXPECT_EQ(CPoint(3, 4), hull[0]);
	regionOf({CRect(2, 3, 7, 9)})->GetConvexHull(hull);
	ASSERT_EQ(4, hull.Size());
	EXPECT_EQ(CPoint(2, 3), hull[0]);
	EXPECT_EQ(CPoint(6, 3), hull[1]);
	EXPECT_EQ(CPoint(6, 8), hull[2]);
	EXPECT_EQ(CPoint(2, 8), hull[3]);
	// Every pixel of a random region lies inside its hull.
	CPtr<IRegion> region = regionOf({CRect(0, 0, 3, 1), CRect(5, 2, 6, 7), CRect(1, 6, 2, 9)});
	region->GetConvexHull(hull);
	for (const auto& pixel : pixelsOf(region)) {
		for (int i = 0; i < hull.Size(); i++) {
			const CPoint& a = hull[i];
			const CPoint& b = hull[(i + 1) % hull.Size()];
			const long long turn = static_cast<long long>(b.x - a.x) * (pixel.second - a.y) -
								   static_cast<long long>(b.y - a.y) * (pixel.first - a.x);
			EXPECT_GE(turn, 0) << pixel.first << "," << pixel.second;
		}
	}
}

TEST(RegionImpl, ConvexHullMatchesAMonotoneChainOverAllPixels)
{
	// Reference: Andrew's monotone chain over every pixel, collinear points dropped, turning the way the
	// region's hull turns, started at the smallest y and then x.
	auto referenceHull = [](const TPixels& pixels) {
		std::vector<std::pair<int, int>> sorted(pixels.begin(), pixels.end());
		auto turn = [](const std::pair<int, int>& o, const std::pair<int, int>& a, const std::pair<int, int>& b) {
			return static_cast<long long>(a.first - o.first) * (b.second - o.second) -
				   static_cast<long long>(a.second - o.second) * (b.first - o.first);
		};
		if (sorted.size() < 2) {
			return sorted;
		}
		std::vector<std::pair<int, int>> hull;
		for (int pass = 0; pass < 2; pass++) {
			const std::size_t base = hull.size();
			for (const auto& point : sorted) {
				while (hull.size() >= base + 2 && turn(hull[hull.size() - 2], hull.back(), point) <= 0) {
					hull.pop_back();
				}
				hull.push_back(point);
			}
			hull.pop_back();
			std::reverse(sorted.begin(), sorted.end());
		}
		auto start = std::min_element(hull.begin(), hull.end(), [](const auto& a, const auto& b) {
			return a.second != b.second ? a.second < b.second : a.first < b.first;
		});
		std::rotate(hull.begin(), start, hull.end());
		return hull;
	};
	std::mt19937 random(23);
	for (int round = 0; round < 80; round++) {
		CArray<CRect> rects;
		const int count = 1 + static_cast<int>(random() % 4);
		for (int i = 0; i < count; i++) {
			const int left = static_cast<int>(random() % 12) - 4;
			const int top = static_cast<int>(random() % 12) - 4;
			rects.Add(
				CRect(left, top, left + 1 + static_cast<int>(random() % 6), top + 1 + static_cast<int>(random() % 6)));
		}
		CPtr<IRegion> region = newRegion();
		region->SetRects(rects);
		CArray<CPoint> hull;
		region->GetConvexHull(hull);
		std::vector<std::pair<int, int>> got;
		for (const CPoint& point : hull) {
			got.emplace_back(point.x, point.y);
		}
		EXPECT_EQ(referenceHull(pixelsOf(region)), got) << "round " << round;
	}
}
