// Document modification: the page handed to creation becomes the stored page. The resolution is corrected
// and the page stretched to it, then rotated, mirrored, inverted, deskewed and cleaned as the options ask.
// Every geometric step appends its converter to one chain, which becomes the document's second converter;
// auxiliary objects follow the page through every step or leave the document.

#include "ComponentConversions.h"
#include "ImageDocumentImpl.h"

#include "../Converters/CompoundCoordinatesConverter.h"
#include "../Converters/CoordinatesConverters.h"
#include "../src/ImageWrappers.h"

#include <Image/ImageColor.h>
#include <Image/ImageModification.h>
#include <Image/ImageServices.h>
#include <Image/ImageTransformer.h>
#include <Image/PaintRegions.h>
#include <Image/TransformParams.h>

using ZObj::CPtr;
using ZObj::CSize;

namespace Image {

namespace {

// Deskewed pages larger than this on a side keep their skew.
const int MaxDeskewedSide = 32512;
// The options' skew detection methods: two bits each, the first two kinds work on a bitonal image.
const int BitonalSkewMethods = 0x0F;
const int AllSkewMethods = 0x3F;
// Preprocessing flag of the services that cleans the garbage regions on a bitonal image.
const int CleanGarbageFlags = 2;

bool optionBit(const ICreateDocumentMode& options, int bit)
{
	return (options.GetAllAttributes() & (ZObj::uint32(1) << bit)) != 0;
}

CSize sizeOf(const IImage& image)
{
	const CPtr<IImageInfo> info = image.GetImageInfo();
	return CSize(info->GetWidth(), info->GetHeight());
}

CPtr<IImage> withResolution(IImage* image, int resolution)
{
	CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(image));
	wrapper->SetResolution(resolution);
	return CPtr<IImage>(wrapper.Ptr());
}

CPtr<IImage> invertWhole(const IImage* image)
{
	const CPtr<IInversionParams> params = ZObj::CreateObject<IInversionParams>("Image.InversionParams");
	CPtr<IRegion> whole = ZObj::CreateObject<IRegion>("Image.Region");
	const CSize size = sizeOf(*image);
	whole->SetRect(ZObj::CRect(0, 0, size.cx, size.cy));
	params->SetRegion(whole);
	return TransformImageByName("Image.InversionTransformer", image, params, nullptr);
}

} // namespace

int GetResolutionCorrectionFlags(bool photo, const ICreateDocumentMode& options)
{
	return (photo ? 1 : 0) | (optionBit(options, 17) ? 2 : 0) | (optionBit(options, 20) ? 4 : 0) |
		   (optionBit(options, 22) ? 8 : 0);
}

CColor ChooseFillColor(const IImage* image, bool useBackground, const CColor& fallback, const IRegion* region)
{
	if (!useBackground || image->GetColorType() == CT_BW) {
		return fallback;
	}
	const CPtr<IImageServices> services = ZObj::CreateObject<IImageServices>(ImageServicesName);
	return CColor::FromPacked(services->FindBackgroundColor(image, false, region).Packed);
}

void CImageDocumentImpl::transformAuxiliaryData(const CSize& size,
												const std::function<CPtr<IAuxiliaryData>(const IAuxiliaryData&)>& move)
{
	ZObj::CArray<ZObj::CUnicodeString> dropped;
	for (auto& entry : auxiliaryData) {
		CPtr<IAuxiliaryData> moved = move(*entry.Value);
		if (moved.IsNull()) {
			dropped.Add(entry.Key);
			continue;
		}
		ZOBJ_ASSERT(moved->IsValidForSize(size.cx, size.cy));
		entry.Value = moved;
	}
	for (const ZObj::CUnicodeString& key : dropped) {
		SetAuxiliaryData(key, nullptr);
	}
}

CPtr<ICoordinatesConverter> CImageDocumentImpl::stretchPageImages(CPtr<IImage>& page, CPtr<IImage>& companion,
																  const CSize& target, int resolution)
{
	ZOBJ_ASSERT(!page.IsNull());
	const CSize start = sizeOf(*page);
	// The doubling transformer comes from outside; without it the general stretch doubles too.
	if (target == CSize(2 * start.cx, 2 * start.cy) && page->GetColorType() != CT_BW &&
		ZObj::IsRegisteredClassName("Image.StretchTwiceTransformer")) {
		page = withResolution(StretchImageTwice(page, nullptr), resolution);
	} else {
		page = StretchImage(page, target, resolution, resolution, 0, nullptr);
	}
	if (!companion.IsNull()) {
		companion = StretchImage(companion, target, resolution, resolution, 0, nullptr);
	}
	ZOBJ_ASSERT(sizeOf(*page) == target);
	transformAuxiliaryData(
		target, [&](const IAuxiliaryData& data) { return data.StretchToSize(target.cx, target.cy, resolution); });
	if (start != target) {
		return CPtr<ICoordinatesConverter>(new CStretchCoordinatesConverter(start, target));
	}
	return CPtr<ICoordinatesConverter>(new CIdenticalCoordinatesConverter(start));
}

