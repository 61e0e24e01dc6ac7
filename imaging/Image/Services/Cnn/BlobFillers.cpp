// The five image-to-blob fillers.

#include "BlobFillers.h"

#include <Image/ImageTransformer.h>
#include <Image/Services/Transforms/src/ColorityConversion.h>
#include <Image/Services/Transforms/src/TransformTools.h>
#include <Image/TransformParams.h>

#include <cmath>
#include <vector>

namespace Image {
namespace Cnn {

const ZObj::CMessage ERR_BLOBFILLER_CHANNELS_ORDER_REQUIRED("ERR_BLOBFILLER_CHANNELS_ORDER_REQUIRED");
const ZObj::CMessage ERR_BLOBFILLER_DELTA_RGB_REQUIRED("ERR_BLOBFILLER_DELTA_RGB_REQUIRED");
const ZObj::CMessage ERR_BLOBFILLER_DELTA_RGB_INCORRECT("ERR_BLOBFILLER_DELTA_RGB_INCORRECT");
const ZObj::CMessage ERR_BLOBFILLER_SCALE_RGB_REQUIRED("ERR_BLOBFILLER_SCALE_RGB_REQUIRED");
const ZObj::CMessage ERR_BLOBFILLER_SCALE_RGB_INCORRECT("ERR_BLOBFILLER_SCALE_RGB_INCORRECT");
const ZObj::CMessage ERR_BLOBFILLER_REQUIRES_HEIGHT("ERR_BLOBFILLER_REQUIRES_HEIGHT");
const ZObj::CMessage ERR_BLOBFILLER_REQUIRES_WIDTH("ERR_BLOBFILLER_REQUIRES_WIDTH");
const ZObj::CMessage ERR_BLOBFILLER_SCALE_GRAY_REQUIRED("ERR_BLOBFILLER_SCALE_GRAY_REQUIRED");
const ZObj::CMessage ERR_BLOBFILLER_DELTA_GRAY_REQUIRED("ERR_BLOBFILLER_DELTA_GRAY_REQUIRED");
const ZObj::CMessage
	ERR_BLOBFILLER_INVERSE_GRAY_INTENSITY_FLAG_REQUIRED("ERR_BLOBFILLER_INVERSE_GRAY_INTENSITY_FLAG_REQUIRED");

namespace {

using ZObj::CPtr;
using ZObj::CUnicodeString;

const char* const ColorUnit = "Image/Services/Cnn/Src/ColorImageNormalizedDataFiller";
const char* const GrayUnit = "Image/Services/Cnn/Src/GrayImageNormalizedDataFiller";
const char* const ColorResizeUnit = "Image/Services/Cnn/Src/ColorImageResizeAndNormalizeDataFiller";
const char* const GrayResizeUnit = "Image/Services/Cnn/Src/GrayImageResizeAndNormalizeDataFiller";
const char* const InstanceUnit = "Image/Services/Cnn/Src/InstanceNormDataFiller";

// The guard added to the deviation of a flat image: the 32-bit float 0.001 widened.
const double DeviationGuard = static_cast<double>(0.001f);

void Check(bool condition, const char* unit, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, L"blob filler check", L"", unit, line, 0);
	}
}

const CUnicodeString FillerSection(L"BlobFillerParams");
const CUnicodeString SourceSection(L"SourceParams");

void Require(const Dravon::CDnnSettingsReader& reader, const CUnicodeString& layer, const CUnicodeString& section,
			 const wchar_t* key, const ZObj::CMessage& message)
{
	if (!reader.HasNetworkLayerParam(layer, section, key)) {
		ZObj::GenerateCheck(message, L"Blob filler setting missing for layer %1", layer.Ptr(), L"");
	}
}

// Three numbers red, green, blue into `values` (which starts as zeros), stopping at the first item that is
// not a number.
void ReadThree(const Dravon::CDnnSettingsReader& reader, const CUnicodeString& layer, const wchar_t* key,
			   const ZObj::CMessage& incorrect, std::array<float, 3>& values)
{
	ZObj::CArray<CUnicodeString> items;
	reader.GetNetworkLayerParamStringsArray(layer, FillerSection, key, items);
	Check(items.Size() == 3, ColorUnit, __LINE__);
	values = {0.f, 0.f, 0.f};
	for (int i = 0; i < 3; i++) {
		double value;
		if (!items[i].Value(value)) {
			ZObj::GenerateCheck(incorrect, L"Incorrect blob filler values for layer %1", layer.Ptr(), L"");
		}
		values[i] = static_cast<float>(value);
	}
}

ZObj::CSize SizeOf(const IImage* image)
{
	const CPtr<IImageInfo> info = image->GetImageInfo();
	return ZObj::CSize(info->GetWidth(), info->GetHeight());
}

CPtr<IColorityConversionParams> ConversionParams(bool inverted)
{
	CPtr<IColorityConversionParams> params =
		ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams");
	params->SetInverted(inverted);
	return params;
}

CPtr<IImage> ConvertImageToRGB(const IImage* image)
{
	return TransformImageByName("Image.ColorityConversionToRGBTransformer", image, ConversionParams(false), nullptr);
}

// Grey with the conversion parameters' inversion flag: the inverted grey image.
CPtr<IImage> ConvertImageToGray(const IImage* image, bool inverted)
{
	return TransformImageByName("Image.ColorityConversionToGrayTransformer", image, ConversionParams(inverted),
								nullptr);
}

// The image stretched to the size (averaging and interpolating resampling), its resolutions scaled so that
// the physical size stays.
CPtr<IImage> StretchImage(const IImage* image, const ZObj::CSize& target)
{
	const CPtr<IImageInfo> info = image->GetImageInfo();
	// Product first, then the quotient; kept in 64 bits so that no resolution overflows on the way.
	const long long xResolution =
		static_cast<long long>(info->GetHorizontalResolution()) * target.cx / std::max(1, info->GetWidth());
	const long long yResolution =
		static_cast<long long>(info->GetVerticalResolution()) * target.cy / std::max(1, info->GetHeight());
	CPtr<IStretchParams> params = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	params->SetSize(target, static_cast<int>(xResolution), static_cast<int>(yResolution));
	params->SetStretchMethod(0);
	return TransformImageByName("Image.StretchTransformer", image, params, nullptr);
}

CPtr<Dravon::CDnnBlob> MakeBlob(Dravon::IMathEngine* engine, const ZObj::CSize& size, int batchSize, int channels,
								const char* unit)
{
	Check(engine != nullptr, unit, __LINE__);
	return Dravon::CDnnBlob::Create2DImageBlob(*engine, Dravon::CT_Float, 1, batchSize, size.cy, size.cx, channels);
}

Dravon::CBlobDesc ImageDesc(const ZObj::CSize& size, int batchSize, int channels)
{
	Dravon::CBlobDesc desc(Dravon::CT_Float);
	desc.SetDimSize(Dravon::BD_BatchWidth, batchSize);
	desc.SetDimSize(Dravon::BD_Height, size.cy);
	desc.SetDimSize(Dravon::BD_Width, size.cx);
	desc.SetDimSize(Dravon::BD_Channels, channels);
	return desc;
}

void ReadTargetSize(const Dravon::CDnnSettingsReader& reader, const CUnicodeString& layer, ZObj::CSize& target,
					const char* unit)
{
	Require(reader, layer, SourceSection, L"Height", ERR_BLOBFILLER_REQUIRES_HEIGHT);
	Require(reader, layer, SourceSection, L"Width", ERR_BLOBFILLER_REQUIRES_WIDTH);
	target.cy = reader.GetNetworkLayerParamValue(layer, SourceSection, L"Height", -1);
	target.cx = reader.GetNetworkLayerParamValue(layer, SourceSection, L"Width", -1);
	Check(target.cx != -1, unit, __LINE__);
	Check(target.cy != -1, unit, __LINE__);
}

void SerializeTargetSize(ZObj::CArchive& archive, ZObj::CSize& target)
{
	archive.SerializeVersion(0);
	archive.Serialize(target.cx);
	archive.Serialize(target.cy);
}

// The count test and the one copy into the blob's object (index and type checked by the library first).
void CopyObject(const std::vector<float>& values, int index, Dravon::CDnnBlob* blob, const char* unit)
{
	Check(static_cast<long long>(values.size()) == blob->GetObjectSize(), unit, __LINE__);
	blob->CopyObjectFrom(index, values.data());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Colour.

CColorImageNormalizedDataFiller::CColorImageNormalizedDataFiller()
	: mathEngine(nullptr), order(SCO_RGB), delta{0.f, 0.f, 0.f}, scale{1.f, 1.f, 1.f}
{}

void CColorImageNormalizedDataFiller::Initialize(const Dravon::CDnnSettingsReader& reader, const CUnicodeString& layer)
{
	Require(reader, layer, FillerSection, L"ChannelsOrder", ERR_BLOBFILLER_CHANNELS_ORDER_REQUIRED);
	const CUnicodeString text =
		reader.GetNetworkLayerParamValue(layer, FillerSection, L"ChannelsOrder", CUnicodeString(L"RGB"));
	if (text.CmpNoCase(L"RGB") == 0) {
		order = SCO_RGB;
	} else if (text.CmpNoCase(L"BGR") == 0) {
		order = SCO_BGR;
	} else {
		ZObj::GenerateCheck(Dravon::ERR_INVALID_STRING_VALUE, L"Invalid setting value: %1", text.Ptr(), L"");
	}
	Require(reader, layer, FillerSection, L"DeltaRGB", ERR_BLOBFILLER_DELTA_RGB_REQUIRED);
	ReadThree(reader, layer, L"DeltaRGB", ERR_BLOBFILLER_DELTA_RGB_INCORRECT, delta);
	Require(reader, layer, FillerSection, L"ScaleRGB", ERR_BLOBFILLER_SCALE_RGB_REQUIRED);
	ReadThree(reader, layer, L"ScaleRGB", ERR_BLOBFILLER_SCALE_RGB_INCORRECT, scale);
}

void CColorImageNormalizedDataFiller::FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const
{
	Check(image != nullptr && blob != nullptr, ColorUnit, __LINE__);
	Check(blob->GetDesc().Channels() == 3, ColorUnit, __LINE__);
	const CPtr<IImage> rgb =
		image->GetColorType() == CT_RGB ? CPtr<IImage>(const_cast<IImage*>(image)) : ConvertImageToRGB(image);
	Check(rgb != nullptr, ColorUnit, __LINE__);
	const ZObj::CSize size = SizeOf(rgb);
	Check(size.cx == blob->GetDesc().Width(), ColorUnit, __LINE__);
	Check(size.cy == blob->GetDesc().Height(), ColorUnit, __LINE__);
	Check(order == SCO_RGB || order == SCO_BGR, ColorUnit, __LINE__);
	std::vector<float> values;
	values.reserve(static_cast<std::size_t>(blob->GetObjectSize()));
	const CPtr<IRGBImageReader> reader = rgb->GetImageReader<IRGBImageReader>();
	// Each component's place in the written pixel: red, green, blue or blue, green, red.
	const int redAt = order == SCO_RGB ? 0 : 2;
	const int blueAt = 2 - redAt;
	for (int y = 0; y < size.cy; y++) {
		const CRGBColor* line = reader->GetLine(y);
		for (int x = 0; x < size.cx; x++) {
			float pixel[3];
			pixel[redAt] = (static_cast<float>(line[x].Red) - delta[0]) * scale[0];
			pixel[1] = (static_cast<float>(line[x].Green) - delta[1]) * scale[1];
			pixel[blueAt] = (static_cast<float>(line[x].Blue) - delta[2]) * scale[2];
			values.insert(values.end(), pixel, pixel + 3);
		}
		reader->ReleaseLine(y);
	}
	CopyObject(values, index, blob, ColorUnit);
}

CPtr<Dravon::CDnnBlob> CColorImageNormalizedDataFiller::CreateBlobForImageSize(const ZObj::CSize& size,
																			   int batchSize) const
{
	Check(order == SCO_RGB || order == SCO_BGR, ColorUnit, __LINE__);
	return MakeBlob(mathEngine, size, batchSize, 3, ColorUnit);
}

Dravon::CBlobDesc CColorImageNormalizedDataFiller::GetBlobDescByImageSize(const ZObj::CSize& size, int batchSize) const
{
	return ImageDesc(size, batchSize, 3);
}

void CColorImageNormalizedDataFiller::GetNormalizationValues(std::array<float, 3>& scaleOut,
															 std::array<float, 3>& deltaOut) const
{
	scaleOut = scale;
	deltaOut = delta;
}

void CColorImageNormalizedDataFiller::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	// Stored without a range test: an order other than 0 or 1 fails on the first use.
	if (archive.IsStoring()) {
		archive.WriteSmallValue(order);
	} else {
		order = archive.ReadSmallValue();
	}
	for (float& value : delta) {
		archive.Serialize(value);
	}
	for (float& value : scale) {
		archive.Serialize(value);
	}
}

// ---------------------------------------------------------------------------------------------------------
// Grey.

CGrayImageNormalizedDataFiller::CGrayImageNormalizedDataFiller()
	: mathEngine(nullptr), delta(0.f), scale(1.f), inverseGray(true)
{}

void CGrayImageNormalizedDataFiller::Initialize(const Dravon::CDnnSettingsReader& reader, const CUnicodeString& layer)
{
	Require(reader, layer, FillerSection, L"Scale", ERR_BLOBFILLER_SCALE_GRAY_REQUIRED);
	scale = reader.GetNetworkLayerParamValue(layer, FillerSection, L"Scale", 1.f);
	Require(reader, layer, FillerSection, L"Delta", ERR_BLOBFILLER_DELTA_GRAY_REQUIRED);
	delta = reader.GetNetworkLayerParamValue(layer, FillerSection, L"Delta", 0.f);
	Require(reader, layer, FillerSection, L"InverseGray", ERR_BLOBFILLER_INVERSE_GRAY_INTENSITY_FLAG_REQUIRED);
	inverseGray = reader.GetNetworkLayerParamValue(layer, FillerSection, L"InverseGray", true);
}

void CGrayImageNormalizedDataFiller::FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const
{
	Check(image != nullptr && blob != nullptr, GrayUnit, __LINE__);
	Check(blob->GetDesc().Channels() == 1, GrayUnit, __LINE__);
	const CPtr<IImage> gray = ConvertToGray(image);
	Check(gray != nullptr, GrayUnit, __LINE__);
	const ZObj::CSize size = SizeOf(gray);
	Check(size.cx == blob->GetDesc().Width(), GrayUnit, __LINE__);
	Check(size.cy == blob->GetDesc().Height(), GrayUnit, __LINE__);
	std::vector<float> values;
	values.reserve(static_cast<std::size_t>(blob->GetObjectSize()));
	const CPtr<IGrayImageReader> reader = gray->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < size.cy; y++) {
		const CGrayColor* line = reader->GetLine(y);
		for (int x = 0; x < size.cx; x++) {
			const int p = inverseGray ? 255 - line[x] : line[x];
			values.push_back((static_cast<float>(p) - delta) * scale);
		}
		reader->ReleaseLine(y);
	}
	CopyObject(values, index, blob, GrayUnit);
}

