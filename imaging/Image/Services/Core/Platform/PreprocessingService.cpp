#include "PreprocessingService.h"

#include <Image/ImageModification.h>
#include <Image/ImageRegion.h>
#include <Image/PaintRegions.h>
#include <Image/TransformParams.h>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;

namespace {

CPtr<IRegion> newRegion(const CRect& rect)
{
	CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	region->SetRect(rect);
	return region;
}

CPtr<IRegion> copyRegion(const IRegion* source)
{
	CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	if (source != nullptr) {
		region->Assign(source);
	}
	return region;
}

CRect wholeImage(const IImage* image)
{
	const CPtr<IImageInfo> info = image->GetImageInfo();
	return CRect(0, 0, info->GetWidth(), info->GetHeight());
}

// Transform steps.

CPtr<IImage> invertImage(const IImage* image, IRegion* region, ICompoundCoordinatesConverter* converter)
{
	const CPtr<IInversionParams> params = ZObj::CreateObject<IInversionParams>("Image.InversionParams");
	params->SetRegion(region);
	return TransformImageByName("Image.InversionTransformer", image, params, converter);
}

CPtr<IImage> CutImage(const IImage* image, IRegion* region, const CColor& fill,
					  ICompoundCoordinatesConverter* converter)
{
	const CPtr<ICutParams> params = ZObj::CreateObject<ICutParams>("Image.CutParams");
	params->SetRegion(region);
	params->SetFillColor(CImageColor::FromPacked(fill.Packed));
	return TransformImageByName("Image.CutTransformer", image, params, converter);
}

CPtr<IImage> RemoveIsolatedPoints(const IImage* image, IRegion* region, ICompoundCoordinatesConverter* converter)
{
	const CPtr<IIsolatedPointsRemovalParams> params =
		ZObj::CreateObject<IIsolatedPointsRemovalParams>("Image.IsolatedPointsRemovalParams");
	params->SetRegion(region);
	return TransformImageByName("Image.IsolatedPointsFilter", image, params, converter);
}

CPtr<IImage> PaintImage(const IImage* image, IPaintRegions* regions, ICompoundCoordinatesConverter* converter)
{
	const CPtr<IPaintingParams> params = ZObj::CreateObject<IPaintingParams>("Image.PaintingParams");
	params->SetRegions(regions);
	return TransformImageByName("Image.PaintingTransformer", image, params, converter);
}

CPtr<IImage> ReplaceBWPixels(const IImage* image, int mode, const IImage* mask, IReplacePaintRegions* regions,
							 ICompoundCoordinatesConverter* converter)
{
	const CPtr<IBWPixelReplacementParams> params =
		ZObj::CreateObject<IBWPixelReplacementParams>("Image.BWPixelReplacementParams");
	params->SetMaskColor(mode);
	params->SetMask(const_cast<IImage*>(mask));
	params->SetRegions(regions);
	return TransformImageByName("Image.BWPixelReplacementTransformer", image, params, converter);
}

CPtr<IImage> RemoveGarbage(const IImage* image, IRegion* region, int parameter,
						   ICompoundCoordinatesConverter* converter)
{
	const CPtr<IGarbageRemovalParams> params = ZObj::CreateObject<IGarbageRemovalParams>("Image.GarbageRemovalParams");
	params->SetRegion(region);
	params->SetParameter(parameter);
	params->SetFlag(false);
	return TransformImageByName("Image.GarbageRemovalTransformer", image, params, converter);
}

CPtr<IImage> stretchImage(const IImage* image, double ratio, int mode, ICompoundCoordinatesConverter* converter)
{
	const CPtr<IStretchParams> params = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	params->SetScale(ratio);
	params->SetStretchMethod(mode);
	return TransformImageByName("Image.StretchTransformer", image, params, converter);
}

// Working copies of the modification's lists, each entry's region a copy limited to the crop region.

CPtr<IPaintRegions> copyPaintRegions(const IPaintRegions* source, const IRegion* crop)
{
	CPtr<IPaintRegions> copy = ZObj::CreateObject<IPaintRegions>("Image.PaintRegions");
	for (int i = 0; source != nullptr && i < source->GetCount(); i++) {
		const IPaintRegion* entry = source->GetPaintRegion(i);
		CPtr<IRegion> region = copyRegion(entry->GetRegion());
		region->Intersect(crop);
		copy->AddRegion(region, entry->GetColor());
	}
	return copy;
}

CPtr<IReplacePaintRegions> copyReplaceRegions(const IReplacePaintRegions* source, const IRegion* crop)
{
	CPtr<IReplacePaintRegions> copy = ZObj::CreateObject<IReplacePaintRegions>("Image.ReplacePaintRegions");
	for (int i = 0; source != nullptr && i < source->GetCount(); i++) {
		const IReplacePaintRegion* entry = source->GetReplacePaintRegion(i);
		CPtr<IRegion> region = copyRegion(entry->GetRegion());
		region->Intersect(crop);
		copy->AddRegion(region, entry->GetColor(), entry->GetParameter());
	}
	return copy;
}

CPtr<IRegionsWithGarbage> copyGarbageRegions(const IRegionsWithGarbage* source, const IRegion* crop)
{
	CPtr<IRegionsWithGarbage> copy = ZObj::CreateObject<IRegionsWithGarbage>("Image.RegionsWithGarbage");
	for (int i = 0; source != nullptr && i < source->GetCount(); i++) {
		const IRegionWithGarbage* entry = source->GetRegionWithGarbage(i);
		CPtr<IRegion> region = copyRegion(entry->GetRegion());
		region->Intersect(crop);
		copy->AddRegion(region, entry->GetRemovalParameter(), entry->GetFlags());
	}
	return copy;
}

// The fill colour taken from the image over the crop region, less or only the mask's black pixels.
CColor detectBackground(IImageServices& services, const IImage* image, const IImage* mask, const IRegion* crop,
						int flags, const CColor& fallback)
{
	CPtr<IRegion> sampled = copyRegion(crop);
	if ((flags & (PF_SampleOutsideMask | PF_SampleInsideMask)) != 0) {
		ZOBJ_ASSERT((flags & (PF_SampleOutsideMask | PF_SampleInsideMask)) !=
					(PF_SampleOutsideMask | PF_SampleInsideMask));
		ZOBJ_ASSERT(mask != nullptr);
		const CPtr<IRegion> black = services.CreateRegionFromImage(mask);
		if ((flags & PF_SampleInsideMask) != 0) {
			sampled->Intersect(black);
		} else {
			sampled->Subtract(black);
		}
	}
	if (sampled->IsEmpty()) {
		return fallback;
	}
	const CImageColor found = services.FindBackgroundColor(image, true, sampled);
	return CColor::FromPacked(found.Packed);
}

} // namespace

