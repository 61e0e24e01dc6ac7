// Edge objects: statistics, extraction (judged by OpenCV's connected components) and classification.

#include "AlgorithmsTestTools.h"

#include "Image/Libraries/Algorithms/EdgeObjects.h"

#include <algorithm>
#include <tuple>

using namespace Image;
using AlgorithmsTest::Picture;

namespace {

std::vector<CEdgeObject*> objectsOf(const CEdgeObjectsCollection& collection)
{
	std::vector<CEdgeObject*> objects;
	for (CEdgeObject* object = collection.GetFirstChild(); object != nullptr; object = object->Next()) {
		objects.push_back(object);
	}
	return objects;
}

void extract(const TransformsTest::CPixels& pixels, bool eight, CEdgeObjectsCollection& collection)
{
	collection.Clear();
	CEdgeObjectsExtractor extractor(TransformsTest::MakeBitonal(pixels));
	extractor.Extract(eight, collection);
}

CEdgeObject* objectWith(int area, int width, int height)
{
	CEdgeObject* object = new CEdgeObject;
	object->Area = area;
	object->Rect = ZObj::CRect(0, 0, width, height);
	return object;
}

} // namespace

TEST(EdgeObjectTest, StatisticsAndMerging)
{
	CEdgeObject a;
	a.Area = 7;
	a.Rect = ZObj::CRect(5, 1, 9, 4);
	CEdgeObject b;
	b.Area = 5;
	b.Rect = ZObj::CRect(2, 3, 4, 6);
	a.Merge(b);
	EXPECT_EQ(12, a.Area);
	EXPECT_EQ(ZObj::CRect(2, 1, 9, 6), a.Rect);

	struct {
		int Own, Other, Expected;
	} counters[] = {{3, -1, 3}, {-1, 4, 4}, {2, 4, 6}, {-1, -1, -1}};
	for (auto& c : counters) {
		CEdgeObject x;
		CEdgeObject y;
		x.NestedCounter = c.Own;
		y.NestedCounter = c.Other;
		x.Merge(y);
		EXPECT_EQ(c.Expected, x.NestedCounter);
	}
	CEdgeObject counted;
	EXPECT_EQ(0, counted.GetNestedCount());
	counted.IncrementNestedCount();
	EXPECT_EQ(0, counted.GetNestedCount());
	counted.IncrementNestedCount();
	EXPECT_EQ(1, counted.GetNestedCount());

	CEdgeObject samples;
	samples.AddGradientSample(10, -11);
	EXPECT_EQ(0, samples.GradientCounters[0] + samples.GradientCounters[1] + samples.GradientCounters[2]);
	EXPECT_EQ(1, samples.GradientCounters[3]);

	struct {
		int P, N, Verdict;
	} balance[] = {{101, 303, 1}, {101, 304, 0}, {100, 100, 0}};
	for (auto& c : balance) {
		CEdgeObject line;
		line.Rect = ZObj::CRect(0, 0, 50, 3);
		line.Separator = true;
		line.GradientCounters[2] = c.P;
		line.GradientCounters[3] = c.N;
		line.UpdateBalanceVerdict();
		EXPECT_EQ(c.Verdict, line.ContrastBalance);
		line.Separator = false;
		line.UpdateBalanceVerdict();
		EXPECT_EQ(2, line.ContrastBalance);
	}
	CEdgeObject bright;
	bright.Area = 3;
	bright.BrightnessSum = 10;
	EXPECT_EQ(13653, bright.ComputeMeanBrightness());
	EXPECT_EQ(3, RoundFixed12(bright.MeanBrightness));
}

