// Zoom-out, Roberts filter, non-maximum suppression, connected areas and bitonal operations, judged by
// NumPy, SciPy and OpenCV on the same pixels.

#include "../Algorithms/AlgorithmsTestTools.h"

#include "Image/Libraries/Toolset/BWImageHelper.h"
#include "Image/Libraries/Toolset/InvertedPlanes.h"
#include "Image/Libraries/Toolset/LinesGeometry.h"
#include "Image/Libraries/Toolset/NonMaximumSuppression.h"
#include "Image/Libraries/Toolset/RobertsFilter.h"
#include "Image/Libraries/Toolset/ZoomOut.h"

#include <algorithm>
#include <numeric>
#include <tuple>

using namespace Image;
using AlgorithmsTest::GrayPixels;
using AlgorithmsTest::Picture;
using TransformsTest::CPixels;

namespace {

// Header of a judge's input blob: width and height (16 bits each, little-endian) and one argument byte.
std::vector<unsigned char> blobOf(const CPixels& pixels, std::vector<int> arguments)
{
	std::vector<unsigned char> blob = {
		static_cast<unsigned char>(pixels.Width & 0xFF), static_cast<unsigned char>(pixels.Width >> 8),
		static_cast<unsigned char>(pixels.Height & 0xFF), static_cast<unsigned char>(pixels.Height >> 8),
		static_cast<unsigned char>(pixels.Channels)};
	for (int argument : arguments) {
		blob.push_back(static_cast<unsigned char>(argument));
	}
	blob.insert(blob.end(), pixels.Bytes.begin(), pixels.Bytes.end());
	return blob;
}

// Runs the judge over every input; each prints one line of numbers.
std::vector<std::vector<long long>> judge(const std::string& body, const std::vector<std::vector<unsigned char>>& blobs)
{
	const std::string script = R"PY(
import sys
import numpy as np
def load(path, count):
    raw = np.fromfile(path, dtype=np.uint8)
    w, h, c = int(raw[0]) | int(raw[1]) << 8, int(raw[2]) | int(raw[3]) << 8, int(raw[4])
    args = [int(v) for v in raw[5:5 + count]]
    return raw[5 + count:].reshape((h, w, c))[:, :, 0] if c == 1 else raw[5 + count:].reshape((h, w, c)), args
)PY" + body;
	std::vector<const std::vector<unsigned char>*> pointers;
	for (const auto& blob : blobs) {
		pointers.push_back(&blob);
	}
	std::istringstream lines(AlgorithmsTest::RunPython(script, pointers));
	std::vector<std::vector<long long>> result;
	std::string line;
	while (std::getline(lines, line)) {
		result.push_back(AlgorithmsTest::Numbers(line));
	}
	EXPECT_EQ(blobs.size(), result.size());
	result.resize(blobs.size());
	return result;
}

std::vector<long long> numbersOf(const CPixels& pixels)
{
	return std::vector<long long>(pixels.Bytes.begin(), pixels.Bytes.end());
}

} // namespace