CPtr<ICoordinatesConverter> CImageDocumentImpl::rotatePageImages(CPtr<IImage>& page, CPtr<IImage>& companion,
																 const ZObj::rational& angle, const CColor& fill,
																 bool firstFlag)
{
	ZOBJ_ASSERT(!page.IsNull());
	const CPtr<IImageRotationParams> params = ZObj::CreateObject<IImageRotationParams>("Image.RotationParams");
	params->SetSharpImageBorder(true);
	params->SetPreserveBackgroundPixels(firstFlag);
	params->SetBackgroundColor(CImageColor::FromPacked(fill.Packed));
	params->SetAngle(angle);
	const CPtr<ICompoundCoordinatesConverter> converter =
		ZObj::CreateObject<ICompoundCoordinatesConverter>("Image.CompoundCoordinatesConverter");
	page = RotateImageWithParams(page, params, converter);
	if (!companion.IsNull()) {
		companion = RotateImageWithParams(companion, params, nullptr);
	}
	transformAuxiliaryData(sizeOf(*page), [&](const IAuxiliaryData& data) { return data.Rotate(angle); });
	return CPtr<ICoordinatesConverter>(converter.Ptr());
}

CPtr<ICoordinatesConverter> CImageDocumentImpl::mirrorPageImages(CPtr<IImage>& page, CPtr<IImage>& companion,
																 int direction)
{
	ZOBJ_ASSERT(!page.IsNull());
	const CSize size = sizeOf(*page);
	const CPtr<ICompoundCoordinatesConverter> converter =
		ZObj::CreateObject<ICompoundCoordinatesConverter>("Image.CompoundCoordinatesConverter");
	const TMirrorType type = direction == 0 ? MT_Horizontal : MT_Vertical;
	page = MirrorImage(page, type, converter);
	if (!companion.IsNull()) {
		companion = MirrorImage(companion, type, nullptr);
	}
	ZOBJ_ASSERT(sizeOf(*page) == size);
	transformAuxiliaryData(size, [&](const IAuxiliaryData& data) { return data.Mirror(direction); });
	return CPtr<ICoordinatesConverter>(converter.Ptr());
}

void CImageDocumentImpl::invertPageImages(CPtr<IImage>& page, CPtr<IImage>& companion)
{
	ZOBJ_ASSERT(!page.IsNull());
	const CSize size = sizeOf(*page);
	page = invertWhole(page);
	if (!companion.IsNull()) {
		companion = invertWhole(companion);
	}
	ZOBJ_ASSERT(sizeOf(*page) == size);
	transformAuxiliaryData(size, [&](const IAuxiliaryData& data) { return data.Invert(); });
}

