// Convolution, fully connected and batch normalisation layers.

#include "LayerTools.h"

#include <cmath>
#include <cstring>

namespace Dravon {

namespace {

// Largest number of filters, outputs or channels a stored layer may carry.
const int MaxChannels = 1 << 20;

// Applies an optional per-output scale and shift to weights laid out with the output index fastest, and to
// the free terms.
void FoldInto(std::vector<float>& weights, std::vector<float>& freeTerms, int outputs, const std::vector<float>& scale,
			  const std::vector<float>& shift)
{
	if (scale.empty()) {
		return;
	}
	for (std::size_t i = 0; i < weights.size(); i++) {
		weights[i] *= scale[i % outputs];
	}
	for (int j = 0; j < outputs; j++) {
		freeTerms[j] = freeTerms[j] * scale[j] + shift[j];
	}
}

void AssignFolding(std::vector<float>& scaleOut, std::vector<float>& shiftOut, const float* scale, const float* shift,
				   int count)
{
	if (scale == nullptr) {
		scaleOut.clear();
		shiftOut.clear();
		return;
	}
	DRAVON_CHECK(shift != nullptr);
	scaleOut.assign(scale, scale + count);
	shiftOut.assign(shift, shift + count);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Convolution.

CConvLayer::CConvLayer() : CBaseLayer(1, 1)
{
	SetParams(CConvParams());
}

void CConvLayer::checkParams(const CConvParams& p) const
{
	DRAVON_CHECK(p.FilterCount >= 1 && p.FilterCount <= MaxChannels);
	DRAVON_CHECK(p.InputChannels >= 1 && p.InputChannels <= MaxChannels);
	DRAVON_CHECK(p.FilterHeight >= 1 && p.FilterHeight <= MaxLayerGeometry);
	DRAVON_CHECK(p.FilterWidth >= 1 && p.FilterWidth <= MaxLayerGeometry);
	DRAVON_CHECK(p.StrideHeight >= 1 && p.StrideHeight <= MaxLayerGeometry);
	DRAVON_CHECK(p.StrideWidth >= 1 && p.StrideWidth <= MaxLayerGeometry);
	DRAVON_CHECK(p.PaddingHeight >= 0 && p.PaddingHeight <= MaxLayerGeometry);
	DRAVON_CHECK(p.PaddingWidth >= 0 && p.PaddingWidth <= MaxLayerGeometry);
	DRAVON_CHECK(p.DilationHeight >= 1 && p.DilationHeight <= MaxLayerGeometry);
	DRAVON_CHECK(p.DilationWidth >= 1 && p.DilationWidth <= MaxLayerGeometry);
	DRAVON_CHECK(p.GroupCount >= 1 && p.InputChannels % p.GroupCount == 0 && p.FilterCount % p.GroupCount == 0);
	const long long size =
		static_cast<long long>(p.FilterCount) * p.FilterHeight * p.FilterWidth * (p.InputChannels / p.GroupCount);
	DRAVON_CHECK(size <= MaxBlobSize);
}

void CConvLayer::SetParams(const CConvParams& value)
{
	checkParams(value);
	params = value;
	filter.assign(static_cast<std::size_t>(FilterSize()), 0.f);
	freeTerms.assign(params.FilterCount, 0.f);
	if (GetDnn() != nullptr) {
		GetDnn()->ForceRebuild();
	}
}

long long CConvLayer::FilterSize() const
{
	return static_cast<long long>(params.FilterCount) * params.FilterHeight * params.FilterWidth *
		   (params.InputChannels / params.GroupCount);
}

void CConvLayer::SetFilter(const float* values, long long count)
{
	AssignFloats(filter, values, count, FilterSize());
	if (GetDnn() != nullptr) {
		GetDnn()->ForceRebuild();
	}
}

void CConvLayer::SetFreeTerms(const float* values, int count)
{
	AssignFloats(freeTerms, values, count, params.FilterCount);
	if (GetDnn() != nullptr) {
		GetDnn()->ForceRebuild();
	}
}

void CConvLayer::SetFoldedNormalization(const float* scale, const float* shift)
{
	AssignFolding(foldScale, foldShift, scale, shift, params.FilterCount);
}

void CConvLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	CConvParams p = params;
	SerializeInt(archive, p.FilterCount, 1, MaxChannels);
	SerializeInt(archive, p.FilterHeight, 1, MaxLayerGeometry);
	SerializeInt(archive, p.FilterWidth, 1, MaxLayerGeometry);
	SerializeInt(archive, p.StrideHeight, 1, MaxLayerGeometry);
	SerializeInt(archive, p.StrideWidth, 1, MaxLayerGeometry);
	SerializeInt(archive, p.PaddingHeight, 0, MaxLayerGeometry);
	SerializeInt(archive, p.PaddingWidth, 0, MaxLayerGeometry);
	SerializeInt(archive, p.DilationHeight, 1, MaxLayerGeometry);
	SerializeInt(archive, p.DilationWidth, 1, MaxLayerGeometry);
	SerializeInt(archive, p.GroupCount, 1, MaxChannels);
	SerializeInt(archive, p.InputChannels, 1, MaxChannels);
	if (archive.IsLoading()) {
		const long long size =
			static_cast<long long>(p.FilterCount) * p.FilterHeight * p.FilterWidth * (p.InputChannels / p.GroupCount);
		if (p.InputChannels % p.GroupCount != 0 || p.FilterCount % p.GroupCount != 0 || size > MaxBlobSize) {
			archive.ThrowBadArchive();
		}
		params = p;
	}
	SerializeFloats(archive, filter, FilterSize());
	SerializeFloats(archive, freeTerms, params.FilterCount);
}

CBlobDesc CConvLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	const CBlobDesc& in = inputs[0];
	CheckPlanar(in);
	DRAVON_CHECK(in.Channels() == params.InputChannels);
	const long long spanHeight = static_cast<long long>(params.DilationHeight) * (params.FilterHeight - 1) + 1;
	const long long spanWidth = static_cast<long long>(params.DilationWidth) * (params.FilterWidth - 1) + 1;
	const long long paddedHeight = in.Height() + 2LL * params.PaddingHeight;
	const long long paddedWidth = in.Width() + 2LL * params.PaddingWidth;
	DRAVON_CHECK(paddedHeight >= spanHeight && paddedWidth >= spanWidth);
	outputHeight = static_cast<int>((paddedHeight - spanHeight) / params.StrideHeight + 1);
	outputWidth = static_cast<int>((paddedWidth - spanWidth) / params.StrideWidth + 1);