TEST(ZoomOutTest, GrayAndRunLengthReductionsEqualNumPys)
{
	struct {
		int Width, Height, Factor;
		bool Bitonal;
	} cases[] = {{7, 5, 2, false}, {50, 33, 3, false}, {640, 900, 2, false}, {31, 40, 31, false},
				 {7, 5, 2, true},  {97, 61, 3, true},  {300, 800, 2, true},	 {64, 9, 4, true}};
	std::vector<CPixels> inputs;
	std::vector<std::vector<unsigned char>> blobs;
	for (unsigned i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		inputs.push_back(cases[i].Bitonal ? TransformsTest::RandomBitonal(cases[i].Width, cases[i].Height, i)
										  : TransformsTest::RandomPixels(cases[i].Width, cases[i].Height, 1, i));
		blobs.push_back(blobOf(inputs.back(), {cases[i].Factor, cases[i].Bitonal ? 1 : 0}));
	}
	const auto expected = judge(R"PY(
for path in sys.argv[1:]:
    a, (f, bitonal) = load(path, 2)
    h, w = a.shape[0] // f, a.shape[1] // f
    cells = a[:h * f, :w * f].astype(np.int64).reshape((h, f, w, f)).sum(axis=(1, 3))
    r = (cells > (f * f) // 2).astype(np.int64) if bitonal else cells // (f * f)
    print(' '.join(str(v) for v in r.flatten()))
)PY",
								blobs);
	for (std::size_t i = 0; i < inputs.size(); i++) {
		const ZObj::CPtr<IImage> source =
			cases[i].Bitonal ? TransformsTest::MakeBitonal(inputs[i]) : TransformsTest::MakeImage(inputs[i]);
		const ZObj::CPtr<IImage> reduced = ZoomOutImage(source, cases[i].Factor);
		EXPECT_EQ(cases[i].Width / cases[i].Factor, reduced->GetImageInfo()->GetWidth());
		EXPECT_EQ(300 / cases[i].Factor, reduced->GetImageInfo()->GetHorizontalResolution());
		EXPECT_EQ(expected[i], numbersOf(TransformsTest::PixelsOf(reduced))) << "case " << i;
	}
	const ZObj::CPtr<IImage> gray = TransformsTest::MakeImage(GrayPixels(4, 4, std::vector<int>(16, 0)));
	EXPECT_INTERNAL_ERROR(CZoomOutImpl(gray, 1));
	EXPECT_INTERNAL_ERROR(CZoomOutImpl(gray, 5));
	EXPECT_INTERNAL_ERROR(CZoomOutRle(gray, 2));
	ZObj::CPtr<CZoomOutImpl> fetcher(new CZoomOutImpl(gray, 2));
	EXPECT_INTERNAL_ERROR(fetcher->Fetch(2, nullptr));
}

TEST(RobertsFilterTest, EdgeStrengthEqualsNumPys)
{
	std::vector<CPixels> inputs = {TransformsTest::RandomPixels(1, 1, 1, 1), TransformsTest::RandomPixels(33, 20, 1, 2),
								   TransformsTest::RandomPixels(1000, 600, 1, 3)};
	std::vector<std::vector<unsigned char>> blobs;
	for (const CPixels& input : inputs) {
		blobs.push_back(blobOf(input, {}));
	}
	const auto expected = judge(R"PY(
for path in sys.argv[1:]:
    a, _ = load(path, 0)
    a = a.astype(np.int64)
    r = np.zeros(a.shape, dtype=np.int64)
    r[1:, 1:] = np.minimum(np.abs(a[:-1, :-1] - a[1:, 1:]) + np.abs(a[:-1, 1:] - a[1:, :-1]), 255)
    print(' '.join(str(v) for v in r.flatten()))
)PY",
								blobs);
	for (std::size_t i = 0; i < inputs.size(); i++) {
		EXPECT_EQ(expected[i],
				  numbersOf(TransformsTest::PixelsOf(RobertsFilterImage(TransformsTest::MakeImage(inputs[i])))));
	}
	CPixels dot = GrayPixels(9, 9, std::vector<int>(81, 0));
	dot.Bytes[5 * 9 + 5] = 255;
	const CPixels out = TransformsTest::PixelsOf(RobertsFilterImage(TransformsTest::MakeImage(dot)));
	int lit = 0;
	for (int k = 0; k < 81; k++) {
		lit += out.Bytes[k] == 255 ? 1 : 0;
	}
	EXPECT_EQ(4, lit);
	EXPECT_EQ(255, out.At(6, 6));
	ZObj::CPtr<CRobertsFilterImpl> fetcher(new CRobertsFilterImpl(TransformsTest::MakeImage(dot)));
	EXPECT_INTERNAL_ERROR(fetcher->Fetch(-1, nullptr));
	EXPECT_INTERNAL_ERROR(fetcher->Fetch(9, nullptr));
}