CPtr<Dravon::CDnnBlob> CGrayImageNormalizedDataFiller::CreateBlobForImageSize(const ZObj::CSize& size,
																			  int batchSize) const
{
	return MakeBlob(mathEngine, size, batchSize, 1, GrayUnit);
}

Dravon::CBlobDesc CGrayImageNormalizedDataFiller::GetBlobDescByImageSize(const ZObj::CSize& size, int batchSize) const
{
	return ImageDesc(size, batchSize, 1);
}

void CGrayImageNormalizedDataFiller::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	archive.Serialize(delta);
	archive.Serialize(scale);
	if (archive.IsStoring()) {
		archive.WriteBool(inverseGray);
	} else {
		inverseGray = archive.ReadBool();
	}
}

// ---------------------------------------------------------------------------------------------------------
// Resize and normalise.

void CColorImageResizeAndNormalizeDataFiller::Initialize(const Dravon::CDnnSettingsReader& reader,
														 const CUnicodeString& layer)
{
	CColorImageNormalizedDataFiller::Initialize(reader, layer);
	ReadTargetSize(reader, layer, targetSize, ColorResizeUnit);
}

void CColorImageResizeAndNormalizeDataFiller::FillImageData(const IImage* image, int index,
															Dravon::CDnnBlob* blob) const
{
	Check(image != nullptr && blob != nullptr, ColorResizeUnit, __LINE__);
	const ZObj::CSize size = SizeOf(image);
	if (size.cx == targetSize.cx && size.cy == targetSize.cy) {
		CColorImageNormalizedDataFiller::FillImageData(image, index, blob);
		return;
	}
	const CPtr<IImage> stretched = StretchImage(image, targetSize);
	Check(stretched != nullptr, ColorResizeUnit, __LINE__);
	CColorImageNormalizedDataFiller::FillImageData(stretched, index, blob);
}

