// Quadrangle corners, convexity and sides; oriented Sobel gradients judged by OpenCV.

#include "../Algorithms/AlgorithmsTestTools.h"

#include "Image/Libraries/Toolset/OrientedGradientCalculator.h"
#include "Image/Libraries/Toolset/Quadrangle.h"

using namespace Image;
using Morvane::Geometry::CFPoint;
using Morvane::Geometry::CFPolygon;
using Morvane::Geometry::CPolygon;
using TransformsTest::CPixels;
using ZObj::CPoint;

TEST(QuadrangleTest, CornersConvexityAreaAndSides)
{
	const CPoint square[4] = {{10, 0}, {0, 10}, {10, 10}, {0, 0}};
	const CPolygon sorted = CreateQuadrangle(square, 4, true);
	const CPoint expected[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(expected[i], sorted[i]);
	}
	const CPoint tie[4] = {{0, 5}, {5, 0}, {9, 9}, {0, 9}};
	EXPECT_EQ(CPoint(5, 0), CreateQuadrangle(tie, 4, true)[0]);
	EXPECT_INTERNAL_ERROR(CreateQuadrangle(square, 3, false));

	EXPECT_TRUE(IsConvex(sorted));
	EXPECT_TRUE(IsConvex(CFPolygon(sorted)));
	const CPoint reversed[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
	EXPECT_FALSE(IsConvex(CreateQuadrangle(reversed, 4, false)));
	EXPECT_FALSE(IsConvex(CFPolygon(CreateQuadrangle(reversed, 4, false))));
	const CPoint degenerate[4] = {{0, 0}, {10, 0}, {0, 0}, {0, 10}};
	EXPECT_FALSE(IsConvex(CreateQuadrangle(degenerate, 4, false)));
	const CPoint crossing[4] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
	EXPECT_FALSE(IsConvex(CreateQuadrangle(crossing, 4, false)));
	EXPECT_TRUE(IsConvexQuadrangle({0, 0}, {10, 0}, {0, 10}, {10, 10}));
	EXPECT_FALSE(IsConvexQuadrangle({0, 0}, {10, 0}, {10, 10}, {0, 10}));

	EXPECT_DOUBLE_EQ(50, GetPolygonArea(CreateQuadrangle(ZObj::CRect(0, 0, 10, 5))));
	const CPoint backwards[4] = {{0, 0}, {0, 5}, {10, 5}, {10, 0}};
	EXPECT_DOUBLE_EQ(50, GetPolygonArea(CreateQuadrangle(backwards, 4, false)));
	const CQuadrangleSegment left = GetQuadrangleSide(sorted, QS_Left);
	EXPECT_EQ(CPoint(0, 10), left.Start);
	EXPECT_EQ(CPoint(0, 0), left.End);
	EXPECT_EQ(CPoint(10, 0), GetQuadrangleSide(sorted, QS_Top).End);
	EXPECT_INTERNAL_ERROR(GetQuadrangleSide(sorted, 4));
}

TEST(OrientedGradientCalculatorTest, GradientsEqualOpenCVsSobel)
{
	const CPixels gray = TransformsTest::RandomPixels(37, 23, 1, 11);
	const CPixels color = TransformsTest::RandomPixels(29, 17, 3, 12);
	std::vector<std::vector<unsigned char>> blobs;
	for (const CPixels* p : {&gray, &color}) {
		std::vector<unsigned char> blob = {static_cast<unsigned char>(p->Width), static_cast<unsigned char>(p->Height),
										   static_cast<unsigned char>(p->Channels)};
		blob.insert(blob.end(), p->Bytes.begin(), p->Bytes.end());
		blobs.push_back(blob);
	}
	// Gx is left minus right and Gy top minus bottom: OpenCV's Sobel with the sign turned.
	const std::string script = R"PY(
import sys
import numpy as np
import cv2
def enc(g):
    return np.clip(127 + np.trunc((127 * g + np.where(g > 0, 510, -510)) / 1020).astype(np.int64), 0, 255)
for path in sys.argv[1:]:
    raw = np.fromfile(path, dtype=np.uint8)
    w, h, c = int(raw[0]), int(raw[1]), int(raw[2])
    a = raw[3:].reshape((h, w, c)).astype(np.float64)
    gx = np.stack([-cv2.Sobel(a[:, :, k], cv2.CV_64F, 1, 0, ksize=3, borderType=cv2.BORDER_REPLICATE) for k in range(c)], 2)
    gy = np.stack([-cv2.Sobel(a[:, :, k], cv2.CV_64F, 0, 1, ksize=3, borderType=cv2.BORDER_REPLICATE) for k in range(c)], 2)
    gx, gy = gx.astype(np.int64), gy.astype(np.int64)
    if c == 1:
        X, Y = gx[:, :, 0], gy[:, :, 0]
        q = lambda v: np.minimum(np.abs(np.trunc(v / 4).astype(np.int64)), 255)
        M = (q(X) + q(Y)) // 2
    else:
        norms = gx * gx + gy * gy
        best = np.zeros(norms.shape[:2], dtype=np.int64)
        best[norms[:, :, 1] > norms[:, :, 0]] = 1
        best[(norms[:, :, 2] > norms[:, :, 0]) & (norms[:, :, 2] > norms[:, :, 1])] = 2
        ii, jj = np.indices(best.shape)
        X, Y = gx[ii, jj, best], gy[ii, jj, best]
        M = np.clip(np.floor(np.sqrt(norms[ii, jj, best].astype(np.float64)) * 0.125 + 0.5), 0, 255).astype(np.int64)
    out = []
    for r in (enc(X), enc(Y), M):
        r = r.copy()
        r[:, 0], r[:, -1] = r[:, 1], r[:, -2]
        out += list(r.flatten())
    print(' '.join(str(v) for v in out))
)PY";
	std::vector<const std::vector<unsigned char>*> pointers = {&blobs[0], &blobs[1]};
	std::istringstream lines(AlgorithmsTest::RunPython(script, pointers));
	for (const CPixels* input : {&gray, &color}) {
		std::string line;
		std::getline(lines, line);
		const std::vector<long long> expected = AlgorithmsTest::Numbers(line);
		std::vector<ZObj::CPtr<IImage>> outputs;
		for (int k = 0; k < 3; k++) {
			outputs.push_back(
				TransformsTest::MakeImage(TransformsTest::RandomPixels(input->Width, input->Height, 1, 1)));
		}
		COrientedGradientCalculator calculator;
		calculator.Calculate(TransformsTest::MakeImage(*input), outputs[0], outputs[1], outputs[2]);
		std::vector<long long> ours;
		for (const auto& output : outputs) {
			const CPixels pixels = TransformsTest::PixelsOf(output);
			ours.insert(ours.end(), pixels.Bytes.begin(), pixels.Bytes.end());
		}
		EXPECT_EQ(expected, ours) << input->Channels;
	}
}

