// Activation, pooling, softmax, concatenation, sum and upsampling layers.

#include "LayerTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Dravon {

// ---------------------------------------------------------------------------------------------------------
// Activations.

CActivationLayer::CActivationLayer() : CBaseLayer(1, 1), function(AF_ReLU), param(0), param2(0) {}

void CActivationLayer::SetFunction(TActivationFunction value, float p, float p2)
{
	DRAVON_CHECK(value >= 0 && value < AF_Count);
	function = value;
	param = p;
	param2 = p2;
}

void CActivationLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	int stored = function;
	SerializeInt(archive, stored, 0, AF_Count - 1);
	function = static_cast<TActivationFunction>(stored);
	SerializeFloat(archive, param);
	SerializeFloat(archive, param2);
}

CBlobDesc CActivationLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	CBlobDesc out = inputs[0];
	out.SetDataType(CT_Float);
	return out;
}

void CActivationLayer::runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output)
{
	const float* in = inputs[0]->GetData();
	float* out = output.GetData();
	const long long size = output.GetDataSize();
	switch (function) {
	case AF_Linear:
		for (long long i = 0; i < size; i++) {
			out[i] = in[i] * param + param2;
		}
		break;
	case AF_ReLU:
		for (long long i = 0; i < size; i++) {
			out[i] = in[i] > 0 ? in[i] : 0.f;
		}
		if (param > 0) {
			for (long long i = 0; i < size; i++) {
				out[i] = out[i] < param ? out[i] : param;
			}
		}
		break;
	case AF_LeakyReLU:
		for (long long i = 0; i < size; i++) {
			out[i] = in[i] > 0 ? in[i] : in[i] * param;
		}
		break;
	case AF_Sigmoid:
		for (long long i = 0; i < size; i++) {
			out[i] = 1.f / (1.f + std::exp(-in[i]));
		}
		break;
	case AF_Tanh:
		for (long long i = 0; i < size; i++) {
			out[i] = std::tanh(in[i]);
		}
		break;
	case AF_HardSigmoid:
		for (long long i = 0; i < size; i++) {
			out[i] = std::min(1.f, std::max(0.f, in[i] * param + param2));
		}
		break;
	default:
		ThrowInternalError(__FILE__, __LINE__, L"unknown activation");
	}
}

// ---------------------------------------------------------------------------------------------------------
// Pooling.

CPoolingLayer::CPoolingLayer()
	: CBaseLayer(1, 1), type(PT_Max), filterHeight(2), filterWidth(2), strideHeight(2), strideWidth(2)
{}

void CPoolingLayer::SetParams(TPoolingType value, int fh, int fw, int sh, int sw)
{
	DRAVON_CHECK(value >= 0 && value < PT_Count);
	DRAVON_CHECK(fh >= 0 && fw >= 0 && fh <= MaxLayerGeometry && fw <= MaxLayerGeometry);
	DRAVON_CHECK(sh >= 1 && sw >= 1 && sh <= MaxLayerGeometry && sw <= MaxLayerGeometry);
	type = value;
	filterHeight = fh;
	filterWidth = fw;
	strideHeight = sh;
	strideWidth = sw;
}

void CPoolingLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	int stored = type;
	SerializeInt(archive, stored, 0, PT_Count - 1);
	type = static_cast<TPoolingType>(stored);
	SerializeInt(archive, filterHeight, 0, MaxLayerGeometry);
	SerializeInt(archive, filterWidth, 0, MaxLayerGeometry);
	SerializeInt(archive, strideHeight, 1, MaxLayerGeometry);
	SerializeInt(archive, strideWidth, 1, MaxLayerGeometry);
}

CBlobDesc CPoolingLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	const CBlobDesc& in = inputs[0];
	CheckPlanar(in);
	windowHeight = filterHeight == 0 ? in.Height() : filterHeight;
	windowWidth = filterWidth == 0 ? in.Width() : filterWidth;
	DRAVON_CHECK(in.Height() >= windowHeight && in.Width() >= windowWidth);
	CBlobDesc out = in;
	out.SetDataType(CT_Float);
	out.SetDimSize(BD_Height, (in.Height() - windowHeight) / strideHeight + 1);
	out.SetDimSize(BD_Width, (in.Width() - windowWidth) / strideWidth + 1);
	return out;
}