TEST(NonMaximumSuppressionTest, MaximaEqualSciPysWindowMaxima)
{
	struct {
		int Width, Height, Rx, Ry;
	} cases[] = {{40, 30, 1, 1}, {57, 43, 3, 2}, {20, 20, 0, 0}, {64, 48, 5, 7}};
	std::vector<CPixels> inputs;
	std::vector<std::vector<unsigned char>> blobs;
	for (unsigned i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		CPixels pixels = TransformsTest::RandomPixels(cases[i].Width, cases[i].Height, 1, 70 + i);
		// Few levels, so that plateaus and ties occur.
		for (unsigned char& byte : pixels.Bytes) {
			byte = static_cast<unsigned char>((byte / 64) * 60);
		}
		inputs.push_back(pixels);
		blobs.push_back(blobOf(pixels, {cases[i].Rx, cases[i].Ry}));
	}
	// A block's candidate ranks highest by (value, x + y, x); it is kept when no pixel of its clipped window is
	// greater (plain) or ranks above it (unique).
	const auto expected = judge(R"PY(
from scipy import ndimage
for path in sys.argv[1:]:
    a, (rx, ry) = load(path, 2)
    a = a.astype(np.int64)
    h, w = a.shape
    ys, xs = np.mgrid[0:h, 0:w]
    key = a * 1000000 + (xs + ys) * 1000 + xs
    plain_max = ndimage.maximum_filter(a, size=(2 * ry + 1, 2 * rx + 1), mode='nearest')
    unique_max = ndimage.maximum_filter(key, size=(2 * ry + 1, 2 * rx + 1), mode='nearest')
    out = []
    for kind in (0, 1):
        found = []
        for by in range(0, h, ry + 1):
            for bx in range(0, w, rx + 1):
                block = key[by:by + ry + 1, bx:bx + rx + 1]
                cy, cx = np.unravel_index(np.argmax(block), block.shape)
                cy, cx = cy + by, cx + bx
                if a[cy, cx] == 0:
                    continue
                if (kind == 0 and plain_max[cy, cx] <= a[cy, cx]) or (kind == 1 and unique_max[cy, cx] == key[cy, cx]):
                    found += [cx, cy, a[cy, cx]]
        out += [len(found) // 3] + found
    print(' '.join(str(v) for v in out))
)PY",
								blobs);
	for (std::size_t i = 0; i < inputs.size(); i++) {
		CNonMaximumSuppression suppression(cases[i].Rx, cases[i].Ry);
		const ZObj::CPtr<IImage> image = TransformsTest::MakeImage(inputs[i]);
		std::vector<long long> ours;
		for (int kind = 0; kind < 2; kind++) {
			ZObj::CArray<CLocalMaximum> maxima;
			if (kind == 0) {
				suppression.FindMaxima(image, maxima);
			} else {
				suppression.FindUniqueMaxima(image, maxima);
			}
			ours.push_back(maxima.Size());
			for (int k = 0; k < maxima.Size(); k++) {
				ours.insert(ours.end(), {maxima[k].X, maxima[k].Y, maxima[k].Value});
			}
		}
		EXPECT_EQ(expected[i], ours) << "case " << i;
	}
	// A run of four 9s: blocks 2 x 2; plain keeps (1, 0) and (3, 0), unique only (3, 0).
	CPixels run = GrayPixels(6, 3, std::vector<int>(18, 0));
	std::fill(run.Bytes.begin(), run.Bytes.begin() + 4, 9);
	CNonMaximumSuppression ones(1, 1);
	ZObj::CArray<CLocalMaximum> plain;
	ones.FindMaxima(TransformsTest::MakeImage(run), plain);
	ASSERT_EQ(2, plain.Size());
	EXPECT_EQ(1, plain[0].X);
	EXPECT_EQ(3, plain[1].X);
	EXPECT_INTERNAL_ERROR(ones.FindMaxima(TransformsTest::MakeImage(run), plain));
	const CPixels maximaImage = TransformsTest::PixelsOf(ones.CreateMaximaImage(TransformsTest::MakeImage(run)));
	EXPECT_EQ(9, maximaImage.At(3, 0));
	EXPECT_EQ(9, std::accumulate(maximaImage.Bytes.begin(), maximaImage.Bytes.end(), 0));
}