TEST(OrientedGradientCalculatorTest, OrientedEdgesOfABrightCentre)
{
	// Lightness: a bright square on a dark ground has its brighter side towards the centre on every edge.
	CPixels page = AlgorithmsTest::GrayPixels(40, 40, std::vector<int>(1600, 20));
	for (int y = 12; y < 28; y++) {
		for (int x = 12; x < 28; x++) {
			page.Bytes[static_cast<std::size_t>(y) * 40 + x] = 220;
		}
	}
	std::vector<ZObj::CPtr<IImage>> outputs;
	for (int k = 0; k < 3; k++) {
		outputs.push_back(TransformsTest::MakeImage(AlgorithmsTest::GrayPixels(40, 40, std::vector<int>(1600, 0))));
	}
	COrientedGradientCalculator calculator;
	calculator.CalculateOriented(TransformsTest::MakeImage(page), outputs[0], outputs[1], outputs[2]);
	const CPixels outer = TransformsTest::PixelsOf(outputs[0]);
	const CPixels inner = TransformsTest::PixelsOf(outputs[1]);
	int outerSum = 0;
	int innerSum = 0;
	for (std::size_t k = 0; k < outer.Bytes.size(); k++) {
		outerSum += outer.Bytes[k];
		innerSum += inner.Bytes[k];
	}
	EXPECT_EQ(0, outerSum);
	EXPECT_GT(innerSum, 1000);
	EXPECT_GT(inner.At(11, 20), 0);
	const ZObj::CPtr<IImage> narrow =
		TransformsTest::MakeImage(AlgorithmsTest::GrayPixels(2, 5, std::vector<int>(10, 0)));
	EXPECT_INTERNAL_ERROR(calculator.Calculate(narrow, outputs[0], outputs[1], outputs[2]));
	EXPECT_INTERNAL_ERROR(calculator.Calculate(TransformsTest::MakeImage(page), outputs[0], outputs[1], narrow));
}
