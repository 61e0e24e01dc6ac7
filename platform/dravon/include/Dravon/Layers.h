#pragma once
// The layer kinds. Shapes: one object is height x width x channels (depth 1); layers work on every object
// of their input. Weights are given and read back as plain float runs; every setter checks its count
// against the layer's parameters (internal error), and loading checks the stored counts the same way
// ("ERR_BAD_ARCHIVE").

#include "Dnn.h"

namespace Dravon {

// Convolution with stride, zero padding, dilation and channel groups (a group per input channel is a
// depthwise convolution). Filter values: filter count x filter height x filter width x (input channels /
// groups), the input channel fastest; one free term per filter.
struct CConvParams {
	int FilterCount = 1;
	int FilterHeight = 1;
	int FilterWidth = 1;
	int StrideHeight = 1;
	int StrideWidth = 1;
	int PaddingHeight = 0;
	int PaddingWidth = 0;
	int DilationHeight = 1;
	int DilationWidth = 1;
	int GroupCount = 1;
	int InputChannels = 1;
};

class DRAVON_API CConvLayer : public CBaseLayer {
public:
	CConvLayer();
	// Values out of range (sizes below 1, negative padding, channels or filters not divisible by the
	// groups) are internal errors. Drops the weights.
	void SetParams(const CConvParams& params);
	const CConvParams& GetParams() const { return params; }
	long long FilterSize() const;
	void SetFilter(const float* values, long long count);
	void SetFreeTerms(const float* values, int count);
	const float* GetFilter() const { return filter.data(); }
	const float* GetFreeTerms() const { return freeTerms.data(); }

	// Used by the network to fold a following batch normalisation: output = conv * scale + shift per
	// filter. Null clears the folding.
	void SetFoldedNormalization(const float* scale, const float* shift);

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;

private:
	CConvParams params;
	std::vector<float> filter;
	std::vector<float> freeTerms;
	std::vector<float> foldScale;
	std::vector<float> foldShift;
	// Prepared by reshape: per group, the filter transposed to (position x input channel) rows by filter
	// columns, and the free terms, both with the folding applied.
	std::vector<float> runFilter;
	std::vector<float> runFreeTerms;
	int outputHeight = 0;
	int outputWidth = 0;
	// The patches of one output row; the network runs on one thread at a time.
	mutable std::vector<float> scratch;

	void checkParams(const CConvParams& value) const;
	void runDepthwise(const float* input, int height, int width, float* output) const;
	void runGeneral(const float* input, int height, int width, float* output) const;
};

// Fully connected: every object's values times the weights. Weights: outputs x input size, the input
// index fastest; one free term per output.
class DRAVON_API CFullyConnectedLayer : public CBaseLayer {
public:
	CFullyConnectedLayer();
	void SetSizes(int outputCount, int inputSize);
	int GetOutputCount() const { return outputCount; }
	int GetInputSize() const { return inputSize; }
	void SetWeights(const float* values, long long count);
	void SetFreeTerms(const float* values, int count);
	void SetFoldedNormalization(const float* scale, const float* shift);

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;

private:
	int outputCount;
	int inputSize;
	std::vector<float> weights;
	std::vector<float> freeTerms;
	std::vector<float> foldScale;
	std::vector<float> foldShift;
	std::vector<float> runWeights;
	std::vector<float> runFreeTerms;
};

// Batch normalisation in inference form: (x - mean) / sqrt(variance + epsilon) * gamma + beta per
// channel. When its input is a convolution or fully connected layer that feeds nothing else, the network
// folds it into that layer's weights when it shapes itself, and the layer passes its input through.
class DRAVON_API CBatchNormalizationLayer : public CBaseLayer {
public:
	CBatchNormalizationLayer();
	// Each array holds `channels` values; variance values must not be negative, epsilon must be positive.
	void SetStatistics(int channels, const float* gamma, const float* beta, const float* mean, const float* variance,
					   float epsilon);
	int GetChannels() const { return channels; }
	// Per channel: scale = gamma / sqrt(variance + epsilon), shift = beta - mean * scale.
	void GetScaleShift(std::vector<float>& scale, std::vector<float>& shift) const;
	bool IsFolded() const { return folded; }

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;
	bool isPassThrough() const override { return folded; }

private:
	friend class CDnn;
	int channels;
	float epsilon;
	std::vector<float> gamma;
	std::vector<float> beta;
	std::vector<float> mean;
	std::vector<float> variance;
	std::vector<float> scale;
	std::vector<float> shift;
	bool folded;
};

enum TActivationFunction {
	AF_Linear = 0, // x * Param + Param2
	AF_ReLU,	   // max(x, 0), capped at Param when Param > 0
	AF_LeakyReLU,  // x, or x * Param below 0
	AF_Sigmoid,
	AF_Tanh,
	AF_HardSigmoid, // clamp(x * Param + Param2, 0, 1)
	AF_Count
};

class DRAVON_API CActivationLayer : public CBaseLayer {
public:
	CActivationLayer();
	void SetFunction(TActivationFunction function, float param = 0, float param2 = 0);
	TActivationFunction GetFunction() const { return function; }

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;

private:
	TActivationFunction function;
	float param;
	float param2;
};

enum TPoolingType { PT_Max = 0, PT_Mean, PT_Count };

// Pooling over windows of height x width moved by the strides, without padding; a window size of 0 means
// the whole height or width (global pooling).
class DRAVON_API CPoolingLayer : public CBaseLayer {
public:
	CPoolingLayer();
	void SetParams(TPoolingType type, int filterHeight, int filterWidth, int strideHeight, int strideWidth);

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;

private:
	TPoolingType type;
	int filterHeight;
	int filterWidth;
	int strideHeight;
	int strideWidth;
	int windowHeight = 0;
	int windowWidth = 0;
};

enum TSoftmaxArea { SA_Channels = 0, SA_Object, SA_Count };

// Softmax over the channels of every position, or over every object's values.
class DRAVON_API CSoftmaxLayer : public CBaseLayer {
public:
	CSoftmaxLayer();
	void SetArea(TSoftmaxArea value);

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;

private:
	TSoftmaxArea area;
};

// Joins its inputs' channels in input order; the inputs agree in every other dimension.
class DRAVON_API CConcatChannelsLayer : public CBaseLayer {
public:
	CConcatChannelsLayer();

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;
};

// The sum of its inputs, which have one shape.
class DRAVON_API CEltwiseSumLayer : public CBaseLayer {
public:
	CEltwiseSumLayer();

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;
};

// Nearest-neighbour upsampling: every value repeated by the height and width factors.
class DRAVON_API CUpsamplingLayer : public CBaseLayer {
public:
	CUpsamplingLayer();
	void SetFactors(int heightFactor, int widthFactor);

protected:
	void serializeParams(ZObj::CArchive& archive) override;
	CBlobDesc reshape(const std::vector<CBlobDesc>& inputs) override;
	void runOnce(const std::vector<const CDnnBlob*>& inputs, CDnnBlob& output) override;

private:
	int heightFactor;
	int widthFactor;
};

// Largest factor, window, stride, padding or dilation a stored layer may carry.
const int MaxLayerGeometry = 4096;

} // namespace Dravon