	// The filter as the right-hand matrix of each group: (position, input channel) rows by the group's
	// filters as columns; a depthwise filter as positions by channels.
	const int groups = params.GroupCount;
	const int groupChannels = params.InputChannels / groups;
	const int groupFilters = params.FilterCount / groups;
	const int positions = params.FilterHeight * params.FilterWidth;
	const int rows = positions * groupChannels;
	runFilter.assign(filter.size(), 0.f);
	runFreeTerms = freeTerms;
	std::vector<float> scale = foldScale;
	if (scale.empty()) {
		scale.assign(params.FilterCount, 1.f);
	}
	const bool depthwise = groupChannels == 1 && groupFilters == 1;
	for (int f = 0; f < params.FilterCount; f++) {
		const int group = f / groupFilters;
		const int column = f % groupFilters;
		for (int row = 0; row < rows; row++) {
			const float value = filter[static_cast<std::size_t>(f) * rows + row] * scale[f];
			if (depthwise) {
				runFilter[static_cast<std::size_t>(row) * params.FilterCount + f] = value;
			} else {
				runFilter[static_cast<std::size_t>(group) * rows * groupFilters +
						  static_cast<std::size_t>(row) * groupFilters + column] = value;
			}
		}
	}
	if (!foldScale.empty()) {
		for (int f = 0; f < params.FilterCount; f++) {
			runFreeTerms[f] = freeTerms[f] * foldScale[f] + foldShift[f];
		}
	}