void CImageDocumentImpl::modify(CPtr<IImage>& page, CPtr<IImage>& companion, bool photo,
								const ICreateDocumentMode& options, ICoordinatesConverter* initial, CCreation& creation)
{
	// 1-3. The chain, from the initial converter's source or from the page.
	ZOBJ_ASSERT(!page.IsNull());
	CPtr<CCompoundCoordinatesConverter> chain(
		new CCompoundCoordinatesConverter(initial != nullptr ? initial->GetSourceSize() : sizeOf(*page)));
	if (initial != nullptr) {
		chain->AppendConverter(initial);
	}
	if (!companion.IsNull()) {
		ZOBJ_ASSERT(page->GetColorType() != CT_BW && sizeOf(*companion) == sizeOf(*page));
	}
	const CPtr<IImageServices> services = ZObj::CreateObject<IImageServices>(ImageServicesName);

	// 5, 6. Resolution correction and the stretch to it.
	const CSize paper = options.GetPaperSize();
	const CResolutionCorrection correction = services->CorrectResolution(
		page->GetImageInfo(), GetResolutionCorrectionFlags(photo, options), options.GetHorizontalResolution(),
		options.GetVerticalResolution(), paper.cx, paper.cy);
	const CPtr<ICoordinatesConverter> stretch =
		stretchPageImages(page, companion, CSize(correction.Width, correction.Height), correction.XResolution);
	ZOBJ_ASSERT(!stretch.IsNull());
	if (stretch->GetSourceSize() != stretch->GetTargetSize()) {
		chain->AppendConverter(stretch);
	}
	// The stretch leaves square pixels; the turns below rely on it.
	ZOBJ_ASSERT(page->GetImageInfo()->GetHorizontalResolution() == page->GetImageInfo()->GetVerticalResolution());

	// 8-10. Rotation, mirror, inversion.
	CColor fill = CColor::White();
	bool fillChosen = false;
	const ZObj::rational rotation = options.GetRotation();
	if (rotation.Numerator() != 0) {
		fill = ChooseFillColor(page, optionBit(options, 11), options.GetBackgroundColor(), nullptr);
		fillChosen = true;
		chain->AppendConverter(rotatePageImages(page, companion, rotation, fill, optionBit(options, 10)));
	}
	if (optionBit(options, 9)) {
		chain->AppendConverter(mirrorPageImages(page, companion, 0));
	}
	if (optionBit(options, 8)) {
		invertPageImages(page, companion);
	}
	// The page keeps the options' last flag as its own attribute.
	creation.Attributes =
		(creation.Attributes & ~DA_OptionsBit31) | (optionBit(options, 31) ? ZObj::uint32(DA_OptionsBit31) : 0);

	// 12. Skew: preset, or found through the services, then removed.
	const int methods = options.GetSkewDetectionMethods();
	CPtr<ISkewAngles> skew = options.GetSkewAngles();
	if (!skew.IsNull()) {
		ZOBJ_ASSERT((methods & AllSkewMethods) == 0);
	} else if ((methods & AllSkewMethods) == 0) {
		// No finder is chosen: the page has no skew, and the services need not be asked.
		skew = new CSkewAngles();
	} else {
		if (optionBit(options, 12)) {
			companion = binarizeImage(page);
			skew = services->FindSkewAngles(companion, companion, methods);
		} else {
			if (companion.IsNull() && page->GetColorType() != CT_BW && (methods & BitonalSkewMethods) != 0) {
				companion = binarizeImage(page);
			}
			skew = services->FindSkewAngles(page, companion, methods);
		}
		ZOBJ_ASSERT(!skew.IsNull());
		const ZObj::rational main = skew->GetMainAngle();
		const ZObj::rational deskew(-static_cast<ZObj::int64>(main.Numerator()), main.Denominator());
		const CPtr<IImageRotationParams> sizeParams = ZObj::CreateObject<IImageRotationParams>("Image.RotationParams");
		sizeParams->SetAngle(deskew);
		const CPtr<IImageTransformer> rotator =
			ZObj::CreateObject<IImageTransformer>("Image.RotationalImageTransformer");
		CSize deskewed;
		ZOBJ_ASSERT(rotator->GetResultSize(sizeOf(*page), sizeParams, deskewed));
		if (deskewed.cx > MaxDeskewedSide || deskewed.cy > MaxDeskewedSide) {
			skew = new CSkewAngles();
		} else if (main.Numerator() != 0) {
			if (!fillChosen) {
				fill = ChooseFillColor(page, optionBit(options, 11), options.GetBackgroundColor(), nullptr);
			}
			chain->AppendConverter(rotatePageImages(page, companion, deskew, fill, optionBit(options, 10)));
		}
	}
	creation.SkewAngles = skew;

	// 13. Garbage regions, moved into the final page's coordinates, cleaned on the bitonal image.
	IRegionsWithGarbage* garbage = options.GetGarbageRegions();
	ZOBJ_ASSERT(garbage != nullptr);
	if (garbage->GetCount() > 0) {
		if (companion.IsNull() && page->GetColorType() != CT_BW) {
			companion = binarizeImage(page);
		}
		const CPtr<IImageModification> modification = ZObj::CreateObject<IImageModification>("Image.ImageModification");
		for (int i = 0; i < garbage->GetCount(); i++) {
			const IRegionWithGarbage* item = garbage->GetRegionWithGarbage(i);
			CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
			region->Assign(item->GetRegion());
			chain->MapRegionForward(region, true);
			modification->GetRegionsWithGarbage()->AddRegion(region, item->GetRemovalParameter(), item->GetFlags());
		}
		if (!companion.IsNull()) {
			companion = services->PreprocessImage(companion, nullptr, modification, CleanGarbageFlags);
		} else {
			ZOBJ_ASSERT(page->GetColorType() == CT_BW);
			page = services->PreprocessImage(page, nullptr, modification, CleanGarbageFlags);
		}
	}

	// 14, 15. The recorded resolution, the parameters, the final images and the chain.
	const CPtr<IImageInfo> info = page->GetImageInfo();
	ZOBJ_ASSERT(info->GetHorizontalResolution() == info->GetVerticalResolution());
	if (info->GetHorizontalResolution() != correction.YResolution) {
		page = withResolution(page, correction.YResolution);
		if (!companion.IsNull()) {
			companion = withResolution(companion, correction.YResolution);
		}
	}
	const ZObj::uint32 correctionBits = DA_ResolutionReplaced | DA_ResolutionDoubled | DA_ResolutionUnusual;
	creation.Attributes &= ~correctionBits;
	creation.Attributes |= (correction.IsChanged ? ZObj::uint32(DA_ResolutionReplaced) : 0) |
						   (correction.IsDoubled ? ZObj::uint32(DA_ResolutionDoubled) : 0) |
						   (correction.IsUnreliable ? ZObj::uint32(DA_ResolutionUnusual) : 0);
	creation.SecondResolution = correction.XResolution;
	creation.SecondConverter = chain->Simplify();
}

} // namespace Image