CPtr<Dravon::CDnnBlob> CColorImageResizeAndNormalizeDataFiller::CreateBlobForImageSize(const ZObj::CSize&,
																					   int batchSize) const
{
	return CColorImageNormalizedDataFiller::CreateBlobForImageSize(targetSize, batchSize);
}

Dravon::CBlobDesc CColorImageResizeAndNormalizeDataFiller::GetBlobDescByImageSize(const ZObj::CSize&,
																				  int batchSize) const
{
	return ImageDesc(targetSize, batchSize, 3);
}

void CColorImageResizeAndNormalizeDataFiller::Serialize(ZObj::CArchive& archive)
{
	SerializeTargetSize(archive, targetSize);
	CColorImageNormalizedDataFiller::Serialize(archive);
}

void CGrayImageResizeAndNormalizeDataFiller::Initialize(const Dravon::CDnnSettingsReader& reader,
														const CUnicodeString& layer)
{
	CGrayImageNormalizedDataFiller::Initialize(reader, layer);
	ReadTargetSize(reader, layer, targetSize, GrayResizeUnit);
}

void CGrayImageResizeAndNormalizeDataFiller::FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const
{
	Check(image != nullptr && blob != nullptr, GrayResizeUnit, __LINE__);
	const ZObj::CSize size = SizeOf(image);
	if (size.cx == targetSize.cx && size.cy == targetSize.cy) {
		CGrayImageNormalizedDataFiller::FillImageData(image, index, blob);
		return;
	}
	const CPtr<IImage> stretched = StretchImage(image, targetSize);
	Check(stretched != nullptr, GrayResizeUnit, __LINE__);
	CGrayImageNormalizedDataFiller::FillImageData(stretched, index, blob);
}