	CBlobDesc out = in;
	out.SetDataType(CT_Float);
	out.SetDimSize(BD_Height, outputHeight);
	out.SetDimSize(BD_Width, outputWidth);
	out.SetDimSize(BD_Channels, params.FilterCount);
	return out;
}

void CConvLayer::runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output)
{
	const CDnnBlob& in = *inputs[0];
	const int height = in.GetDesc().Height();
	const int width = in.GetDesc().Width();
	const bool depthwise = params.GroupCount == params.InputChannels && params.GroupCount == params.FilterCount;
	for (long long object = 0; object < in.GetObjectCount(); object++) {
		const float* source = in.GetObjectData(object);
		float* target = output.GetObjectData(object);
		if (depthwise) {
			runDepthwise(source, height, width, target);
		} else {
			runGeneral(source, height, width, target);
		}
	}
}

void CConvLayer::runDepthwise(const float* input, int height, int width, float* output) const
{
	const int channels = params.FilterCount;
	for (int oy = 0; oy < outputHeight; oy++) {
		for (int ox = 0; ox < outputWidth; ox++) {
			float* out = output + (static_cast<std::size_t>(oy) * outputWidth + ox) * channels;
			std::memcpy(out, runFreeTerms.data(), channels * sizeof(float));
			for (int ky = 0; ky < params.FilterHeight; ky++) {
				const int iy = oy * params.StrideHeight - params.PaddingHeight + ky * params.DilationHeight;
				if (iy < 0 || iy >= height) {
					continue;
				}
				for (int kx = 0; kx < params.FilterWidth; kx++) {
					const int ix = ox * params.StrideWidth - params.PaddingWidth + kx * params.DilationWidth;
					if (ix < 0 || ix >= width) {
						continue;
					}
					const float* in = input + (static_cast<std::size_t>(iy) * width + ix) * channels;
					const float* w =
						runFilter.data() + static_cast<std::size_t>(ky * params.FilterWidth + kx) * channels;
					// Fixed stride, no branches: the compiler vectorises over the channels.
					for (int c = 0; c < channels; c++) {
						out[c] += in[c] * w[c];
					}
				}
			}
		}
	}
}

void CConvLayer::runGeneral(const float* input, int height, int width, float* output) const
{
	IMathEngine& engine = mathEngine();
	const int groups = params.GroupCount;
	const int channels = params.InputChannels;
	const int groupChannels = channels / groups;
	const int groupFilters = params.FilterCount / groups;
	const int rows = params.FilterHeight * params.FilterWidth * groupChannels;
	const bool pointwise = params.FilterHeight == 1 && params.FilterWidth == 1 && params.StrideHeight == 1 &&
						   params.StrideWidth == 1 && params.PaddingHeight == 0 && params.PaddingWidth == 0 &&
						   groups == 1;
	if (pointwise) {
		// The input itself is the matrix of patches.
		engine.MultiplyMatrixByMatrix(input, height * width, channels, runFilter.data(), params.FilterCount,
									  runFreeTerms.data(), output, params.FilterCount);
		return;
	}
	std::vector<float>& patches = scratch;
	patches.resize(static_cast<std::size_t>(outputWidth) * rows);
	for (int oy = 0; oy < outputHeight; oy++) {
		float* outRow = output + static_cast<std::size_t>(oy) * outputWidth * params.FilterCount;
		for (int group = 0; group < groups; group++) {
			// The patches of one output row: per output pixel the window's values, zero outside the input.
			for (int ox = 0; ox < outputWidth; ox++) {
				float* patch = patches.data() + static_cast<std::size_t>(ox) * rows;
				for (int ky = 0; ky < params.FilterHeight; ky++) {
					const int iy = oy * params.StrideHeight - params.PaddingHeight + ky * params.DilationHeight;
					for (int kx = 0; kx < params.FilterWidth; kx++, patch += groupChannels) {
						const int ix = ox * params.StrideWidth - params.PaddingWidth + kx * params.DilationWidth;
						if (iy < 0 || iy >= height || ix < 0 || ix >= width) {
							std::memset(patch, 0, groupChannels * sizeof(float));
						} else {
							std::memcpy(patch,
										input + (static_cast<std::size_t>(iy) * width + ix) * channels +
											group * groupChannels,
										groupChannels * sizeof(float));
						}
					}
				}
			}
			engine.MultiplyMatrixByMatrix(patches.data(), outputWidth, rows,
										  runFilter.data() + static_cast<std::size_t>(group) * rows * groupFilters,
										  groupFilters, runFreeTerms.data() + group * groupFilters,
										  outRow + group * groupFilters, params.FilterCount);
		}
	}
}

