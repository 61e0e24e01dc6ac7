#include "KeystoneRemoval.h"

#include "KeystoneFixer.h"

#include <Image/DistortionRemover.h>
#include <Image/ImageServices.h>
#include <Image/Libraries/Toolset/ProjectedSizeAdjuster.h>
#include <Image/Libraries/Toolset/Quadrangle.h>
#include <ZObj/Archive.h>

#include <cmath>

namespace Image {

using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

// The remover takes the fill of a bitonal source from the source itself when the background's packed value
// is this.
const ZObj::uint32 OwnBackground = 0xFFFFFFFF;
const int ParamsVersion = 4;

// The image services' background of the whole image: white for a bitonal image whose black pixels are at
// most half of it, else black.
CColor ownBackground(const IImage* image)
{
	const CPtr<IImageServices> services = ZObj::CreateObject<IImageServices>(ImageServicesName);
	return CColor::FromPacked(services->FindBackgroundColor(image, false, nullptr).Packed);
}

CPtr<IRemovePerspectiveDistortion> createRemover(const IPerspectiveRemovalParams* params)
{
	CPtr<IRemovePerspectiveDistortion> remover =
		ZObj::CreateObject<IRemovePerspectiveDistortion>("Image.RemovePerspectiveDistortion");
	remover->SetCorner0(params->GetTopLeft());
	remover->SetCorner1(params->GetTopRight());
	remover->SetCorner3(params->GetBottomLeft());
	remover->SetCorner2(params->GetBottomRight());
	remover->SetAspectRatio(params->GetAspectRatio());
	const CSize size = params->GetResultSize();
	remover->SetTargetSize(size.cx, size.cy);
	return remover;
}

const IPerspectiveRemovalParams* castParams(const ZObj::IObject* params, const char* file, int line)
{
	const IPerspectiveRemovalParams* removal = CastParams<IPerspectiveRemovalParams>(params, file, line);
	if (removal->GetMethod() != 0 && removal->GetMethod() != 1) {
		ZObj::GenerateInternalError(0, L"perspective removal method other than 0 and 1", L"", file, line, 0);
	}
	return removal;
}

int roundAway(double value)
{
	return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}

// Method 0: unless the quadrangle is in place, only its shape counts: it is scaled to the image's area and
// centred on the image first.
CPtr<CPerspectiveFixer> createPerspectiveFixer(const IPerspectiveRemovalParams* params, const CSize& size)
{
	CPoint corners[4] = {params->GetTopLeft(), params->GetTopRight(), params->GetBottomLeft(),
						 params->GetBottomRight()};
	if (!params->IsQuadrangleInPlace()) {
		const CPoint cycle[4] = {corners[0], corners[1], corners[3], corners[2]};
		double area = 0;
		double meanX = 0;
		double meanY = 0;
		for (int i = 0; i < 4; i++) {
			const CPoint& a = cycle[i];
			const CPoint& b = cycle[(i + 1) % 4];
			area += double(a.x) * b.y - double(b.x) * a.y;
			meanX += a.x / 4.0;
			meanY += a.y / 4.0;
		}
		area = std::fabs(area) / 2;
		if (!(area > 0)) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"quadrangle without area", 0);
		}
		const double scale = std::sqrt(double(size.cx) * size.cy / area);
		const int cx = roundAway(meanX);
		const int cy = roundAway(meanY);
		for (CPoint& corner : corners) {
			corner = CPoint(static_cast<int>((corner.x - cx) * scale) + size.cx / 2,
							static_cast<int>((corner.y - cy) * scale) + size.cy / 2);
		}
	}
	CSize result = params->GetResultSize();
	if (result.cx == 0 && result.cy == 0) {
		CPerspectiveSizeAdjuster adjuster;
		adjuster.Init(corners, CPerspectiveHints(), size);
		if (params->GetAspectRatio() > 0) {
			adjuster.SetAspectRatio(params->GetAspectRatio());
		}
		result = adjuster.GetAdjustedSize();
	}
	return CPtr<CPerspectiveFixer>(new CPerspectiveFixer(size, result, corners));
}

} // namespace

