// The legacy inline document archive: a property set holding the old parameters and image descriptions,
// then the bitonal page's run-length rows and, as the old attributes say, raw colour or grey rows of the
// colour image and the preview. It is read only, into a new temporary folder of today's form.
//
// Everything comes from outside: every size and count is checked against the bytes the archive holds
// before anything is allocated, and sizes the old parameters give for the converters must chain, so a
// damaged archive is "ERR_BAD_ARCHIVE" rather than a broken invariant.

#include "ComponentFiles.h"
#include "DocumentMetadata.h"
#include "ImageDocumentImpl.h"

#include "../Converters/CompoundCoordinatesConverter.h"
#include "../Converters/CoordinatesConverters.h"
#include "../Converters/RotateCoordinatesConverter.h"
#include "../src/ImageHeapManager.h"
#include "../src/ImageInfoImpl.h"
#include "../src/ImageWrappers.h"
#include "../src/LegacyInfo.h"
#include "../src/MemoryRLEImage.h"

#include <Image/ImageServices.h>
#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Interfaces/Implementations/PropertySetImpl.h>

#include <ZObj/FileSystem.h>
#include <ZObj/MemoryManagers.h>

using ZObj::CArchive;
using ZObj::CPtr;
using ZObj::CSize;
using ZObj::CUnicodeString;
namespace FileSystem = ZObj::FileSystem;

namespace Image {

namespace {

// Old attribute bits.
const ZObj::uint32 LegacyHasColorImage = 0x1;
const ZObj::uint32 LegacyHasPreview = 0x2;
const ZObj::uint32 LegacyColorPreview = 0x4;
const ZObj::uint32 LegacyColorRows = 0x8;
const ZObj::uint32 LegacyPhoto = 0x100;
const ZObj::uint32 LegacyStretched = 0x1000;
const ZObj::uint32 LegacyMirrored = 0x2000;

// The old parameters' sizes, in their order.
enum TLegacySize {
	LS_Source = 0,
	LS_StretchSource = 1,
	LS_StretchTarget = 2,
	LS_RotationSource = 3,
	LS_RotationTarget = 4,
	LS_Mirror = 5,
	LS_DeskewSource = 6,
	LS_DeskewTarget = 7
};

// The version value of the property set that opens the inline form.
const int LegacyPropertySetVersion = 1;
// Skew attribute bits 0 to 5 say how the skew was found; a skew without any of them gets bits 4 and 5.
const ZObj::uint32 SkewOriginMask = 0x3F;
const ZObj::uint32 LegacySkewOrigin = 0x30;
// The mirror converter of the old mirror step turns top to bottom.
const bool LegacyMirrorLeftRight = false;
const int RawRowAlignment = 4;

const wchar_t DocumentParamsEntry[] = L"DocumentParams";
const wchar_t RleImageInfoEntry[] = L"RleImageInfo";
const wchar_t ColorImageInfoEntry[] = L"ColorImageInfo";
const wchar_t PreviewImageInfoEntry[] = L"PreviewImageInfo";

[[noreturn]] void badArchive(const CArchive& archive)
{
	archive.ThrowBadArchive();
}

CSize sizeOf(const IImageInfo& info)
{
	return CSize(info.GetWidth(), info.GetHeight());
}

bool isPageSize(const CSize& size)
{
	return size.cx >= 1 && size.cy >= 1 && size.cx <= MaxComponentSide && size.cy <= MaxComponentSide;
}

bool isStoredSize(const CSize& size)
{
	return size.cx >= 0 && size.cy >= 0 && size.cx <= MaxComponentSide && size.cy <= MaxComponentSide;
}

template <class T> CPtr<T> takeEntry(IPropertySet& properties, const wchar_t* name)
{
	CPtr<ZObj::IObject> object = properties.GetProperty(name);
	return CPtr<T>(dynamic_cast<T*>(object.Ptr()));
}

// A quarter-turn multiple as 0..3, or -1 for any other angle.
int quarterTurns(const ZObj::rational& angle)
{
	const long long numerator = angle.Numerator();
	const long long denominator = angle.Denominator();
	if (numerator % (denominator * 90) != 0) {
		return -1;
	}
	return static_cast<int>((numerator / (denominator * 90) % 4 + 4) % 4);
}

} // namespace

// What the inline form holds once read.
struct CLegacyDocument {
	CPtr<ImageLegacy::CDocumentParams> DocumentParams;
	CPtr<IImageInfo> RleImageInfo;
	CPtr<IImageInfo> ColorImageInfo;
	CPtr<IImageInfo> PreviewImageInfo;
	CPtr<IImage> BitonalPage;
	CPtr<IImage> ColorImage;
	CPtr<IImage> Preview;