CPtr<Dravon::CDnnBlob> CGrayImageResizeAndNormalizeDataFiller::CreateBlobForImageSize(const ZObj::CSize&,
																					  int batchSize) const
{
	return CGrayImageNormalizedDataFiller::CreateBlobForImageSize(targetSize, batchSize);
}

Dravon::CBlobDesc CGrayImageResizeAndNormalizeDataFiller::GetBlobDescByImageSize(const ZObj::CSize&,
																				 int batchSize) const
{
	return ImageDesc(targetSize, batchSize, 1);
}

void CGrayImageResizeAndNormalizeDataFiller::Serialize(ZObj::CArchive& archive)
{
	SerializeTargetSize(archive, targetSize);
	CGrayImageNormalizedDataFiller::Serialize(archive);
}

// ---------------------------------------------------------------------------------------------------------
// Instance normalisation.

CInstanceNormGrayImageDataFiller::CInstanceNormGrayImageDataFiller()
	: inverseGray(true), mean(0), deviation(1), mathEngine(nullptr)
{}

void CInstanceNormGrayImageDataFiller::Initialize(const Dravon::CDnnSettingsReader& reader, const CUnicodeString& layer)
{
	Require(reader, layer, FillerSection, L"InverseGray", ERR_BLOBFILLER_INVERSE_GRAY_INTENSITY_FLAG_REQUIRED);
	inverseGray = reader.GetNetworkLayerParamValue(layer, FillerSection, L"InverseGray", true);
}

