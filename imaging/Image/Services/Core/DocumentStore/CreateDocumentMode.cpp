#include "CreateDocumentMode.h"

#include "DocumentParams.h"

using ZObj::CArchive;
using ZObj::CSize;

namespace Image {

namespace {

const ZObj::CSerializableClassRegistration<CCreateDocumentMode> registration("Image.CreateDocumentMode");

// The six skew detection method bits; before version 3 they were the low attribute bits.
const int SkewMethodMask = 0x3F;
const ZObj::uint32 ResetMask = 0x520300;
const int DefaultSkewMethods = 0x30;
const int DefaultResolution = 300;
const CSize DefaultPaperSize(210, 297);
const CSize DefaultPreviewSize(64, 90);
const CSize PaperFormats[] = {CSize(297, 420), CSize(210, 297), CSize(148, 210),
							  CSize(216, 356), CSize(216, 279), CSize(184, 267)};

bool hasPaperSize(int version)
{
	return version == 4 || version == 5 || version >= 9;
}

bool hasAlgorithm(int version)
{
	return version == 5 || version >= 10;
}

} // namespace

CCreateDocumentMode::CCreateDocumentMode()
	: attributes(DefaultAttributes), rotation(0, 1), skewDetectionMethods(DefaultSkewMethods),
	  horizontalResolution(DefaultResolution), verticalResolution(DefaultResolution), paperSize(DefaultPaperSize),
	  previewSize(DefaultPreviewSize), backgroundColor(CColor::White()), modeValue(-1),
	  garbageRegions(ZObj::CreateObject<IRegionsWithGarbage>("Image.RegionsWithGarbage"))
{}

void CCreateDocumentMode::SetSkewDetectionMethods(int methods)
{
	skewDetectionMethods = methods & SkewMethodMask;
}

void CCreateDocumentMode::SetResolution(int horizontal, int vertical)
{
	ZOBJ_ASSERT(horizontal >= 1 && vertical >= 1);
	horizontalResolution = horizontal;
	verticalResolution = vertical;
}

void CCreateDocumentMode::SetPaperFormat(int format)
{
	ZOBJ_ASSERT(format >= 0 && format < static_cast<int>(sizeof(PaperFormats) / sizeof(PaperFormats[0])));
	paperSize = PaperFormats[format];
}

void CCreateDocumentMode::SetPaperSize(int width, int height)
{
	ZOBJ_ASSERT(width >= 1 && height >= 1);
	paperSize = CSize(width, height);
}

void CCreateDocumentMode::SetPreviewSize(const CSize& size)
{
	ZOBJ_ASSERT(size.cx >= 1 && size.cy >= 1);
	previewSize = size;
}

ZObj::CPtr<ISkewAngles> CCreateDocumentMode::GetSkewAngles() const
{
	return ZObj::CPtr<ISkewAngles>(dynamic_cast<ISkewAngles*>(skewAngles.Ptr()));
}

void CCreateDocumentMode::SetSkewAngles(ISkewAngles* angles)
{
	skewAngles = angles;
}

void CCreateDocumentMode::Reset()
{
	ChangeAttributes(ResetMask, 0);
	rotation = ZObj::rational(0, 1);
	skewDetectionMethods = 0;
	garbageRegions->DeleteAll();
}

ZObj::CPtr<ICreateDocumentMode> CCreateDocumentMode::Clone() const
{
	return ZObj::DuplicateObject<ICreateDocumentMode>(this);
}

void CCreateDocumentMode::Serialize(CArchive& archive)
{
	const int version = archive.SerializeVersion(CurrentVersion);
	if (archive.IsStoring()) {
		archive << attributes << static_cast<ZObj::uint32>(skewDetectionMethods) << rotation << horizontalResolution
				<< verticalResolution << previewSize;
		WriteColorToArchive(archive, backgroundColor);
		garbageRegions->Serialize(archive);
		archive << paperSize;
		archive.WriteObject(algorithm);
		archive.WriteObject(skewAngles);
		archive << static_cast<ZObj::int32>(modeValue);
		return;
	}
	if (version == 6 || version == 7) {
		ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"", archive.GetName().Ptr());
	}
	archive >> attributes;
	if (version >= 3) {
		skewDetectionMethods = static_cast<int>(archive.readSimpleType<ZObj::uint32>());
	} else {
		skewDetectionMethods = static_cast<int>(attributes & SkewMethodMask);
		ChangeAttributes(SkewMethodMask, 0);
	}
	archive >> rotation >> horizontalResolution >> verticalResolution;
	if (horizontalResolution < 1 || verticalResolution < 1) {
		archive.ThrowBadArchive();
	}
	archive >> previewSize;
	if (previewSize.cx < 1 || previewSize.cy < 1) {
		archive.ThrowBadArchive();
	}
	ReadColorFromArchive(archive, backgroundColor);
	if (version >= 2) {
		garbageRegions->Serialize(archive);
	} else {
		garbageRegions->DeleteAll();
	}
	if (hasPaperSize(version)) {
		archive >> paperSize;
	} else {
		paperSize = DefaultPaperSize;
	}
	if (paperSize.cx < 1 || paperSize.cy < 1) {
		archive.ThrowBadArchive();
	}
	algorithm = hasAlgorithm(version) ? archive.ReadObject() : nullptr;
	skewAngles = nullptr;
	if (version >= 8) {
		ZObj::CPtr<ZObj::IObject> angles = archive.ReadObject();
		if (!angles.IsNull() && dynamic_cast<ISkewAngles*>(angles.Ptr()) == nullptr) {
			archive.ThrowBadArchive();
		}
		skewAngles = angles;
	}
	if (version >= 11) {
		archive >> modeValue;
	} else {
		modeValue = -1;
	}
}

} // namespace Image