CPerspectiveRemovalParams::CPerspectiveRemovalParams()
	: inPlace(false), aspectRatio(0), method(0), background(CColor::FromPacked(OwnBackground)), resultSize(0, 0)
{
	// The record of the packed value 0xFFFFFFFF: white bytes, gray 0, bitonal white.
	background.Packed = OwnBackground;
}

void CPerspectiveRemovalParams::SetAspectRatio(double ratio)
{
	if (!(ratio > 0)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"aspect ratio not above 0", 0);
	}
	aspectRatio = ratio;
}

bool CPerspectiveRemovalParams::IsConvex() const
{
	return IsConvexQuadrangle(corners[0], corners[1], corners[2], corners[3]);
}

void CPerspectiveRemovalParams::Serialize(ZObj::CArchive& archive)
{
	const int version = archive.SerializeVersion(ParamsVersion);
	for (CPoint& corner : corners) {
		archive.Serialize(corner.x);
		archive.Serialize(corner.y);
	}
	if (version >= 1) {
		archive.Serialize(inPlace);
	}
	if (version >= 2) {
		archive.Serialize(aspectRatio);
		if (archive.IsStoring()) {
			archive.WriteSmallValue(method);
		} else {
			method = archive.ReadSmallValue();
		}
	}
	if (version >= 3) {
		ZObj::uint32 packed = background.Packed;
		archive.Serialize(packed);
		background = CColor::FromPacked(packed);
		background.Packed = packed;
	}
	if (version >= 4) {
		archive.Serialize(resultSize.cx);
		archive.Serialize(resultSize.cy);
	}
}

CPtr<IImage> CPerspectiveRemovalTransformer::Transform(const IImage* image, const ZObj::IObject* params,
													   ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	const IPerspectiveRemovalParams* removal = castParams(params, __FILE__, __LINE__);
	if (!removal->IsConvex()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"quadrangle not convex", 0);
	}
	CColor fill = removal->GetBackground();
	if (image->GetColorType() == CT_BW && fill.Packed == OwnBackground) {
		fill = ownBackground(image);
	}
	if (removal->GetMethod() == 0) {
		const CPtr<CPerspectiveFixer> fixer = createPerspectiveFixer(removal, ImageSize(image));
		CPtr<IImage> result = fixer->Warp(image, fill);
		if (converters != nullptr) {
			converters->AppendConverter(fixer);
		}
		return result;
	}
	const CPtr<IRemovePerspectiveDistortion> remover = createRemover(removal);
	remover->SetBackgroundColor(fill.Red, fill.Green, fill.Blue);
	return remover->Apply(image, converters);
}

CPtr<ICoordinatesConverter>
CPerspectiveRemovalTransformer::CreateCoordinatesConverter(const CSize& sourceSize, const ZObj::IObject* params) const
{
	const IPerspectiveRemovalParams* removal = castParams(params, __FILE__, __LINE__);
	if (removal->GetMethod() == 0) {
		return CPtr<ICoordinatesConverter>(createPerspectiveFixer(removal, sourceSize).Ptr());
	}
	return createRemover(removal)->CreateCoordinatesConverter(sourceSize);
}

bool CPerspectiveRemovalTransformer::GetResultSize(const CSize&, const ZObj::IObject*, CSize&) const
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"the result size is known only from the result", 0);
}

namespace {

const ZObj::CSerializableClassRegistration<CPerspectiveRemovalParams>
	paramsRegistration("Image.PerspectiveRemovalParams");
const ZObj::CClassRegistration<CPerspectiveRemovalTransformer>
	transformerRegistration("Image.PerspectiveRemovalTransformer");

} // namespace

} // namespace Image