void CInstanceNormGrayImageDataFiller::calculateStatistics(const IImage* image) const
{
	Check(image != nullptr, InstanceUnit, __LINE__);
	const ZObj::CSize size = SizeOf(image);
	double sum = 0;
	double squares = 0;
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < size.cy; y++) {
		const CGrayColor* line = reader->GetLine(y);
		for (int x = 0; x < size.cx; x++) {
			sum += line[x];
			squares += line[x] * line[x];
		}
		reader->ReleaseLine(y);
	}
	const double count = static_cast<double>(size.cx * size.cy);
	mean = count > 0 ? sum / count : 0;
	const double meanOfSquares = count > 0 ? squares / count : 0;
	double variance = meanOfSquares - mean * mean;
	if (!(variance > 0)) {
		variance = 0;
	}
	deviation = std::sqrt(variance) + DeviationGuard;
}

void CInstanceNormGrayImageDataFiller::FillImageData(const IImage* image, int index, Dravon::CDnnBlob* blob) const
{
	Check(image != nullptr && blob != nullptr, InstanceUnit, __LINE__);
	const bool isGray = image->GetColorType() == CT_Gray;
	CPtr<IImage> gray;
	if (!inverseGray) {
		gray = isGray ? CPtr<IImage>(const_cast<IImage*>(image)) : ConvertToGray(image);
	} else {
		gray = isGray ? InvertImage(image) : ConvertImageToGray(image, true);
	}
	Check(gray != nullptr, InstanceUnit, __LINE__);
	calculateStatistics(gray);
	const ZObj::CSize size = SizeOf(gray);
	std::vector<float> values;
	values.reserve(static_cast<std::size_t>(blob->GetObjectSize()));
	const CPtr<IGrayImageReader> reader = gray->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < size.cy; y++) {
		const CGrayColor* line = reader->GetLine(y);
		for (int x = 0; x < size.cx; x++) {
			values.push_back(static_cast<float>((line[x] - mean) / deviation));
		}
		reader->ReleaseLine(y);
	}
	CopyObject(values, index, blob, InstanceUnit);
}

