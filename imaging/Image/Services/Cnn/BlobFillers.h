#pragma once
// Image-to-blob fillers: each writes one image as one object of a network's input blob, rows top to
// bottom, pixels left to right, channels of a pixel one after another, as 32-bit floats.
//
// Configured once, from the network settings of their input layer (Initialize) or from a model file
// (Serialize); then only read, except the instance filler's per-image statistics.

#include <Image/Image.h>
#include <Image/ImageApi.h>

#include <Dravon/Blob.h>
#include <Dravon/SourceBlobFiller.h>
#include <ZObj/Archive.h>
#include <ZObj/Rect.h>

#include <array>

namespace Image {
namespace Cnn {

// Configuration errors, each raised with the layer name.
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_CHANNELS_ORDER_REQUIRED;
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_DELTA_RGB_REQUIRED;
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_DELTA_RGB_INCORRECT;
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_SCALE_RGB_REQUIRED;
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_SCALE_RGB_INCORRECT;
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_REQUIRES_HEIGHT;
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_REQUIRES_WIDTH;
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_SCALE_GRAY_REQUIRED;
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_DELTA_GRAY_REQUIRED;
IMAGE_API extern const ZObj::CMessage ERR_BLOBFILLER_INVERSE_GRAY_INTENSITY_FLAG_REQUIRED;

class IMAGE_API IImageSourceBlobFiller : public Dravon::IDnnSourceBlobFiller {
public:
	// Writes object `index` of the blob from the image; nothing is written unless every check passes.
	virtual void FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const = 0;
	// A new float blob for `batchSize` images of the size.
	virtual ZObj::CPtr<Dravon::CDnnBlob> CreateBlobForImageSize(const ZObj::CSize& size, int batchSize) const = 0;
	// 1, batch size, 1, height, width, 1, channels; float.
	virtual Dravon::CBlobDesc GetBlobDescByImageSize(const ZObj::CSize& size, int batchSize) const = 0;
	~IImageSourceBlobFiller() override {}
};

// "Image.Services.Cnn.ColorImageNormalizedSourceBlobFiller": (component - delta) x scale per colour
// component, written in red-green-blue (order 0) or blue-green-red (order 1) order.
class IMAGE_API CColorImageNormalizedDataFiller : public IImageSourceBlobFiller {
public:
	enum TSourceChannelsOrder { SCO_RGB = 0, SCO_BGR = 1 };

	CColorImageNormalizedDataFiller();
	void Initialize(const Dravon::CDnnSettingsReader& reader, const ZObj::CUnicodeString& layerName) override;
	void SetMathEngine(Dravon::IMathEngine& engine) override { mathEngine = &engine; }
	void FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const override;
	ZObj::CPtr<Dravon::CDnnBlob> CreateBlobForImageSize(const ZObj::CSize& size, int batchSize) const override;
	Dravon::CBlobDesc GetBlobDescByImageSize(const ZObj::CSize& size, int batchSize) const override;
	void Serialize(ZObj::CArchive& archive) override;

	// Red, green, blue.
	void GetNormalizationValues(std::array<float, 3>& scaleOut, std::array<float, 3>& deltaOut) const;
	void SetScaleValues(const std::array<float, 3>& values) { scale = values; }
	void SetDeltaValues(const std::array<float, 3>& values) { delta = values; }
	int GetChannelsOrder() const { return order; }

private:
	Dravon::IMathEngine* mathEngine;
	int order;
	std::array<float, 3> delta;
	std::array<float, 3> scale;
};

// "Image.Services.Cnn.GrayImageNormalizedSourceBlobFiller": (grey - delta) x scale, on 255 - grey when
// inverse grey is set.
class IMAGE_API CGrayImageNormalizedDataFiller : public IImageSourceBlobFiller {
public:
	CGrayImageNormalizedDataFiller();
	void Initialize(const Dravon::CDnnSettingsReader& reader, const ZObj::CUnicodeString& layerName) override;
	void SetMathEngine(Dravon::IMathEngine& engine) override { mathEngine = &engine; }
	void FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const override;
	ZObj::CPtr<Dravon::CDnnBlob> CreateBlobForImageSize(const ZObj::CSize& size, int batchSize) const override;
	Dravon::CBlobDesc GetBlobDescByImageSize(const ZObj::CSize& size, int batchSize) const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	Dravon::IMathEngine* mathEngine;
	float delta;
	float scale;
	bool inverseGray;
};

// "Image.Services.Cnn.ColorImageResizeAndNormalizeDataFiller": the image stretched to the target size
// first (averaging when shrinking, interpolating when growing), then as its base.
class IMAGE_API CColorImageResizeAndNormalizeDataFiller : public CColorImageNormalizedDataFiller {
public:
	CColorImageResizeAndNormalizeDataFiller() : targetSize(0, 0) {}
	void Initialize(const Dravon::CDnnSettingsReader& reader, const ZObj::CUnicodeString& layerName) override;
	void FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const override;
	ZObj::CPtr<Dravon::CDnnBlob> CreateBlobForImageSize(const ZObj::CSize& size, int batchSize) const override;
	Dravon::CBlobDesc GetBlobDescByImageSize(const ZObj::CSize& size, int batchSize) const override;
	void Serialize(ZObj::CArchive& archive) override;
	const ZObj::CSize& GetTargetSize() const { return targetSize; }

private:
	ZObj::CSize targetSize;
};

// "Image.Services.Cnn.GrayImageResizeAndNormalizeDataFiller": the grey counterpart.
class IMAGE_API CGrayImageResizeAndNormalizeDataFiller : public CGrayImageNormalizedDataFiller {
public:
	CGrayImageResizeAndNormalizeDataFiller() : targetSize(0, 0) {}
	void Initialize(const Dravon::CDnnSettingsReader& reader, const ZObj::CUnicodeString& layerName) override;
	void FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const override;
	ZObj::CPtr<Dravon::CDnnBlob> CreateBlobForImageSize(const ZObj::CSize& size, int batchSize) const override;
	Dravon::CBlobDesc GetBlobDescByImageSize(const ZObj::CSize& size, int batchSize) const override;
	void Serialize(ZObj::CArchive& archive) override;
	const ZObj::CSize& GetTargetSize() const { return targetSize; }

private:
	ZObj::CSize targetSize;
};

// "Image.Services.Cnn.InstanceNormGrayImageDataFiller": (grey - mean) / (deviation + 0.001) of the image's
// own grey values (inverted first when inverse grey is set). The statistics of the last image are kept in
// the filler, so one filler fills one image at a time.
class IMAGE_API CInstanceNormGrayImageDataFiller : public IImageSourceBlobFiller {
public:
	CInstanceNormGrayImageDataFiller();
	void Initialize(const Dravon::CDnnSettingsReader& reader, const ZObj::CUnicodeString& layerName) override;
	void SetMathEngine(Dravon::IMathEngine& engine) override { mathEngine = &engine; }
	void FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const override;
	ZObj::CPtr<Dravon::CDnnBlob> CreateBlobForImageSize(const ZObj::CSize& size, int batchSize) const override;
	Dravon::CBlobDesc GetBlobDescByImageSize(const ZObj::CSize& size, int batchSize) const override;
	void Serialize(ZObj::CArchive& archive) override;

	void calculateStatistics(const IImage* image) const;
	double GetMean() const { return mean; }
	double GetDeviation() const { return deviation; }

private:
	bool inverseGray;
	mutable double mean;
	mutable double deviation;
	Dravon::IMathEngine* mathEngine;
};

} // namespace Cnn
} // namespace Image
