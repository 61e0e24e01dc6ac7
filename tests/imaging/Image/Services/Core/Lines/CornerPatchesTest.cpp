#include "../ImageModelTestTools.h"

#include <Image/Libraries/Algorithms/RandomInRange.h>
#include <Image/Services/Core/Lines/CornerPatches.h>
#include <Image/Services/Core/src/MemoryImage.h>

#include <cmath>
#include <vector>

using Image::CCornerPatchCandidate;
using Image::CCornerPatchExtractor;
using Image::CCornerPatchScorer;
using ZObj::CPoint;
using ZObj::CPtr;

namespace {

// The network written out plainly in double precision, layer by layer.
double referenceScore(const std::vector<float>& w, const std::vector<float>& input)
{
	std::size_t at = 0;
	auto take = [&](std::size_t count) {
		std::vector<double> block(w.begin() + at, w.begin() + at + count);
		at += count;
		return block;
	};
	const auto k1 = take(32 * 9), b1 = take(32), k2 = take(32 * 32 * 9), b2 = take(32), d1 = take(32 * 288),
			   db1 = take(32), d2 = take(32 * 32), db2 = take(32), out = take(32), ob = take(1);
	auto conv = [](const std::vector<double>& in, int maps, int side, const std::vector<double>& k,
					const std::vector<double>& b, int outSide) {
		std::vector<double> result(32 * outSide * outSide);
		for (int o = 0; o < 32; o++) {
			for (int i = 0; i < outSide; i++) {
				for (int j = 0; j < outSide; j++) {
					double s = b[o];
					for (int m = 0; m < maps; m++) {
						for (int r = 0; r < 3; r++) {
							for (int t = 0; t < 3; t++) {
								s += k[((o * maps + m) * 3 + r) * 3 + t] * in[(m * side + 2 * i + r) * side + 2 * j + t];
							}
						}
					}
					result[(o * outSide + i) * outSide + j] = std::max(0.0, s);
				}
			}
		}
		return result;
	};
	auto dense = [](const std::vector<double>& in, const std::vector<double>& k, const std::vector<double>& b) {
		std::vector<double> result(b.size());
		for (std::size_t o = 0; o < b.size(); o++) {
			double s = b[o];
			for (std::size_t v = 0; v < in.size(); v++) {
				s += k[o * in.size() + v] * in[v];
			}
			result[o] = std::max(0.0, s);
		}
		return result;
	};
	const std::vector<double> first = conv(std::vector<double>(input.begin(), input.end()), 1, 16, k1, b1, 7);
	const std::vector<double> second = conv(first, 32, 7, k2, b2, 3);
	const std::vector<double> h2 = dense(dense(second, d1, db1), d2, db2);
	double x = ob[0];
	for (int v = 0; v < 32; v++) {
		x += out[v] * h2[v];
	}
	return 1 / (1 + std::exp(-x));
}

} // namespace

TEST(CornerPatchScorer, MatchesThePlainNetwork)
{
	std::vector<float> weights(CCornerPatchScorer::WeightCount, 0.0f);
	std::vector<float> input(256);
	for (std::size_t i = 0; i < input.size(); i++) {
		input[i] = static_cast<float>(i % 17) / 16;
	}
	CCornerPatchScorer zeros(weights.data());
	EXPECT_EQ(0.5f, zeros.Score(input.data()));

	ZObj::uint64 state = 5;
	for (float& weight : weights) {
		weight = static_cast<float>(Image::RandomDoubleInRange(state, -0.3, 0.3));
	}
	CCornerPatchScorer scorer(weights.data());
	const float score = scorer.Score(input.data());
	EXPECT_NEAR(referenceScore(weights, input), score, 1e-4);
	EXPECT_GT(score, 0.0f);
	EXPECT_LT(score, 1.0f);
}

TEST(CornerPatchExtractor, ParallelogramsFollowTheSidesAndSharedCornersShareTheirPatch)
{
	const Image::TCornerPatchSettings settings{8, 7};
	CCornerPatchExtractor extractor(&settings);
	const CPoint square[4] = {CPoint(20, 20), CPoint(60, 20), CPoint(60, 60), CPoint(20, 60)};
	CPoint corners[4];
	extractor.GetCornerParallelogram(square, 0, corners);
	EXPECT_EQ(CPoint(13, 13), corners[0]);
	EXPECT_EQ(CPoint(28, 13), corners[1]);
	EXPECT_EQ(CPoint(28, 28), corners[2]);
	EXPECT_EQ(CPoint(13, 28), corners[3]);
	// A side of zero length keeps its direction unnormalised: the patch collapses along it.
	const CPoint degenerate[4] = {CPoint(5, 5), CPoint(5, 5), CPoint(30, 30), CPoint(5, 30)};
	extractor.GetCornerParallelogram(degenerate, 0, corners);
	EXPECT_EQ(corners[0].x, corners[1].x);

	// A dark square on a white page: the inner corner of each patch is dark, its outer corner white.
	CPtr<Image::CMemoryGrayImage> page(new Image::CMemoryGrayImage(80, 80, 100, 4));
	{
		CPtr<Image::IGrayImageWriter> writer = page->GetImageWriter<Image::IGrayImageWriter>();
		for (int y = 0; y < 80; y++) {
			Image::CGrayColor* row = writer->GetLine(y);
			for (int x = 0; x < 80; x++) {
				row[x] = (x >= 20 && x < 60 && y >= 20 && y < 60) ? 255 : 0;
			}
			writer->ReleaseLine(y);
		}
	}
	CCornerPatchCandidate candidates[2];
	for (CCornerPatchCandidate& candidate : candidates) {
		std::copy(square, square + 4, candidate.Quadrangle);
	}
	candidates[1].Quadrangle[2] = CPoint(70, 70);
	extractor.ExtractPatches(page, candidates, 2);
	for (int k = 0; k < 4; k++) {
		ASSERT_FALSE(candidates[0].Patches[k].IsNull());
		EXPECT_EQ(16, candidates[0].Patches[k]->GetImageInfo()->GetWidth());
		EXPECT_EQ(16, candidates[0].Patches[k]->GetImageInfo()->GetHeight());
	}
	// Vertex 0 has the same sides in both candidates; vertex 1 does not (its next neighbour moved).
	EXPECT_EQ(candidates[0].Patches[0].Ptr(), candidates[1].Patches[0].Ptr());
	EXPECT_NE(candidates[0].Patches[1].Ptr(), candidates[1].Patches[1].Ptr());
	CPtr<Image::IGrayImageReader> reader = candidates[0].Patches[0]->GetImageReader<Image::IGrayImageReader>();
	EXPECT_LT(reader->GetLine(1)[1], 64);
	reader->ReleaseLine(1);
	EXPECT_GT(reader->GetLine(14)[14], 192);
	reader->ReleaseLine(14);
}