TEST(ConnectedAreasTest, AreasEqualOpenCVsAndRegionsCoverThem)
{
	std::vector<CPixels> inputs;
	std::vector<std::vector<unsigned char>> blobs;
	for (unsigned seed = 0; seed < 8; seed++) {
		inputs.push_back(
			TransformsTest::RandomBitonal(30 + 17 * static_cast<int>(seed), 20 + 9 * static_cast<int>(seed), seed));
		blobs.push_back(blobOf(inputs.back(), {}));
	}
	const auto expected = judge(R"PY(
import cv2
for path in sys.argv[1:]:
    a, _ = load(path, 0)
    n, labels, stats, _ = cv2.connectedComponentsWithStats(a, connectivity=8)
    rows = sorted((int(s[4]), int(s[0]), int(s[1]), int(s[0] + s[2]), int(s[1] + s[3])) for s in stats[1:])
    print(len(rows), ' '.join('%d %d %d %d %d' % r for r in rows))
)PY",
								blobs);
	for (std::size_t i = 0; i < inputs.size(); i++) {
		const ZObj::CPtr<IImage> image = TransformsTest::MakeBitonal(inputs[i]);
		CConnectedAreasRoot root;
		ZObj::CArray<TStrokeArea> table;
		BuildConnectedAreas(image, root, table);
		std::vector<long long> ours;
		std::vector<std::tuple<int, int, int, int, int>> areas;
		for (const CConnectedArea* area = root.GetFirstChild(); area != nullptr; area = area->Next()) {
			areas.emplace_back(area->PixelCount, area->left, area->top, area->right, area->bottom);
		}
		std::sort(areas.begin(), areas.end());
		ours.push_back(static_cast<long long>(areas.size()));
		for (const auto& a : areas) {
			ours.insert(ours.end(), {std::get<0>(a), std::get<1>(a), std::get<2>(a), std::get<3>(a), std::get<4>(a)});
		}
		EXPECT_EQ(expected[i], ours) << "image " << i;
		EXPECT_EQ(GetRleImageDataLength(image), table.Size());
		ZObj::CArray<ZObj::CPtr<IRegion>> regions;
		SplitToConnectedAreaRegions(image, regions);
		ASSERT_EQ(static_cast<int>(areas.size()), regions.Size());
		int area = 0;
		for (int k = 0; k < regions.Size(); k++) {
			area += regions[k]->GetArea();
		}
		EXPECT_EQ(CalculateBlackPixelsCount(image), area);
	}
}

TEST(ConnectedAreasTest, CornersBlocksAndUs)
{
	struct {
		std::vector<std::string> Rows;
		int Areas;
		int Strokes, Pixels, Contacts;
	} cases[] = {
		{{"#..", ".#."}, 1, 2, 2, 0},
		{{"#..", "..#"}, 2, 1, 1, 0},
		{{"###", "###"}, 1, 2, 6, 3},
		{{"....#", "#...#", "#...#", "#####"}, 1, 6, 10, 5},
	};
	for (auto& c : cases) {
		const ZObj::CPtr<IImage> image = TransformsTest::MakeBitonal(Picture(c.Rows));
		CConnectedAreasRoot root;
		ZObj::CArray<TStrokeArea> table;
		BuildConnectedAreas(image, root, table);
		ASSERT_EQ(c.Areas, root.ChildCount());
		const CConnectedArea* first = root.GetFirstChild();
		EXPECT_EQ(c.Strokes, first->StrokeCount);
		EXPECT_EQ(c.Pixels, first->PixelCount);
		EXPECT_EQ(c.Contacts, first->VerticalContactCount);
		for (const TStrokeArea& entry : table) {
			EXPECT_TRUE(entry.IsTerminator() || entry.Area->GetParent() == &root);
		}
	}
	ZObj::CArray<ZObj::CPtr<IRegion>> regions;
	SplitToConnectedAreaRegions(TransformsTest::MakeBitonal(Picture({"...", "...", ".##", "...", ".#."})), regions);
	ASSERT_EQ(2, regions.Size());
	EXPECT_EQ(ZObj::CRect(1, 2, 3, 3), regions[0]->GetBoundingRect());
	EXPECT_EQ(ZObj::CRect(1, 4, 2, 5), regions[1]->GetBoundingRect());
	SplitToConnectedAreaRegions(TransformsTest::MakeBitonal(Picture({"...", "..."})), regions);
	EXPECT_EQ(0, regions.Size());
}