	bool Has(ZObj::uint32 bit) const { return (DocumentParams->GetAllAttributes() & bit) != 0; }
};

namespace {

// Reads the property set and takes the four entries of the inline form out of it; false when they are
// missing, of another kind or do not agree.
bool readLegacyRecords(CArchive& archive, IPropertySet& properties, CLegacyDocument& legacy)
{
	ZOBJ_ASSERT(archive.IsLoading());
	CPropertySetImpl* own = dynamic_cast<CPropertySetImpl*>(&properties);
	ZOBJ_ASSERT(own != nullptr);
	own->LoadAfterVersion(archive, LegacyPropertySetVersion);
	legacy.DocumentParams = takeEntry<ImageLegacy::CDocumentParams>(properties, DocumentParamsEntry);
	legacy.RleImageInfo = takeEntry<IImageInfo>(properties, RleImageInfoEntry);
	if (legacy.DocumentParams.IsNull() || legacy.RleImageInfo.IsNull() ||
		legacy.RleImageInfo->GetHorizontalResolution() != legacy.RleImageInfo->GetVerticalResolution()) {
		return false;
	}
	if (legacy.Has(LegacyHasColorImage)) {
		legacy.ColorImageInfo = takeEntry<IImageInfo>(properties, ColorImageInfoEntry);
		if (legacy.ColorImageInfo.IsNull() ||
			legacy.ColorImageInfo->GetHorizontalResolution() != legacy.ColorImageInfo->GetVerticalResolution()) {
			return false;
		}
	}
	if (legacy.Has(LegacyHasPreview)) {
		legacy.PreviewImageInfo = takeEntry<IImageInfo>(properties, PreviewImageInfoEntry);
		if (legacy.PreviewImageInfo.IsNull()) {
			return false;
		}
	}
	for (const wchar_t* name : {DocumentParamsEntry, RleImageInfoEntry, ColorImageInfoEntry, PreviewImageInfoEntry}) {
		if (!properties.GetProperty(name).IsNull()) {
			properties.SetProperty(name, nullptr);
		}
	}
	return true;
}

// The sizes the old parameters give must be sizes, the page must be the bitonal page, and the converters
// built from them must chain.
bool checkLegacySizes(const CLegacyDocument& legacy)
{
	const ImageLegacy::CDocumentParams& old = *legacy.DocumentParams;
	for (const CSize& size : old.Sizes) {
		if (!isStoredSize(size)) {
			return false;
		}
	}
	const CSize page = sizeOf(*legacy.RleImageInfo);
	if (!isPageSize(page) || old.Sizes[LS_DeskewTarget] != page || !isPageSize(old.Sizes[LS_Source])) {
		return false;
	}
	if (!legacy.ColorImageInfo.IsNull() && sizeOf(*legacy.ColorImageInfo) != page) {
		return false;
	}
	if (!legacy.PreviewImageInfo.IsNull() && !isPageSize(sizeOf(*legacy.PreviewImageInfo))) {
		return false;
	}
	// The chain: source -> stretch -> rotation -> mirror -> deskew -> page.
	CSize at = old.Sizes[LS_Source];
	if (legacy.Has(LegacyStretched) && old.Sizes[LS_StretchSource] != old.Sizes[LS_StretchTarget]) {
		if (old.Sizes[LS_StretchSource] != at || !isPageSize(old.Sizes[LS_StretchTarget])) {
			return false;
		}
		at = old.Sizes[LS_StretchTarget];
	}
	auto turn = [&](const ZObj::rational& angle, const CSize& from, const CSize& to) {
		const int quarters = quarterTurns(angle);
		if (from != at || !isPageSize(to)) {
			return false;
		}
		if (quarters >= 0 && (quarters % 2 == 0 ? to != from : to != CSize(from.cy, from.cx))) {
			return false;
		}
		at = to;
		return true;
	};
	if (old.Ratio1.Numerator() != 0 && !turn(old.Ratio1, old.Sizes[LS_RotationSource], old.Sizes[LS_RotationTarget])) {
		return false;
	}
	if (legacy.Has(LegacyMirrored)) {
		if (old.Sizes[LS_Mirror] != at) {
			return false;
		}
	}
	const ZObj::rational deskew(-old.Ratio2.Numerator(), old.Ratio2.Denominator());
	if (old.Ratio2.Numerator() != 0 && !turn(deskew, old.Sizes[LS_DeskewSource], old.Sizes[LS_DeskewTarget])) {
		return false;
	}
	if (at != page) {
		return false;
	}
	// A one-entry skew list must be the main skew.
	return old.Ratios.Size() != 1 || old.Ratios[0] == old.Ratio2;
}

CPtr<IImage> readBitonalRows(CArchive& archive, const IImageInfo& info)
{
	const int width = info.GetWidth();
	const int height = info.GetHeight();
	// Every row takes at least its count and its terminator.
	if (width > RleMaxWidth || height > RleMaxHeight || static_cast<ZObj::int64>(height) * 8 > archive.GetBytesLeft()) {
		badArchive(archive);
	}
	ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
	CPtr<CCompactableMemoryRLEImage> image(
		new CCompactableMemoryRLEImage(width, height, info.GetHorizontalResolution()));
	CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	// A line of a width-pixel row holds at most (width + 1) / 2 strokes and its terminator.
	const int limit = (width + 3) / 2;
	for (int y = 0; y < height; y++) {
		ZObj::int32 count = 0;
		archive >> count;
		if (count < 1 || count > limit || static_cast<ZObj::int64>(count) * 4 > archive.GetBytesLeft()) {
			badArchive(archive);
		}
		CRleStroke* line = writer->GetLineBuffer(y, count);
		archive.Read(line, count * static_cast<int>(sizeof(CRleStroke)));
		bool valid = IsRleTerminator(line[count - 1]);
		for (int i = 0; valid && i < count - 1; i++) {
			valid = !IsRleTerminator(line[i]);
		}
		if (!valid || !IsValidRleImage(line, width, 1)) {
			line[0] = RleTerminator();
			writer->CommitLine(y, line + 1);
			writer->ReleaseLine(y);
			badArchive(archive);
		}
		writer->CommitLine(y, line + count);
		writer->ReleaseLine(y);
	}
	return CPtr<IImage>(image.Ptr());
}

// Raw rows, width x 3 bytes (blue, green, red) or width bytes of grey each, without prefix or padding.
CPtr<IImage> readRawImageRows(const IImageInfo& info, bool color, CArchive& archive)
{
	ZOBJ_ASSERT(archive.IsLoading());
	const CPtr<IImageServices> services = ZObj::CreateObject<IImageServices>(ImageServicesName);
	const int width = info.GetWidth();
	const int height = info.GetHeight();
	const int rowBytes = width * (color ? 3 : 1);
	if (width < 1 || height < 1 || static_cast<ZObj::int64>(rowBytes) * height > archive.GetBytesLeft()) {
		badArchive(archive);
	}
	CPtr<IImage> image = color ? services->CreateMemoryRGBImage(&info, RawRowAlignment)
							   : services->CreateMemoryGrayImage(&info, RawRowAlignment);
	if (color) {
		CPtr<IRGBImageWriter> writer = image->GetImageWriter<IRGBImageWriter>();
		for (int y = 0; y < height; y++) {
			archive.Read(writer->GetLine(y), rowBytes);
			writer->ReleaseLine(y);
		}
	} else {
		CPtr<IGrayImageWriter> writer = image->GetImageWriter<IGrayImageWriter>();
		for (int y = 0; y < height; y++) {
			archive.Read(writer->GetLine(y), rowBytes);
			writer->ReleaseLine(y);
		}
	}
	return image;
}

CPtr<ISkewAngles> legacySkewAngles(const ImageLegacy::CDocumentParams& old)
{
	CPtr<CSkewAngles> skew(new CSkewAngles());
	skew->SetAngles(old.Ratios, old.Ratio2);
	skew->ChangeAttributes(0, old.Value);
	if ((old.Ratios.Size() > 0 || old.Ratio2.Numerator() != 0) && (skew->GetAllAttributes() & SkewOriginMask) == 0) {
		skew->ChangeAttributes(0, LegacySkewOrigin);
	}
	return CPtr<ISkewAngles>(skew.Ptr());
}

CPtr<IMetadata> legacyMetadata(const IImageInfo& rleInfo)
{
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	CPtr<IMetadata> root = ZObj::CreateObject<IMetadata>("Image.RootMetadata");
	if (!rleInfo.GetMetadata().IsNull()) {
		root->CopyFrom(rleInfo.GetMetadata());
	}
	EnsureDocumentTag(root);
	return root;
}

void legacyConverters(const CLegacyDocument& legacy, CDocumentCoordinateConverters& converters)
{
	const ImageLegacy::CDocumentParams& old = *legacy.DocumentParams;
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter(old.Sizes[LS_Source]));
	if (legacy.Has(LegacyStretched) && old.Sizes[LS_StretchSource] != old.Sizes[LS_StretchTarget]) {
		chain->AppendConverter(
			new CStretchCoordinatesConverter(old.Sizes[LS_StretchSource], old.Sizes[LS_StretchTarget]));
	}
	if (old.Ratio1.Numerator() != 0) {
		chain->AppendConverter(new CRotateCoordinatesConverter(old.Sizes[LS_RotationSource],
															   old.Sizes[LS_RotationTarget], old.Ratio1.Numerator(),
															   old.Ratio1.Denominator()));
	}
	if (legacy.Has(LegacyMirrored)) {
		chain->AppendConverter(new CMirrorCoordinatesConverter(old.Sizes[LS_Mirror], LegacyMirrorLeftRight));
	}
	if (old.Ratio2.Numerator() != 0) {
		chain->AppendConverter(new CRotateCoordinatesConverter(old.Sizes[LS_DeskewSource], old.Sizes[LS_DeskewTarget],
															   -old.Ratio2.Numerator(), old.Ratio2.Denominator()));
	}
	converters.Preview = nullptr;
	if (legacy.Has(LegacyHasPreview)) {
		converters.Preview =
			new CStretchCoordinatesConverter(sizeOf(*legacy.RleImageInfo), sizeOf(*legacy.PreviewImageInfo));
	}
	converters.Second = chain->Simplify();
	converters.First = new CIdenticalCoordinatesConverter(converters.Second->GetSourceSize());
}

} // namespace