TEST(EdgeObjectsExtractorTest, ConnectivityOverlapsAndJoins)
{
	CEdgeObjectsCollection collection;
	extract(Picture({"......", "......", "......"}), true, collection);
	EXPECT_TRUE(objectsOf(collection).empty());
	EXPECT_EQ(3, collection.Runs().Size());
	EXPECT_EQ(3, collection.RowCount());

	const TransformsTest::CPixels corner = Picture({"###...", "...###"});
	extract(corner, true, collection);
	EXPECT_EQ(1u, objectsOf(collection).size());
	extract(corner, false, collection);
	EXPECT_EQ(2u, objectsOf(collection).size());

	// A U: the left stroke's object survives and holds every run.
	extract(Picture({"#...#", "#...#", "#####"}), true, collection);
	std::vector<CEdgeObject*> objects = objectsOf(collection);
	ASSERT_EQ(1u, objects.size());
	EXPECT_EQ(9, objects[0]->Area);
	EXPECT_EQ(5, objects[0]->RunCount);
	EXPECT_EQ(ZObj::CRect(0, 0, 5, 3), objects[0]->Rect);
	for (const CEdgeRunRecord& record : collection.Runs()) {
		EXPECT_TRUE(record.IsTerminator() || record.Object == objects[0]);
	}

	// Overlaps: (2, 8) under (0, 5) adds 3 to the top edge; under (0, 3) and (5, 10) it adds 4.
	extract(Picture({"#####.....", "..######.."}), true, collection);
	objects = objectsOf(collection);
	ASSERT_EQ(1u, objects.size());
	EXPECT_EQ(5 + 3, objects[0]->TopEdgeCount);
	extract(Picture({"###..#####", "..######.."}), true, collection);
	objects = objectsOf(collection);
	ASSERT_EQ(1u, objects.size());
	EXPECT_EQ(3 + 5 + 2, objects[0]->TopEdgeCount);

	// Rows: three rows, the middle one empty.
	extract(Picture({"#..", "...", ".#."}), true, collection);
	ASSERT_EQ(3, collection.RowCount());
	EXPECT_TRUE(collection.Runs()[collection.RowIndex()[1]].IsTerminator());
	EXPECT_INTERNAL_ERROR(CEdgeObjectsExtractor(TransformsTest::MakeImage(TransformsTest::RandomPixels(3, 3, 1, 1))));
}

TEST(EdgeObjectsExtractorTest, ComponentsEqualOpenCVs)
{
	const std::string script = R"PY(
import sys
import numpy as np
import cv2
for path in sys.argv[1:]:
    raw = np.fromfile(path, dtype=np.uint8)
    w, h, c = int(raw[0]) | int(raw[1]) << 8, int(raw[2]) | int(raw[3]) << 8, int(raw[4])
    a = raw[5:].reshape((h, w))
    n, labels, stats, _ = cv2.connectedComponentsWithStats(a, connectivity=c)
    rows = sorted((int(s[4]), int(s[0]), int(s[1]), int(s[0] + s[2]), int(s[1] + s[3])) for s in stats[1:])
    print(len(rows), ' '.join('%d %d %d %d %d' % r for r in rows))
)PY";
	std::vector<std::vector<unsigned char>> blobs;
	std::vector<TransformsTest::CPixels> inputs;
	std::vector<bool> eights;
	for (unsigned seed = 0; seed < 12; seed++) {
		const int width = 20 + static_cast<int>(seed) * 13;
		const int height = 15 + static_cast<int>(seed) * 7;
		inputs.push_back(TransformsTest::RandomBitonal(width, height, 100 + seed));
		eights.push_back(seed % 2 == 0);
		std::vector<unsigned char> blob = {
			static_cast<unsigned char>(width & 0xFF), static_cast<unsigned char>(width >> 8),
			static_cast<unsigned char>(height & 0xFF), static_cast<unsigned char>(height >> 8),
			static_cast<unsigned char>(eights.back() ? 8 : 4)};
		blob.insert(blob.end(), inputs.back().Bytes.begin(), inputs.back().Bytes.end());
		blobs.push_back(blob);
	}
	std::vector<const std::vector<unsigned char>*> pointers;
	for (const auto& blob : blobs) {
		pointers.push_back(&blob);
	}
	std::istringstream lines(AlgorithmsTest::RunPython(script, pointers));
	CEdgeObjectsCollection collection;
	for (std::size_t i = 0; i < inputs.size(); i++) {
		std::string line;
		std::getline(lines, line);
		const std::vector<long long> expected = AlgorithmsTest::Numbers(line);
		extract(inputs[i], eights[i], collection);
		std::vector<std::tuple<int, int, int, int, int>> ours;
		for (const CEdgeObject* object : objectsOf(collection)) {
			ours.emplace_back(object->Area, object->Rect.left, object->Rect.top, object->Rect.right,
							  object->Rect.bottom);
		}
		std::sort(ours.begin(), ours.end());
		ASSERT_FALSE(expected.empty());
		ASSERT_EQ(expected[0], static_cast<long long>(ours.size())) << "image " << i;
		for (std::size_t k = 0; k < ours.size(); k++) {
			const long long* e = &expected[1 + 5 * k];
			EXPECT_EQ(std::make_tuple(static_cast<int>(e[0]), static_cast<int>(e[1]), static_cast<int>(e[2]),
									  static_cast<int>(e[3]), static_cast<int>(e[4])),
					  ours[k])
				<< "image " << i;
		}
		// Every run refers to a live object that covers it.
		int y = 0;
		for (const CEdgeRunRecord& record : collection.Runs()) {
			if (record.IsTerminator()) {
				y++;
				continue;
			}
			ASSERT_TRUE(record.Object->GetParent() == &collection);
			ASSERT_TRUE(record.Object->Rect.top <= y && y < record.Object->Rect.bottom);
		}
	}
}