TEST(BWImageHelperTest, CombinationsCountsAndTransitions)
{
	const CPixels a = TransformsTest::RandomBitonal(53, 21, 1);
	const CPixels b = TransformsTest::RandomBitonal(53, 21, 2);
	const ZObj::CPtr<IImage> imageA = TransformsTest::MakeBitonal(a);
	const ZObj::CPtr<IImage> imageB = TransformsTest::MakeBitonal(b);
	const CPixels unite = TransformsTest::PixelsOf(UniteBWImages(imageA, imageB));
	const CPixels intersect = TransformsTest::PixelsOf(IntersectBWImages(imageA, imageB));
	const CPixels subtract = TransformsTest::PixelsOf(SubtractBWImages(imageA, imageB));
	long long black = 0;
	for (std::size_t k = 0; k < a.Bytes.size(); k++) {
		ASSERT_EQ(a.Bytes[k] | b.Bytes[k], unite.Bytes[k]);
		ASSERT_EQ(a.Bytes[k] & b.Bytes[k], intersect.Bytes[k]);
		ASSERT_EQ(a.Bytes[k] & !b.Bytes[k], subtract.Bytes[k]);
		black += a.Bytes[k];
	}
	EXPECT_EQ(black, CalculateBlackPixelsCount(imageA));
	EXPECT_TRUE(IsMostlyWhite(TransformsTest::MakeBitonal(Picture({"##.."}))));
	EXPECT_FALSE(IsMostlyWhite(TransformsTest::MakeBitonal(Picture({"###."}))));
	EXPECT_INTERNAL_ERROR(UniteBWImages(imageA, TransformsTest::MakeBitonal(Picture({"#"}))));

	ZObj::CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	region->SetRect(ZObj::CRect(10, 5, 30, 15));
	long long inside = 0;
	for (int y = 5; y < 15; y++) {
		for (int x = 10; x < 30; x++) {
			inside += a.At(x, y);
		}
	}
	EXPECT_EQ(inside, CalculateBlackPixelsCountInRegion(imageA, region));
	region->SetRect(ZObj::CRect(10, 5, 54, 15));
	EXPECT_INTERNAL_ERROR(CalculateBlackPixelsCountInRegion(imageA, region));

	// Block round trip; a white image of height h needs h words, one black pixel 2.
	const CRLEImageData::TPtr block = CreateRleImageData(imageA);
	EXPECT_TRUE(CRLEImageData::IsValid(block));
	EXPECT_EQ(a.Bytes, TransformsTest::PixelsOf(CreateRleImage(block, 300)).Bytes);
	EXPECT_EQ(7, GetRleImageDataLength(TransformsTest::MakeBitonal(Picture({".", ".", ".", ".", ".", ".", "."}))));
	EXPECT_EQ(2, GetRleImageDataLength(TransformsTest::MakeBitonal(Picture({"#"}))));
	EXPECT_INTERNAL_ERROR(CreateRleImage(nullptr, 300));
	EXPECT_INTERNAL_ERROR(CreateRleImageData(TransformsTest::MakeImage(GrayPixels(2, 2, {0, 0, 0, 0}))));

	// Region round trip through a bitonal image.
	const ZObj::CPtr<IRegion> asRegion = RleImageToRegion(imageA);
	EXPECT_EQ(a.Bytes, TransformsTest::PixelsOf(RegionToRleImage(asRegion, 53, 21, 300)).Bytes);
	EXPECT_INTERNAL_ERROR(RegionToRleImage(asRegion, 52, 21, 300));
	EXPECT_EQ(40, GetRegionOrRect(nullptr, ZObj::CRect(2, 3, 10, 8))->GetArea());
	EXPECT_EQ(asRegion.Ptr(), GetRegionOrRect(asRegion, ZObj::CRect()).Ptr());

	struct {
		std::vector<std::pair<int, int>> Row;
		std::vector<std::pair<int, int>> Marks;
	} rows[] = {
		{{{3, 6}}, {{2, 4}, {5, 7}}},
		{{{0, 2}, {3, 10}}, {{1, 4}}},
		{{{2, 3}, {4, 5}}, {{1, 6}}},
		{{{0, 10}}, {}},
	};
	for (auto& c : rows) {
		std::vector<CRleStroke> row = ImageModelTest::Line({});
		row.clear();
		for (const auto& s : c.Row) {
			row.push_back(MakeRleStroke(s.first, s.second));
		}
		row.push_back(RleTerminator());
		std::vector<CRleStroke> out(16);
		MarkRowTransitions(row.data(), out.data(), 10);
		EXPECT_EQ(c.Marks, ImageModelTest::Runs(out.data()));
	}
}