// ---------------------------------------------------------------------------------------------------------
// Fully connected.

CFullyConnectedLayer::CFullyConnectedLayer() : CBaseLayer(1, 1), outputCount(1), inputSize(1)
{
	SetSizes(1, 1);
}

void CFullyConnectedLayer::SetSizes(int outputs, int inputs)
{
	DRAVON_CHECK(outputs >= 1 && outputs <= MaxChannels && inputs >= 1);
	DRAVON_CHECK(static_cast<long long>(outputs) * inputs <= MaxBlobSize);
	outputCount = outputs;
	inputSize = inputs;
	weights.assign(static_cast<std::size_t>(outputs) * inputs, 0.f);
	freeTerms.assign(outputs, 0.f);
	if (GetDnn() != nullptr) {
		GetDnn()->ForceRebuild();
	}
}

void CFullyConnectedLayer::SetWeights(const float* values, long long count)
{
	AssignFloats(weights, values, count, static_cast<long long>(outputCount) * inputSize);
	if (GetDnn() != nullptr) {
		GetDnn()->ForceRebuild();
	}
}

void CFullyConnectedLayer::SetFreeTerms(const float* values, int count)
{
	AssignFloats(freeTerms, values, count, outputCount);
	if (GetDnn() != nullptr) {
		GetDnn()->ForceRebuild();
	}
}

void CFullyConnectedLayer::SetFoldedNormalization(const float* scale, const float* shift)
{
	AssignFolding(foldScale, foldShift, scale, shift, outputCount);
}

void CFullyConnectedLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	int outputs = outputCount;
	int inputs = inputSize;
	SerializeInt(archive, outputs, 1, MaxChannels);
	SerializeInt(archive, inputs, 1, static_cast<int>(MaxBlobSize));
	if (archive.IsLoading()) {
		if (static_cast<long long>(outputs) * inputs > MaxBlobSize) {
			archive.ThrowBadArchive();
		}
		outputCount = outputs;
		inputSize = inputs;
	}
	SerializeFloats(archive, weights, static_cast<long long>(outputCount) * inputSize);
	SerializeFloats(archive, freeTerms, outputCount);
}

CBlobDesc CFullyConnectedLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	DRAVON_CHECK(inputs[0].ObjectSize() == inputSize);
	// Transposed to inputs x outputs, the layout the matrix kernel reads along its columns.
	runWeights.assign(weights.size(), 0.f);
	for (int j = 0; j < outputCount; j++) {
		for (int t = 0; t < inputSize; t++) {
			runWeights[static_cast<std::size_t>(t) * outputCount + j] =
				weights[static_cast<std::size_t>(j) * inputSize + t];
		}
	}
	runFreeTerms = freeTerms;
	FoldInto(runWeights, runFreeTerms, outputCount, foldScale, foldShift);
	CBlobDesc out = inputs[0];
	out.SetDataType(CT_Float);
	out.SetDimSize(BD_Height, 1);
	out.SetDimSize(BD_Width, 1);
	out.SetDimSize(BD_Depth, 1);
	out.SetDimSize(BD_Channels, outputCount);
	return out;
}