TEST(EdgeObjectsClassifierTest, PenaltiesAndSweepLine)
{
	struct {
		int Area, Penalty;
	} areas[] = {{20, 100}, {21, 99}, {61, 50}, {102, 0}};
	for (auto& c : areas) {
		EXPECT_EQ(c.Penalty, CEdgeObjectsClassifier::AreaPenalty(c.Area));
	}
	// A 3 x 300 bar: elongation 33 x 8 = 264, rejected.
	CEdgeObjectsCollection collection;
	TransformsTest::CPixels bar;
	bar.Width = 400;
	bar.Height = 320;
	bar.Bytes.assign(400 * 320, 0);
	for (int y = 10; y < 310; y++) {
		for (int x = 50; x < 53; x++) {
			bar.Bytes[static_cast<std::size_t>(y) * 400 + x] = 1;
		}
	}
	extract(bar, true, collection);
	CEdgeObjectsClassifier classifier(ZObj::CSize(400, 320), true);
	classifier.Classify(collection, false, false);
	ASSERT_EQ(1u, objectsOf(collection).size());
	EXPECT_GE(objectsOf(collection)[0]->Score, 264);
	// The only object rejected: it is not tiny, so the fallback accepts it.
	EXPECT_EQ(EOC_Accepted, objectsOf(collection)[0]->Class);
	EXPECT_FALSE(classifier.IsLineLike(*objectsOf(collection)[0], collection));

	std::vector<ZObj::CRect> rects = {ZObj::CRect(0, 2, 5, 6), ZObj::CRect(3, 4, 9, 5), ZObj::CRect(1, 0, 2, 3)};
	CSweepLine sweep(rects);
	EXPECT_EQ(2, sweep.MoveTo(1) & 2);
	EXPECT_EQ(std::vector<int>({2}), sweep.Active());
	EXPECT_EQ(3, sweep.MoveTo(4));
	std::vector<int> forward = sweep.Active();
	std::sort(forward.begin(), forward.end());
	EXPECT_EQ(std::vector<int>({0, 1}), forward);
	sweep.MoveTo(7);
	EXPECT_TRUE(sweep.Active().empty());
	sweep.MoveTo(4);
	std::vector<int> replayed = sweep.Active();
	std::sort(replayed.begin(), replayed.end());
	EXPECT_EQ(forward, replayed);
	EXPECT_INTERNAL_ERROR(sweep.MoveTo(-1));
}

