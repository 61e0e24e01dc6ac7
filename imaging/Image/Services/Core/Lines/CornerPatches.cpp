#include "CornerPatches.h"

#include <Image/Color.h>
#include <Image/ImageTransformer.h>
#include <Image/TransformParams.h>

#include <array>
#include <cmath>
#include <map>
#include <tuple>

using ZObj::CPoint;
using ZObj::CPtr;

namespace Image {

namespace {

// Directions shorter than this are left as they are (a degenerate side gives a degenerate patch).
const double MinDirectionLength = 1e-8;
// The perspective-distortion remover, applied to the quadrangle as it lies.
const int DistortionRemoverMethod = 1;
const ZObj::uint32 WhiteBackground = 0xFFFFFF;

int roundHalfAway(double value)
{
	return static_cast<int>(value >= 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5));
}

inline float relu(float value)
{
	return value > 0 ? value : 0;
}

typedef std::array<int, 8> TParallelogramKey;

} // namespace

void CCornerPatchExtractor::GetCornerParallelogram(const CPoint* quadrangle, int k, CPoint corners[4]) const
{
	const double a = settings->InnerLength;
	const double b = settings->OuterMargin;
	const CPoint& v = quadrangle[k];
	auto unit = [&](const CPoint& to, double& x, double& y) {
		x = static_cast<double>(to.x) - v.x;
		y = static_cast<double>(to.y) - v.y;
		const double length = std::sqrt(x * x + y * y);
		if (length > MinDirectionLength) {
			x /= length;
			y /= length;
		}
	};
	double ux = 0;
	double uy = 0;
	double wx = 0;
	double wy = 0;
	unit(quadrangle[(k + 1) % 4], ux, uy);
	unit(quadrangle[(k + 3) % 4], wx, wy);
	auto at = [&](double du, double dw) {
		return CPoint(roundHalfAway(v.x + du * ux + dw * wx), roundHalfAway(v.y + du * uy + dw * wy));
	};
	corners[0] = at(-b, -b);
	corners[1] = at(a, -b);
	corners[2] = at(a, a);
	corners[3] = at(-b, a);
}

void CCornerPatchExtractor::ExtractPatches(const IImage* image, CCornerPatchCandidate* candidates, int count) const
{
	ZOBJ_ASSERT(image != nullptr && (count == 0 || candidates != nullptr));
	const int side = settings->InnerLength + settings->OuterMargin + 1;
	std::map<TParallelogramKey, CPtr<IImage>> patches;
	for (int i = 0; i < count; i++) {
		for (int k = 0; k < 4; k++) {
			CPoint corners[4];
			GetCornerParallelogram(candidates[i].Quadrangle, k, corners);
			const TParallelogramKey key{corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x,
				corners[2].y, corners[3].x, corners[3].y};
			CPtr<IImage>& patch = patches[key];
			if (patch.IsNull()) {
				CPtr<IPerspectiveRemovalParams> params =
					ZObj::CreateObject<IPerspectiveRemovalParams>("Image.PerspectiveRemovalParams");
				params->SetTopLeft(corners[0]);
				params->SetTopRight(corners[1]);
				params->SetBottomLeft(corners[3]);
				params->SetBottomRight(corners[2]);
				params->SetResultSize(ZObj::CSize(side, side));
				params->SetBackground(CColor::FromPacked(WhiteBackground));
				params->SetMethod(DistortionRemoverMethod);
				params->SetQuadrangleInPlace(true);
				patch = TransformImageByName("Image.PerspectiveRemovalTransformer", image, params, nullptr);
			}
			candidates[i].Patches[k] = patch;
		}
	}
}

float CCornerPatchScorer::Score(const float* input)
{
	const float* conv1 = weights;
	const float* bias1 = conv1 + Maps * 9;
	const float* conv2 = bias1 + Maps;
	const float* bias2 = conv2 + Maps * Maps * 9;
	const float* denseWeights1 = bias2 + Maps;
	const float* denseBias1 = denseWeights1 + Maps * Maps * 9;
	const float* denseWeights2 = denseBias1 + Maps;
	const float* denseBias2 = denseWeights2 + Maps * Maps;
	const float* output = denseBias2 + Maps;
	const float outputBias = output[Maps];

	// 3 x 3 kernels with stride 2 and no padding: 16 x 16 to 7 x 7, then 7 x 7 to 3 x 3.
	for (int c = 0; c < Maps; c++) {
		const float* kernel = conv1 + c * 9;
		for (int i = 0; i < FirstSide; i++) {
			for (int j = 0; j < FirstSide; j++) {
				float sum = bias1[c];
				for (int r = 0; r < 3; r++) {
					for (int t = 0; t < 3; t++) {
						sum += kernel[r * 3 + t] * input[(2 * i + r) * PatchSide + 2 * j + t];
					}
				}
				first[c][i][j] = relu(sum);
			}
		}
	}
	for (int o = 0; o < Maps; o++) {
		for (int i = 0; i < SecondSide; i++) {
			for (int j = 0; j < SecondSide; j++) {
				float sum = bias2[o];
				for (int m = 0; m < Maps; m++) {
					const float* kernel = conv2 + (o * Maps + m) * 9;
					for (int r = 0; r < 3; r++) {
						for (int t = 0; t < 3; t++) {
							sum += kernel[r * 3 + t] * first[m][2 * i + r][2 * j + t];
						}
					}
				}
				second[o][i][j] = relu(sum);
			}
		}
	}
	const float* flat = &second[0][0][0];
	for (int o = 0; o < Maps; o++) {
		float sum = denseBias1[o];
		const float* row = denseWeights1 + o * Maps * 9;
		for (int v = 0; v < Maps * 9; v++) {
			sum += row[v] * flat[v];
		}
		dense1[o] = relu(sum);
	}
	for (int o = 0; o < Maps; o++) {
		float sum = denseBias2[o];
		const float* row = denseWeights2 + o * Maps;
		for (int v = 0; v < Maps; v++) {
			sum += row[v] * dense1[v];
		}
		dense2[o] = relu(sum);
	}
	float x = outputBias;
	for (int v = 0; v < Maps; v++) {
		x += output[v] * dense2[v];
	}
	return 1.0f / (1.0f + std::exp(-x));
}

} // namespace Image