void PreprocessPageImage(IImageServices& services, const IImage* image, const IImage* mask,
						 const IImageModification* modification, int flags, CPtr<IImage>& result,
						 CPtr<ICompoundCoordinatesConverter>& converter)
{
	// 1. The converter of the whole chain.
	const CPtr<ICompoundCoordinatesConverter> chain =
		ZObj::CreateObject<ICompoundCoordinatesConverter>("Image.CompoundCoordinatesConverter");
	if (image == nullptr) {
		ZObj::GenerateInternalError(0, L"", L"", "ImageServicesImplPlatforms", __LINE__, 0);
	}
	CPtr<IImage> current(const_cast<IImage*>(image));
	// 2, 3. Whole-image inversion and gray conversion.
	if ((flags & PF_InvertWholeImage) != 0) {
		current = invertImage(current, newRegion(wholeImage(current)), chain);
	}
	if ((flags & PF_ConvertColorToGray) != 0 && current->GetColorType() == CT_RGB) {
		const CPtr<IColorityConversionParams> params =
			ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams");
		params->SetInverted(false);
		current = TransformImageByName("Image.ColorityConversionToGrayTransformer", current, params, chain);
	}
	// 4. Nothing more without a modification.
	if (modification == nullptr) {
		result = current;
		converter = chain;
		return;
	}
	// 5. Working copies, limited to the crop region.
	const CRect whole = wholeImage(current);
	CPtr<IRegion> crop = copyRegion(modification->GetCropRegion());
	if (crop->IsEmpty()) {
		crop->SetRect(whole);
	}
	CPtr<IRegion> inversion = copyRegion(modification->GetInversionRegion());
	inversion->Intersect(crop);
	CPtr<IPaintRegions> paint = copyPaintRegions(modification->GetPaintRegions(), crop);
	CPtr<IReplacePaintRegions> firstReplace = copyReplaceRegions(modification->GetFirstReplacePaintRegions(), crop);
	CPtr<IReplacePaintRegions> secondReplace = copyReplaceRegions(modification->GetSecondReplacePaintRegions(), crop);
	CPtr<IRegionsWithGarbage> garbage = copyGarbageRegions(modification->GetRegionsWithGarbage(), crop);
	// 6, 7. The fill colour, from the image when asked.
	CColor fill = modification->GetBackgroundColor();
	const bool bitonalSource = image->GetColorType() == CT_BW;
	if (!bitonalSource && ((flags & PF_ExtendCropToLeftEdge) != 0 ||
						   ((flags & PF_DetectBackgroundOfNonRectangularCrop) != 0 && !crop->IsRectangle()))) {
		fill = detectBackground(services, image, mask, crop, flags, fill);
	}
	// 8. The strip left of the crop joins it, painted with the fill colour.
	if ((flags & PF_ExtendCropToLeftEdge) != 0) {
		const CRect bounds = crop->GetBoundingRect();
		const CRect strip(0, bounds.top, bounds.left, bounds.bottom);
		if (strip.left < strip.right && strip.top < strip.bottom) {
			crop->AddRect(strip);
			paint->AddRegion(newRegion(strip), fill);
		}
	}
	// 9. Cut unless the crop is the whole image.
	if (!(crop->IsRectangle() && crop->GetBoundingRect() == whole)) {
		current = CutImage(current, crop, fill, chain);
	}
	// 10. Every region into the cut image's coordinates.
	const CRect bounds = crop->GetBoundingRect();
	const int dx = -bounds.left;
	const int dy = -bounds.top;
	for (int i = 0; i < paint->GetCount(); i++) {
		paint->GetPaintRegion(i)->GetRegion()->Offset(dx, dy);
	}
	inversion->Offset(dx, dy);
	for (IReplacePaintRegions* list : {firstReplace.Ptr(), secondReplace.Ptr()}) {
		for (int i = 0; i < list->GetCount(); i++) {
			list->GetReplacePaintRegion(i)->GetRegion()->Offset(dx, dy);
		}
	}
	for (int i = 0; i < garbage->GetCount(); i++) {
		garbage->GetRegionWithGarbage(i)->GetRegion()->Offset(dx, dy);
	}
	// 11. Bitonal pages: merged garbage entries, isolated points, replace entries painted directly.
	if (current->GetColorType() == CT_BW) {
		CPtr<IRegion> plain = copyRegion(nullptr);
		CPtr<IRegion> inverted = copyRegion(nullptr);
		for (int i = garbage->GetCount() - 1; i >= 0; i--) {
			const IRegionWithGarbage* entry = garbage->GetRegionWithGarbage(i);
			if (entry->GetRemovalParameter() == -1) {
				((entry->GetFlags() & 1) != 0 ? inverted : plain)->Unite(entry->GetRegion());
				garbage->DeleteAt(i);
			}
		}
		if (!plain->IsEmpty()) {
			garbage->AddRegion(plain, -1, 0);
		}
		if (!inverted->IsEmpty()) {
			garbage->AddRegion(inverted, -1, 1);
		}
		if ((flags & PF_RemoveIsolatedPoints) != 0) {
			current = RemoveIsolatedPoints(current, newRegion(wholeImage(current)), chain);
		}
		for (int i = 0; i < firstReplace->GetCount(); i++) {
			const IReplacePaintRegion* entry = firstReplace->GetReplacePaintRegion(i);
			if (entry->GetColor().BW != 0) {
				paint->AddRegion(entry->GetRegion(), entry->GetColor());
			}
		}
		for (int i = 0; i < secondReplace->GetCount(); i++) {
			const IReplacePaintRegion* entry = secondReplace->GetReplacePaintRegion(i);
			if (entry->GetColor().BW == 0) {
				paint->AddRegion(entry->GetRegion(), entry->GetColor());
			}
		}
		firstReplace->DeleteAll();
		secondReplace->DeleteAll();
	}
	// 12-14. Painting, inversion, pixel replacement.
	current = PaintImage(current, paint, chain);
	if (!inversion->IsEmpty()) {
		current = invertImage(current, inversion, chain);
	}
	current = ReplaceBWPixels(current, 0, mask, firstReplace, chain);
	current = ReplaceBWPixels(current, 1, mask, secondReplace, chain);
	// 15. Garbage removal on bitonal pages, on the inverted page where an entry asks.
	if (current->GetColorType() == CT_BW) {
		for (int i = 0; i < garbage->GetCount(); i++) {
			const IRegionWithGarbage* entry = garbage->GetRegionWithGarbage(i);
			const CPtr<IRegion> all = newRegion(wholeImage(current));
			const bool onInverted = (entry->GetFlags() & 1) != 0;
			if (onInverted) {
				current = invertImage(current, all, chain);
			}
			current = RemoveGarbage(current, entry->GetRegion(), entry->GetRemovalParameter(), chain);
			if (onInverted) {
				current = invertImage(current, all, chain);
			}
		}
	}
	// 16. Stretch.
	const ZObj::rational ratio = modification->GetStretchRatio();
	if (ratio.Numerator() != ratio.Denominator()) {
		current = stretchImage(current, static_cast<double>(ratio.Numerator()) / ratio.Denominator(),
							   modification->GetStretchOption(), chain);
	}
	result = current;
	converter = chain;
}

} // namespace Image