void CFullyConnectedLayer::runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output)
{
	const CDnnBlob& in = *inputs[0];
	mathEngine().MultiplyMatrixByMatrix(in.GetData(), static_cast<int>(in.GetObjectCount()), inputSize,
										runWeights.data(), outputCount, runFreeTerms.data(), output.GetData(),
										outputCount);
}

// ---------------------------------------------------------------------------------------------------------
// Batch normalisation.

CBatchNormalizationLayer::CBatchNormalizationLayer() : CBaseLayer(1, 1), channels(1), epsilon(1e-5f), folded(false)
{
	const float one = 1;
	const float zero = 0;
	SetStatistics(1, &one, &zero, &zero, &one, epsilon);
}

void CBatchNormalizationLayer::SetStatistics(int count, const float* gammaValues, const float* betaValues,
											 const float* meanValues, const float* varianceValues, float eps)
{
	DRAVON_CHECK(count >= 1 && count <= MaxChannels);
	DRAVON_CHECK(gammaValues != nullptr && betaValues != nullptr && meanValues != nullptr && varianceValues != nullptr);
	DRAVON_CHECK(eps > 0);
	for (int c = 0; c < count; c++) {
		DRAVON_CHECK(varianceValues[c] >= 0);
	}
	channels = count;
	epsilon = eps;
	gamma.assign(gammaValues, gammaValues + count);
	beta.assign(betaValues, betaValues + count);
	mean.assign(meanValues, meanValues + count);
	variance.assign(varianceValues, varianceValues + count);
	if (GetDnn() != nullptr) {
		GetDnn()->ForceRebuild();
	}
}

void CBatchNormalizationLayer::GetScaleShift(std::vector<float>& scaleOut, std::vector<float>& shiftOut) const
{
	scaleOut.resize(channels);
	shiftOut.resize(channels);
	for (int c = 0; c < channels; c++) {
		const double s = gamma[c] / std::sqrt(static_cast<double>(variance[c]) + epsilon);
		scaleOut[c] = static_cast<float>(s);
		shiftOut[c] = static_cast<float>(beta[c] - mean[c] * s);
	}
}

void CBatchNormalizationLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	int count = channels;
	SerializeInt(archive, count, 1, MaxChannels);
	float eps = epsilon;
	SerializeFloat(archive, eps);
	std::vector<float> g = gamma;
	std::vector<float> b = beta;
	std::vector<float> m = mean;
	std::vector<float> v = variance;
	SerializeFloats(archive, g, count);
	SerializeFloats(archive, b, count);
	SerializeFloats(archive, m, count);
	SerializeFloats(archive, v, count);
	if (archive.IsLoading()) {
		// Not "eps > 0" negated: a NaN must fail too.
		bool valid = eps > 0;
		for (float value : v) {
			valid = valid && value >= 0;
		}
		if (!valid) {
			archive.ThrowBadArchive();
		}
		SetStatistics(count, g.data(), b.data(), m.data(), v.data(), eps);
	}
}

CBlobDesc CBatchNormalizationLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	DRAVON_CHECK(inputs[0].Channels() == channels);
	GetScaleShift(scale, shift);
	CBlobDesc out = inputs[0];
	out.SetDataType(CT_Float);
	return out;
}

void CBatchNormalizationLayer::runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output)
{
	const float* in = inputs[0]->GetData();
	float* out = output.GetData();
	const long long positions = inputs[0]->GetDataSize() / channels;
	for (long long p = 0; p < positions; p++) {
		for (int c = 0; c < channels; c++) {
			out[p * channels + c] = in[p * channels + c] * scale[c] + shift[c];
		}
	}
}

const ZObj::CSerializableClassRegistration<CConvLayer> convRegistration("Dravon.ConvLayer");
const ZObj::CSerializableClassRegistration<CFullyConnectedLayer>
	fullyConnectedRegistration("Dravon.FullyConnectedLayer");
const ZObj::CSerializableClassRegistration<CBatchNormalizationLayer>
	normalizationRegistration("Dravon.BatchNormalizationLayer");

} // namespace Dravon