TEST(InvertedPlanesAndLinesTest, PlanesRoundTripAndDistances)
{
	const CPixels colors = TransformsTest::RandomPixels(13, 7, 3, 4);
	const ZObj::CPtr<IImage> color = TransformsTest::MakeImage(colors);
	std::vector<ZObj::CPtr<IImage>> planes;
	for (int k = 0; k < 4; k++) {
		planes.push_back(TransformsTest::MakeImage(TransformsTest::RandomPixels(13, 7, 1, 9)));
	}
	SplitToInvertedPlanesWithGray(color, planes[0], planes[1], planes[2], planes[3]);
	const CPixels red = TransformsTest::PixelsOf(planes[0]);
	const CPixels gray = TransformsTest::PixelsOf(planes[3]);
	EXPECT_EQ(255 - colors.At(2, 3, 2), red.At(2, 3));
	const int b = colors.At(4, 1, 0);
	const int g = colors.At(4, 1, 1);
	const int r = colors.At(4, 1, 2);
	EXPECT_EQ(255 - (9798 * r + 19235 * g + 3735 * b + 16384) / 32768, gray.At(4, 1));
	const ZObj::CPtr<IImage> merged = TransformsTest::MakeImage(TransformsTest::RandomPixels(13, 7, 3, 5));
	MergeInvertedPlanes(merged, planes[0], planes[1], planes[2]);
	EXPECT_EQ(colors.Bytes, TransformsTest::PixelsOf(merged).Bytes);
	// A plane smaller than the colour image is refused before any pixel is touched.
	const ZObj::CPtr<IImage> small = TransformsTest::MakeImage(TransformsTest::RandomPixels(12, 7, 1, 9));
	EXPECT_INTERNAL_ERROR(SplitToInvertedPlanes(color, planes[0], small, planes[2]));
	EXPECT_INTERNAL_ERROR(MergeInvertedPlanes(merged, planes[0], planes[1], small));

	EXPECT_DOUBLE_EQ(5, GetDistanceToLine({0, 5}, {0, 0}, {10, 0}));
	EXPECT_DOUBLE_EQ(-2, GetDistanceToLine({3, -2}, {0, 0}, {10, 0}));
	EXPECT_DOUBLE_EQ(2, GetDistanceToLine({3, -2}, {10, 0}, {0, 0}));
	EXPECT_DOUBLE_EQ(0, GetDistanceToLine({10, 0}, {0, 0}, {10, 0}));
	EXPECT_DOUBLE_EQ(GetDistanceToLine({7, 2}, {0, 0}, {1, 1}), GetDistanceToLine({7, 2}, {5, 5}, {9, 9}));
	EXPECT_INTERNAL_ERROR(GetDistanceToLine({1, 1}, {2, 2}, {2, 2}));
}