void CPoolingLayer::runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output)
{
	const CBlobDesc& in = inputs[0]->GetDesc();
	const CBlobDesc& out = output.GetDesc();
	const int channels = in.Channels();
	const float windowArea = static_cast<float>(windowHeight) * windowWidth;
	for (long long object = 0; object < in.ObjectCount(); object++) {
		const float* source = inputs[0]->GetObjectData(object);
		float* target = output.GetObjectData(object);
		for (int oy = 0; oy < out.Height(); oy++) {
			for (int ox = 0; ox < out.Width(); ox++) {
				float* result = target + (static_cast<std::size_t>(oy) * out.Width() + ox) * channels;
				std::fill(result, result + channels, type == PT_Max ? -std::numeric_limits<float>::infinity() : 0.f);
				for (int ky = 0; ky < windowHeight; ky++) {
					const float* row = source + ((static_cast<std::size_t>(oy) * strideHeight + ky) * in.Width() +
												 static_cast<std::size_t>(ox) * strideWidth) *
													channels;
					for (int kx = 0; kx < windowWidth; kx++, row += channels) {
						if (type == PT_Max) {
							for (int c = 0; c < channels; c++) {
								result[c] = std::max(result[c], row[c]);
							}
						} else {
							for (int c = 0; c < channels; c++) {
								result[c] += row[c];
							}
						}
					}
				}
				if (type == PT_Mean) {
					for (int c = 0; c < channels; c++) {
						result[c] /= windowArea;
					}
				}
			}
		}
	}
}

// ---------------------------------------------------------------------------------------------------------
// Softmax.

CSoftmaxLayer::CSoftmaxLayer() : CBaseLayer(1, 1), area(SA_Channels) {}

void CSoftmaxLayer::SetArea(TSoftmaxArea value)
{
	DRAVON_CHECK(value >= 0 && value < SA_Count);
	area = value;
}

void CSoftmaxLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	int stored = area;
	SerializeInt(archive, stored, 0, SA_Count - 1);
	area = static_cast<TSoftmaxArea>(stored);
}

CBlobDesc CSoftmaxLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	CBlobDesc out = inputs[0];
	out.SetDataType(CT_Float);
	return out;
}

void CSoftmaxLayer::runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output)
{
	const long long run = area == SA_Channels ? output.GetDesc().Channels() : output.GetObjectSize();
	const long long runs = output.GetDataSize() / run;
	const float* in = inputs[0]->GetData();
	float* out = output.GetData();
	for (long long r = 0; r < runs; r++) {
		const float* x = in + r * run;
		float* y = out + r * run;
		// The largest value is subtracted first so that no exponent overflows.
		const float top = *std::max_element(x, x + run);
		double sum = 0;
		for (long long i = 0; i < run; i++) {
			y[i] = std::exp(x[i] - top);
			sum += y[i];
		}
		const float inverse = static_cast<float>(1 / sum);
		for (long long i = 0; i < run; i++) {
			y[i] *= inverse;
		}
	}
}

// ---------------------------------------------------------------------------------------------------------
// Concatenation of channels and the element-wise sum.

namespace {

const int MaxJoinedInputs = 1024;

} // namespace

CConcatChannelsLayer::CConcatChannelsLayer() : CBaseLayer(1, MaxJoinedInputs) {}

void CConcatChannelsLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
}

CBlobDesc CConcatChannelsLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	CBlobDesc out = inputs[0];
	out.SetDataType(CT_Float);
	long long channels = 0;
	for (const CBlobDesc& in : inputs) {
		CBlobDesc same = in;
		same.SetDimSize(BD_Channels, out.Channels());
		DRAVON_CHECK(same.HasEqualDimensions(out));
		channels += in.Channels();
	}
	DRAVON_CHECK(channels <= MaxBlobSize);
	out.SetDimSize(BD_Channels, static_cast<int>(channels));
	return out;
}

void CConcatChannelsLayer::runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output)
{
	const int total = output.GetDesc().Channels();
	const long long positions = output.GetDataSize() / total;
	float* out = output.GetData();
	int offset = 0;
	for (const CDnnBlob* input : inputs) {
		const int channels = input->GetDesc().Channels();
		const float* in = input->GetData();
		for (long long p = 0; p < positions; p++) {
			std::memcpy(out + p * total + offset, in + p * channels, channels * sizeof(float));
		}
		offset += channels;
	}
}