TEST(EdgeObjectsClassifierTest, FramesAndNeighbourhoods)
{
	// A box around letters: sparse with objects inside, a separator, class 0; the letters are accepted.
	TransformsTest::CPixels page;
	page.Width = 200;
	page.Height = 120;
	page.Bytes.assign(200 * 120, 0);
	const auto fill = [&](int left, int top, int right, int bottom) {
		for (int y = top; y < bottom; y++) {
			for (int x = left; x < right; x++) {
				page.Bytes[static_cast<std::size_t>(y) * 200 + x] = 1;
			}
		}
	};
	fill(10, 10, 190, 12);
	fill(10, 108, 190, 110);
	fill(10, 10, 12, 110);
	fill(188, 10, 190, 110);
	for (int k = 0; k < 6; k++) {
		fill(30 + 25 * k, 40, 40 + 25 * k, 60);
	}
	CEdgeObjectsCollection collection;
	extract(page, true, collection);
	CEdgeObjectsClassifier classifier(ZObj::CSize(200, 120), true);
	classifier.Classify(collection, false, false);
	const std::vector<CEdgeObject*> objects = objectsOf(collection);
	ASSERT_EQ(7u, objects.size());
	EXPECT_TRUE(objects[0]->Separator);
	EXPECT_EQ(6, objects[0]->GetNestedCount());
	EXPECT_EQ(EOC_Rejected, objects[0]->Class);
	for (std::size_t k = 1; k < objects.size(); k++) {
		EXPECT_EQ(EOC_Accepted, objects[k]->Class) << k;
		EXPECT_EQ(0, objects[k]->GetNestedCount());
	}

	// Line variant: the frame's pixels all lie in its border strips, but a strip counted against the left
	// run of a row is not counted again for the right run of that row: rows 12-13 and 106-107 count only
	// their left runs (1104 - 8).
	for (CEdgeObject* object : objects) {
		object->Score = 0;
		object->NestedCounter = -1;
		object->CoreArea = object->Area;
	}
	classifier.ClassifyLineObjects(collection, ZObj::CRect(), false);
	EXPECT_EQ(1104, objects[0]->Area);
	EXPECT_EQ(1096, objects[0]->FrameBorderCount);
	EXPECT_EQ(EOC_Rejected, objects[0]->Class);
}

TEST(EdgeObjectsClassifierTest, LineObjectThresholds)
{
	struct {
		std::vector<int> Scores;
		std::vector<int> Classes;
	} cases[] = {
		{{20, 40, 90, 150}, {2, 2, 1, 0}},
		{{70, 80, 90}, {2, 1, 1}},
		{{100, 120}, {0, 0}},
	};
	for (auto& c : cases) {
		// Objects that score nothing of their own: full area, inside the core, away from the borders.
		CEdgeObjectsCollection collection;
		for (int score : c.Scores) {
			CEdgeObject* object = objectWith(200, 20, 20);
			object->Rect = ZObj::CRect(40, 20, 60, 40);
			object->CoreArea = 200;
			object->RunCount = 20;
			object->TopEdgeCount = 20;
			object->Score = score;
			collection.AddChildLast(object);
		}
		CEdgeObjectsClassifier classifier(ZObj::CSize(100, 60), true);
		classifier.ClassifyLineObjects(collection, ZObj::CRect(), false);
		std::vector<int> classes;
		for (const CEdgeObject* object : objectsOf(collection)) {
			classes.push_back(object->Class);
		}
		EXPECT_EQ(c.Classes, classes);
	}
	// Brightness: reference 200 (limit 140); a mean value of 70 costs 50 points, 150 none.
	CEdgeObjectsCollection collection;
	const int values[] = {200, 70, 150};
	for (int value : values) {
		CEdgeObject* object = objectWith(200, 20, 20);
		object->Rect = ZObj::CRect(40, 20, 60, 40);
		object->CoreArea = 200;
		object->RunCount = 20;
		object->TopEdgeCount = 20;
		object->MeanValue = value;
		collection.AddChildLast(object);
	}
	CEdgeObjectsClassifier classifier(ZObj::CSize(100, 60), true);
	classifier.ClassifyLineObjects(collection, ZObj::CRect(), true);
	const std::vector<CEdgeObject*> objects = objectsOf(collection);
	EXPECT_EQ(0, objects[0]->ContrastPenalty);
	EXPECT_EQ(50, objects[1]->ContrastPenalty);
	EXPECT_EQ(0, objects[2]->ContrastPenalty);
}
