#include "ImageDataInput.h"

#include <ZeltObjects/Src/EngineMessages.h>

#include <cstdint>

namespace PAVO4 {

namespace {

// Caller-given resolutions are held to what recognition can use.
const int MinGivenResolution = 10;
const int MaxGivenResolution = 1500;
// An image record must lie at a multiple of this.
const uintptr_t RecordAlignment = 4;

} // namespace

int EstimateResolutionFromSize(int source, int width, int height)
{
	ZOBJ_ASSERT(width >= 1 && height >= 1);
	switch (source) {
	case RS_TextLine:
		return 3 * height;
	case RS_Barcode:
		return (width / 3 + 9) / 10 * 10;
	default:
		return (width / 5 + 9) / 10 * 10;
	}
}

void PrecheckZeltImage(const CZeltImage* image, bool colourOrGreyOnly)
{
	if (image == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"`image` argument is null.");
	}
	if (image->ImageHeight <= 0 || image->ImageWidth <= 0) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Image size must be greater the zero");
	}
	if (colourOrGreyOnly && image->BitsPerPixel != 8 && image->BitsPerPixel != 24) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"B/W image is invalid for this function.");
	}
}

void ValidateZeltImage(const CZeltImage* image)
{
	if (image == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, L"Pointer to image is null.");
	}
	if (reinterpret_cast<uintptr_t>(image) % RecordAlignment != 0) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, L"Image header is misaligned.");
	}
	if (image->ImageWidth < 2) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"CZeltImage::ImageWidth is invalid.");
	}
	if (image->ImageHeight < 2) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"CZeltImage::ImageHeight is invalid.");
	}
	const int bits = image->BitsPerPixel;
	if (bits != 1 && bits != 8 && bits != 24 && bits != 32) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"CZeltImage::BitsPerPixel is invalid.");
	}
	// In 64 bits: a wide image of many bits per pixel must not wrap into a small row length.
	const long long rowBytes = (static_cast<long long>(bits) * image->ImageWidth + 7) / 8;
	if (image->ImageByteWidth < rowBytes) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"CZeltImage::ImageByteWidth is invalid.");
	}
	if (image->Resolution < 0) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"CZeltImage::Resolution is invalid.");
	}
	if (image->Image == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, L"CZeltImage::Image is null.");
	}
}

void CImageResolution::UpdateForImageSize(int width, int height)
{
	if (source > RS_PageAgain) {
		return;
	}
	resolution = EstimateResolutionFromSize(source, width, height);
}

void CImageResolution::ClampGiven()
{
	if (source != RS_GivenUnclamped) {
		return;
	}
	resolution = resolution < MinGivenResolution ? MinGivenResolution
												 : (resolution > MaxGivenResolution ? MaxGivenResolution : resolution);
	source = RS_Given;
}

CImageDataInput::CImageDataInput(const CZeltImage* image, int source)
	: image(image), resolution(-1), resolutionSource(source)
{
	ValidateZeltImage(image);
	EstimateResolution(source);
	setWholeImageRegion();
}

int CImageDataInput::EstimateResolution(int source)
{
	CImageResolution settled;
	settled.Set(image->Resolution, image->Resolution != 0 ? RS_GivenUnclamped : source);
	if (settled.Source() == RS_GivenUnclamped) {
		settled.ClampGiven();
	} else if (settled.Source() <= RS_PageAgain) {
		settled.Set(EstimateResolutionFromSize(settled.Source(), image->ImageWidth, image->ImageHeight),
					settled.Source());
	}
	resolution = settled.Resolution();
	resolutionSource = settled.Source();
	return resolution;
}

void CImageDataInput::setWholeImageRegion()
{
	region.Empty();
	region.AddRect(ZObj::CRect(0, 0, image->ImageWidth, image->ImageHeight));
}

void CImageDataInput::CheckRegionRects(int count, const ZObj::CRect* rects) const
{
	if (count < 0) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Region length is invalid.");
	}
	if (count != 0 && rects == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, L"Pointer to region rects is null.");
	}
	if (reinterpret_cast<uintptr_t>(rects) % RecordAlignment != 0) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, L"Region rects array is misaligned.");
	}
	for (int k = 0; k < count; k++) {
		const ZObj::CRect& r = rects[k];
		if (r.top < 0 || r.left < 0 || r.bottom > image->ImageHeight || r.right > image->ImageWidth) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Region rect is invalid.");
		}
	}
}

void CImageDataInput::SetRegion(int count, const ZObj::CRect* rects)
{
	CheckRegionRects(count, rects);
	region.Empty();
	for (int k = 0; k < count; k++) {
		region.AddRect(rects[k]);
	}
}

void CImageDataInput::InitRegion(bool useRects, int count, const ZObj::CRect* rects)
{
	if (useRects) {
		SetRegion(count, rects);
	} else {
		setWholeImageRegion();
	}
}

void CProcessingFlags::AdjustForLanguages(bool hasCjkLanguage)
{
	if (hasCjkLanguage) {
		value |= CjkAnalysis;
	}
	if ((value & CjkAnalysis) != 0) {
		value &= ~PrebuildWordsInfo;
	}
}

void CProcessingFlags::AdjustForBusinessCard(bool hasCjkLanguage)
{
	value &= ~BusinessCardCleared;
	if (hasCjkLanguage) {
		value |= CjkAnalysis | CjkRecognizer;
	}
	if ((value & CjkAnalysis) != 0) {
		value &= ~PrebuildWordsInfo;
	}
}

} // namespace PAVO4