CEltwiseSumLayer::CEltwiseSumLayer() : CBaseLayer(1, MaxJoinedInputs) {}

void CEltwiseSumLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
}

CBlobDesc CEltwiseSumLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	for (const CBlobDesc& in : inputs) {
		DRAVON_CHECK(in.HasEqualDimensions(inputs[0]));
	}
	CBlobDesc out = inputs[0];
	out.SetDataType(CT_Float);
	return out;
}

void CEltwiseSumLayer::runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output)
{
	const long long size = output.GetDataSize();
	float* out = output.GetData();
	std::memcpy(out, inputs[0]->GetData(), size * sizeof(float));
	for (std::size_t k = 1; k < inputs.size(); k++) {
		const float* in = inputs[k]->GetData();
		for (long long i = 0; i < size; i++) {
			out[i] += in[i];
		}
	}
}

// ---------------------------------------------------------------------------------------------------------
// Upsampling.

CUpsamplingLayer::CUpsamplingLayer() : CBaseLayer(1, 1), heightFactor(2), widthFactor(2) {}

void CUpsamplingLayer::SetFactors(int h, int w)
{
	DRAVON_CHECK(h >= 1 && w >= 1 && h <= MaxLayerGeometry && w <= MaxLayerGeometry);
	heightFactor = h;
	widthFactor = w;
}

void CUpsamplingLayer::serializeParams(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	SerializeInt(archive, heightFactor, 1, MaxLayerGeometry);
	SerializeInt(archive, widthFactor, 1, MaxLayerGeometry);
}

CBlobDesc CUpsamplingLayer::reshape(const std::vector<CBlobDesc>& inputs)
{
	const CBlobDesc& in = inputs[0];
	CheckPlanar(in);
	const long long height = static_cast<long long>(in.Height()) * heightFactor;
	const long long width = static_cast<long long>(in.Width()) * widthFactor;
	DRAVON_CHECK(height * width * in.Channels() * in.ObjectCount() <= MaxBlobSize);
	CBlobDesc out = in;
	out.SetDataType(CT_Float);
	out.SetDimSize(BD_Height, static_cast<int>(height));
	out.SetDimSize(BD_Width, static_cast<int>(width));
	return out;
}

void CUpsamplingLayer::runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output)
{
	const CBlobDesc& in = inputs[0]->GetDesc();
	const int channels = in.Channels();
	const int outWidth = output.GetDesc().Width();
	for (long long object = 0; object < in.ObjectCount(); object++) {
		const float* source = inputs[0]->GetObjectData(object);
		float* target = output.GetObjectData(object);
		for (int y = 0; y < in.Height(); y++) {
			float* firstRow = target + static_cast<std::size_t>(y) * heightFactor * outWidth * channels;
			for (int x = 0; x < in.Width(); x++) {
				const float* pixel = source + (static_cast<std::size_t>(y) * in.Width() + x) * channels;
				for (int r = 0; r < widthFactor; r++) {
					std::memcpy(firstRow + (static_cast<std::size_t>(x) * widthFactor + r) * channels, pixel,
								channels * sizeof(float));
				}
			}
			for (int r = 1; r < heightFactor; r++) {
				std::memcpy(firstRow + static_cast<std::size_t>(r) * outWidth * channels, firstRow,
							static_cast<std::size_t>(outWidth) * channels * sizeof(float));
			}
		}
	}
}

const ZObj::CSerializableClassRegistration<CActivationLayer> activationRegistration("Dravon.ActivationLayer");
const ZObj::CSerializableClassRegistration<CPoolingLayer> poolingRegistration("Dravon.PoolingLayer");
const ZObj::CSerializableClassRegistration<CSoftmaxLayer> softmaxRegistration("Dravon.SoftmaxLayer");
const ZObj::CSerializableClassRegistration<CConcatChannelsLayer> concatRegistration("Dravon.ConcatChannelsLayer");
const ZObj::CSerializableClassRegistration<CEltwiseSumLayer> sumRegistration("Dravon.EltwiseSumLayer");
const ZObj::CSerializableClassRegistration<CUpsamplingLayer> upsamplingRegistration("Dravon.UpsamplingLayer");

} // namespace Dravon