void CImageDocumentImpl::UnpackLegacyDocument(CArchive& archive)
{
	ZOBJ_ASSERT(!opened && folderPath.IsEmpty() && archive.IsLoading());
	CLegacyDocument legacy;
	{
		ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
		if (!readLegacyRecords(archive, *properties, legacy) || !checkLegacySizes(legacy)) {
			badArchive(archive);
		}
	}
	legacy.BitonalPage = readBitonalRows(archive, *legacy.RleImageInfo);
	if (legacy.Has(LegacyHasColorImage)) {
		legacy.ColorImage = readRawImageRows(*legacy.ColorImageInfo, legacy.Has(LegacyColorRows), archive);
	}
	if (legacy.Has(LegacyHasPreview)) {
		legacy.Preview = readRawImageRows(*legacy.PreviewImageInfo, legacy.Has(LegacyColorPreview), archive);
	}
	bool temporary = false;
	const CUnicodeString folder = ResolveFolder(CUnicodeString(), temporary);
	ZOBJ_ASSERT(temporary && FileSystem::IsVirtualObject(folder));
	try {
		LockFolder(folder);
		ClearFolder(folder);
		writeLegacyDocument(legacy);
		// The written folder is opened like any other: the reader's checks hold for it.
		folderPath = CUnicodeString();
		if (!Open(folder, true)) {
			badArchive(archive);
		}
	} catch (ZObj::CException*) {
		folderObject = nullptr;
		CPtr<CImageDocumentFolder> cleanup(new CImageDocumentFolder(folder));
		throw;
	}
}

