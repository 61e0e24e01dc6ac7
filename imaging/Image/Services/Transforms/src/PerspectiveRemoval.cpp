#include "PerspectiveRemoval.h"

#include <Image/DistortionRemover.h>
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

bool isConvex(const CPoint* corners)
{
	// Cyclic: top-left, top-right, bottom-right, bottom-left.
	const CPoint cycle[4] = {corners[0], corners[1], corners[3], corners[2]};
	for (int i = 0; i < 4; i++) {
		const CPoint& a = cycle[i];
		const CPoint& b = cycle[(i + 1) % 4];
		const CPoint& c = cycle[(i + 2) % 4];
		const ZObj::int64 cross = static_cast<ZObj::int64>(b.x - a.x) * (c.y - b.y) -
								  static_cast<ZObj::int64>(b.y - a.y) * (c.x - b.x);
		if (cross < 1) {
			return false;
		}
	}
	return true;
}

// White when black pixels are at most half the image, else black.
CColor ownBackground(const IImage* image)
{
	const CSize size = ImageSize(image);
	const CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	ZObj::int64 black = 0;
	for (int y = 0; y < size.cy; y++) {
		for (const CRleStroke* run = reader->GetLine(y); !IsRleTerminator(*run); run++) {
			black += run->End - run->Start;
		}
		reader->ReleaseLine(y);
	}
	return black <= (static_cast<ZObj::int64>(size.cx) * size.cy + 1) / 2 ? CColor::White() : CColor();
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

const IPerspectiveRemovalParams* castParams(const ZObj::IObject* params, int method, const char* file, int line)
{
	const IPerspectiveRemovalParams* removal = CastParams<IPerspectiveRemovalParams>(params, file, line);
	if (removal->GetMethod() != method) {
		ZObj::GenerateInternalError(0, L"perspective removal method other than 1", L"", file, line, 0);
	}
	return removal;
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
		ZObj::GenerateInternalError(0, L"aspect ratio not above 0", L"", __FILE__, __LINE__, 0);
	}
	aspectRatio = ratio;
}

bool CPerspectiveRemovalParams::IsConvex() const
{
	return isConvex(corners);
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
	const IPerspectiveRemovalParams* removal = castParams(params, 1, __FILE__, __LINE__);
	if (!removal->IsConvex()) {
		ZObj::GenerateInternalError(0, L"quadrangle not convex", L"", __FILE__, __LINE__, 0);
	}
	CColor fill = removal->GetBackground();
	if (image->GetColorType() == CT_BW && fill.Packed == OwnBackground) {
		fill = ownBackground(image);
	}
	const CPtr<IRemovePerspectiveDistortion> remover = createRemover(removal);
	remover->SetBackgroundColor(fill.Red, fill.Green, fill.Blue);
	return remover->Apply(image, converters);
}

CPtr<ICoordinatesConverter> CPerspectiveRemovalTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																					   const ZObj::IObject* params) const
{
	return createRemover(castParams(params, 1, __FILE__, __LINE__))->CreateCoordinatesConverter(sourceSize);
}

bool CPerspectiveRemovalTransformer::GetResultSize(const CSize&, const ZObj::IObject*, CSize&) const
{
	ZObj::GenerateInternalError(0, L"the result size is known only from the result", L"", __FILE__, __LINE__, 0);
}

namespace {

const ZObj::CSerializableClassRegistration<CPerspectiveRemovalParams> paramsRegistration("Image.PerspectiveRemovalParams");
const ZObj::CClassRegistration<CPerspectiveRemovalTransformer> transformerRegistration("Image.PerspectiveRemovalTransformer");

} // namespace

} // namespace Image