CPtr<Dravon::CDnnBlob> CInstanceNormGrayImageDataFiller::CreateBlobForImageSize(const ZObj::CSize& size,
																				int batchSize) const
{
	return MakeBlob(mathEngine, size, batchSize, 1, InstanceUnit);
}

Dravon::CBlobDesc CInstanceNormGrayImageDataFiller::GetBlobDescByImageSize(const ZObj::CSize& size, int batchSize) const
{
	return ImageDesc(size, batchSize, 1);
}

void CInstanceNormGrayImageDataFiller::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	if (archive.IsStoring()) {
		archive.WriteBool(inverseGray);
	} else {
		inverseGray = archive.ReadBool();
	}
}

namespace {

const ZObj::CSerializableClassRegistration<CColorImageNormalizedDataFiller>
	colorRegistration("Image.Services.Cnn.ColorImageNormalizedSourceBlobFiller");
const ZObj::CSerializableClassRegistration<CGrayImageNormalizedDataFiller>
	grayRegistration("Image.Services.Cnn.GrayImageNormalizedSourceBlobFiller");
const ZObj::CSerializableClassRegistration<CColorImageResizeAndNormalizeDataFiller>
	colorResizeRegistration("Image.Services.Cnn.ColorImageResizeAndNormalizeDataFiller");
const ZObj::CSerializableClassRegistration<CGrayImageResizeAndNormalizeDataFiller>
	grayResizeRegistration("Image.Services.Cnn.GrayImageResizeAndNormalizeDataFiller");
const ZObj::CSerializableClassRegistration<CInstanceNormGrayImageDataFiller>
	instanceRegistration("Image.Services.Cnn.InstanceNormGrayImageDataFiller");

} // namespace

} // namespace Cnn
} // namespace Image