void CImageDocumentImpl::writeLegacyDocument(const CLegacyDocument& legacy)
{
	const ImageLegacy::CDocumentParams& old = *legacy.DocumentParams;
	// Parameters: photo and preview from the old bits; components and the page as TIFF files, full-size
	// chroma; no text layer.
	const ZObj::uint32 changed =
		DA_Photo | DA_HasPreview | DA_ComponentsAsTiff | DA_BitonalPageAsTiff | DA_ChromaSubsampled | DA_TextLayer;
	ZObj::uint32 set = DA_ComponentsAsTiff | DA_BitonalPageAsTiff;
	set |= legacy.Has(LegacyPhoto) ? ZObj::uint32(DA_Photo) : 0;
	set |= legacy.Has(LegacyHasPreview) ? ZObj::uint32(DA_HasPreview) : 0;
	params->ChangeAttributes(changed, set);
	params->PageSize = old.Sizes[LS_DeskewTarget];
	params->Resolution = legacy.RleImageInfo->GetHorizontalResolution();
	params->SecondResolution = params->Resolution;
	params->ModeValue = -1;
	params->SkewAngles = legacySkewAngles(old);
	metadata = legacyMetadata(*legacy.RleImageInfo);
	legacyConverters(legacy, *converters);

	const bool flush = true;
	saveParameters(flush);
	SaveProperties(flush);
	saveMetadata(flush);
	SaveConverters(flush);
	if (!legacy.ColorImage.IsNull()) {
		storeContinuousToneImage(legacy.ColorImage, flush);
	}
	StoreBlackWhitePage(legacy.BitonalPage, flush);
	if (!legacy.Preview.IsNull()) {
		StorePreview(legacy.Preview, flush);
	}
	// What was built while writing is dropped; Open reads it back from the files.
	bitonalPage = nullptr;
	previewImage = nullptr;
	previewComponent = nullptr;
	grayImage = nullptr;
	colorImage = nullptr;
	grayComponent = nullptr;
	cbComponent = nullptr;
	crComponent = nullptr;
	bitonalPageStored = false;
	propertiesLoaded = false;
	metadataLoaded = false;
	convertersLoaded = false;
}

} // namespace Image
