#include "ImageDocumentImpl.h"

#include "ComponentConversions.h"
#include "ComponentFiles.h"
#include "DocumentMetadata.h"
#include <Image/Services/Core/Binarization/ImageColorityAdjuster.h>

#include "../Converters/CompoundCoordinatesConverter.h"
#include "../Converters/CoordinatesConverters.h"
#include "../src/ImageHeapManager.h"
#include "../src/ImageInfoImpl.h"
#include "../src/MemoryImage.h"
#include "../src/MemoryRLEImage.h"
#include "../src/ImageWrappers.h"

#include <Image/ImageFiles.h>
#include <Image/ImageServices.h>
#include <Image/Services/Core/Binarization/BinarizationParams.h>
#include <Image/ImageTransformer.h>
#include <Image/TransformParams.h>

#include <Corvin/Corvin.h>
#include <Image/Algorithm.h>

#include <ZObj/FileSystem.h>
#include <ZObj/MemoryManagers.h>
#include <ZObj/Trace.h>

#include <atomic>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

using ZObj::CArchive;
using ZObj::CPtr;
using ZObj::CUnicodeString;
namespace FileSystem = ZObj::FileSystem;

namespace Image {

namespace {

const wchar_t DocumentTagPath[] = L"doc/documentTag";
// TIFF field type of a signed 32-bit integer: the type of the document tag entry.
const TMetadataEntryType DocumentTagType = MET_SLong;
const int CopyDropColor = 0x1;
const int CopyBitonalOnly = 0x2;
const int MaxImageVersion = 3;
// Below this much free memory (or an eighth of all memory, when larger) files are flushed as written.
const ZObj::uint64 LowMemoryBytes = 0x4000000;
// Row alignment of the in-memory final images of creation.
const int MemoryCopyAlignment = 4;
// Previews are resized by interpolation.
const int PreviewStretchMethod = 0;

const ZObj::CMessage& msgInvalidDocument()
{
	static const ZObj::CMessage message("ERR_IMAGE_INVALID_IMAGE_DOCUMENT_FILE");
	return message;
}

[[noreturn]] void throwInvalidDocument(const CUnicodeString& folder)
{
	ZObj::GenerateCheck(msgInvalidDocument(), L"Invalid image document: %1", folder.Ptr());
}

bool isLink(const CUnicodeString& path)
{
	struct stat status;
	return lstat(path.ToUtf8().Ptr(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A file of the folder is written in place of what is there; a link is removed first, so that nothing
// is ever written through it to a file outside the folder.
void prepareForWriting(const CUnicodeString& path)
{
	if (isLink(path)) {
		FileSystem::Remove(path);
	}
}

template <class TWrite> void writeArchiveFile(const CUnicodeString& path, bool flush, TWrite write)
{
	prepareForWriting(path);
	ZObj::CFile file(path, ZObj::CFile::CreateForReadWrite);
	{
		CArchive archive(&file, CArchive::D_Store);
		write(archive);
		archive.Close();
	}
	if (flush) {
		file.Flush();
	}
	file.Close();
}

// Reads a file of the folder; a link in its place is a damaged document, whatever it points to.
template <class TRead> void readArchiveFile(const CUnicodeString& path, TRead read)
{
	ZObj::CFile file(path, ZObj::CFile::OpenForReading);
	CArchive archive(&file, CArchive::D_Load);
	if (isLink(path)) {
		archive.ThrowBadArchive();
	}
	read(archive);
}

void ensureDocumentTag(IMetadata* root)
{
	ZOBJ_ASSERT(root != nullptr);
	if (!root->GetEntry(DocumentTagPath).IsNull()) {
		return;
	}
	CPtr<IMetadataEntry> entry = ZObj::CreateObject<IMetadataEntry>("Image.MetadataEntry");
	entry->SetInteger(1, DocumentTagType);
	root->SetEntry(DocumentTagPath, entry);
}

CPtr<IMetadata> newRootMetadata()
{
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	CPtr<IMetadata> root = ZObj::CreateObject<IMetadata>("Image.RootMetadata");
	ensureDocumentTag(root);
	return root;
}

ZObj::CSize imageSize(const IImage& image)
{
	CPtr<IImageInfo> info = image.GetImageInfo();
	return ZObj::CSize(info->GetWidth(), info->GetHeight());
}

CPtr<ICoordinatesConverter> simplified(CCompoundCoordinatesConverter* chain)
{
	return chain->Simplify();
}

CPtr<ICoordinatesConverter> inverse(ICoordinatesConverter* converter)
{
	if (dynamic_cast<CIdenticalCoordinatesConverter*>(converter) != nullptr) {
		return converter;
	}
	return CPtr<ICoordinatesConverter>(new CInverseCoordinatesConverter(converter));
}

// The image under an information of its own that carries no metadata and no property set.
CPtr<IImage> withoutOwnInfo(IImage* image)
{
	CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(image));
	wrapper->SetMetadata(nullptr);
	wrapper->SetProperties(nullptr);
	return CPtr<IImage>(wrapper.Ptr());
}

} // namespace

void EnsureDocumentTag(IMetadata* root)
{
	ensureDocumentTag(root);
}

ZObj::uint32 ChromaPhaseBits(const ICoordinatesConverter* second, bool phaseX, bool phaseY)
{
	ZObj::CRect cell(0, 0, 2, 2);
	if (second != nullptr) {
		if (second->GetSourceSize() != second->GetTargetSize()) {
			return 0;
		}
		second->MapRectForward(cell, false);
	}
	if (cell.Width() != 2 || cell.Height() != 2) {
		return 0;
	}
	const bool evenX = cell.left % 2 == 0;
	const bool evenY = cell.top % 2 == 0;
	return (phaseX == evenX ? ZObj::uint32(DA_ChromaPhaseX) : 0) |
		   (phaseY == evenY ? ZObj::uint32(DA_ChromaPhaseY) : 0);
}

bool IsMemoryLow(ZObj::uint64 availablePhysical, ZObj::uint64 totalPhysical)
{
	return availablePhysical < std::max<ZObj::uint64>(LowMemoryBytes, totalPhysical / 8);
}

namespace {

void platformMemoryStatus(ZObj::uint64& availablePhysical, ZObj::uint64& totalPhysical)
{
	MEMORYSTATUS status;
	status.dwLength = sizeof(status);
	GlobalMemoryStatus(&status);
	availablePhysical = status.dwAvailPhys;
	totalPhysical = status.dwTotalPhys;
}

std::atomic<MemoryStatusSource> memoryStatusSource{&platformMemoryStatus};

} // namespace

MemoryStatusSource SetMemoryStatusSource(MemoryStatusSource source)
{
	return memoryStatusSource.exchange(source != nullptr ? source : &platformMemoryStatus);
}

bool IsMemoryLow()
{
	ZObj::uint64 available = 0;
	ZObj::uint64 total = 0;
	memoryStatusSource.load()(available, total);
	return IsMemoryLow(available, total);
}

CUnicodeString MakeAuxiliaryFileName(const CUnicodeString& key)
{
	return key + L"." + AuxiliaryFileExtension;
}

CImageDocumentImpl::CImageDocumentImpl()
	: opened(false), propertiesChanged(false), temporaryFolder(false), propertiesLoaded(false), metadataLoaded(false),
	  convertersLoaded(false), bitonalPageStored(false), params(new CDocumentParams()),
	  converters(new CDocumentCoordinateConverters()),
	  properties(ZObj::CreateObject<IPropertySet>("Properties.StandalonePropertySet"))
{}

CImageDocumentImpl::~CImageDocumentImpl()
{
	try {
		if (opened && !temporaryFolder) {
			CFolderLock lock(folderLock);
			ZOBJ_ASSERT(CheckAuxiliaryDataSaved());
			if (ParametersChanged()) {
				saveParameters(true);
			}
			if (propertiesChanged) {
				SaveProperties(true);
			}
		}
	} catch (ZObj::CException* exception) {
		ZObj::Trace(L"WARNING: exception in ~CImageDocumentImpl: %ls\n", folderPath.Ptr());
		exception->Delete();
	}
	// No file of a temporary folder may still be mapped when its owner deletes it.
	bitonalPage = nullptr;
	grayImage = nullptr;
	colorImage = nullptr;
	previewImage = nullptr;
	grayComponent = nullptr;
	cbComponent = nullptr;
	crComponent = nullptr;
	previewComponent = nullptr;
	folderObject = nullptr;
}

bool CImageDocumentImpl::attribute(ZObj::uint32 bit) const
{
	requireOpened();
	return params->HasAttribute(bit);
}

CUnicodeString CImageDocumentImpl::path(const wchar_t* name) const
{
	return FileSystem::Merge(folderPath, name);
}

CUnicodeString CImageDocumentImpl::path(const CUnicodeString& name) const
{
	return FileSystem::Merge(folderPath, name);
}

void CImageDocumentImpl::LockFolder(const CUnicodeString& folder)
{
	ZOBJ_ASSERT(!folder.IsEmpty());
	folderPath = folder;
	folderLock.Close();
	folderLock.Create(MakeFolderLockName(folder), false, false);
}

void CImageDocumentImpl::bindFolder(const CUnicodeString& folder, bool temporary)
{
	temporaryFolder = temporary;
	folderObject = temporary ? new CImageDocumentFolder(folder) : nullptr;
}

CUnicodeString CImageDocumentImpl::GetFolder() const
{
	requireOpened();
	return folderPath;
}

// ---------------------------------------------------------------------------------------------------------
// Parameters, properties, metadata and converters files

void CImageDocumentImpl::saveParameters(bool flush)
{
	ZOBJ_ASSERT(!params.IsNull());
	writeArchiveFile(path(ParametersFileName), flush, [&](CArchive& archive) { params->Serialize(archive); });
}

bool CImageDocumentImpl::loadParameters(CDocumentParams& target) const
{
	const CUnicodeString file = path(ParametersFileName);
	if (!FileSystem::AccessFile(file)) {
		return false;
	}
	readArchiveFile(file, [&](CArchive& archive) { target.Serialize(archive); });
	return true;
}

bool CImageDocumentImpl::ParametersChanged() const
{
	CPtr<CDocumentParams> stored(new CDocumentParams());
	try {
		if (!loadParameters(*stored)) {
			return true;
		}
	} catch (ZObj::CException* exception) {
		exception->Delete();
		return true;
	}
	ZObj::CMemoryFile first;
	ZObj::CMemoryFile second;
	{
		CArchive archive(&first, CArchive::D_Store);
		stored->Serialize(archive);
		archive.Close();
	}
	{
		CArchive archive(&second, CArchive::D_Store);
		params->Serialize(archive);
		archive.Close();
	}
	return first.GetSize() != second.GetSize() || std::memcmp(first.GetData(), second.GetData(), first.GetSize()) != 0;
}

void CImageDocumentImpl::LoadProperties()
{
	if (propertiesLoaded) {
		return;
	}
	ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
	const CUnicodeString file = path(PropertiesFileName);
	if (FileSystem::AccessFile(file)) {
		readArchiveFile(file, [&](CArchive& archive) { properties->Serialize(archive); });
	} else {
		properties->RemoveAllProperties();
	}
	propertiesLoaded = true;
	ApplyPropertiesToComponents();
}

void CImageDocumentImpl::SaveProperties(bool flush)
{
	writeArchiveFile(path(PropertiesFileName), flush, [&](CArchive& archive) { properties->Serialize(archive); });
	propertiesLoaded = true;
}

void CImageDocumentImpl::loadMetadata()
{
	if (metadataLoaded || !opened) {
		return;
	}
	{
		ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
		const CUnicodeString file = path(MetadataFileName);
		metadata = nullptr;
		if (FileSystem::AccessFile(file)) {
			readArchiveFile(file, [&](CArchive& archive) {
				archive.SerializeVersion(0);
				const ZObj::int32 present = archive.readSimpleType<ZObj::int32>();
				if (present != 0) {
					ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
					CPtr<ZObj::IObject> object = archive.ReadObject();
					CPtr<IMetadata> root(dynamic_cast<IMetadata*>(object.Ptr()));
					if (root.IsNull()) {
						archive.ThrowBadArchive();
					}
					ensureDocumentTag(root);
					metadata = root;
				}
			});
		}
	}
	if (metadata.IsNull()) {
		metadata = newRootMetadata();
	}
	metadataLoaded = true;
	ApplyMetadataToComponents();
}

void CImageDocumentImpl::saveMetadata(bool flush)
{
	writeArchiveFile(path(MetadataFileName), flush, [&](CArchive& archive) {
		archive.SerializeVersion(0);
		archive << static_cast<ZObj::int32>(metadata.IsNull() ? 0 : 1);
		if (!metadata.IsNull()) {
			archive.WriteObject(metadata);
		}
	});
	metadataLoaded = true;
}

void CImageDocumentImpl::LoadConverters()
{
	if (convertersLoaded) {
		return;
	}
	{
		ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
		CPtr<CDocumentCoordinateConverters> read(new CDocumentCoordinateConverters());
		readArchiveFile(path(ConvertersFileName), [&](CArchive& archive) { read->Serialize(archive); });
		converters = read;
	}
	convertersLoaded = true;
	if (!CheckConverters()) {
		throwInvalidDocument(folderPath);
	}
}

void CImageDocumentImpl::SaveConverters(bool flush)
{
	ZOBJ_ASSERT(!converters.IsNull());
	writeArchiveFile(path(ConvertersFileName), flush, [&](CArchive& archive) { converters->Serialize(archive); });
	convertersLoaded = true;
}

void CImageDocumentImpl::VerifyConvertersFile(const CUnicodeString& folder)
{
	ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
	CPtr<CDocumentCoordinateConverters> scratch(new CDocumentCoordinateConverters());
	readArchiveFile(FileSystem::Merge(folder, ConvertersFileName),
					[&](CArchive& archive) { scratch->Serialize(archive); });
}

bool CImageDocumentImpl::CheckAuxiliaryDataSaved() const
{
	for (const auto& entry : auxiliaryData) {
		if (params->AuxiliaryFiles.Lookup(entry.Key) == nullptr && entry.Value->IsPersistent()) {
			return false;
		}
	}
	return true;
}

void CImageDocumentImpl::flushChanges()
{
	ZOBJ_ASSERT(CheckAuxiliaryDataSaved());
	if (ParametersChanged()) {
		saveParameters(true);
	}
	if (propertiesChanged) {
		SaveProperties(true);
	}
	propertiesChanged = false;
}

// ---------------------------------------------------------------------------------------------------------
// Components

CPtr<IImage> CImageDocumentImpl::openComponent(const wchar_t* name) const
{
	// Components are opened from regular files of the folder only: a link could point anywhere.
	const CUnicodeString file = path(name);
	if (isLink(file)) {
		return nullptr;
	}
	return params->HasAttribute(DA_ComponentsAsTiff) ? OpenTiffComponentImage(file) : OpenBmpComponentImage(file);
}

void CImageDocumentImpl::OpenGrayComponent()
{
	grayComponent = nullptr;
	CPtr<IImage> image = openComponent(GrayComponentFileName);
	if (!image.IsNull() && image->GetColorType() == CT_Gray && imageSize(*image) == params->PageSize) {
		grayComponent = image;
	}
}

void CImageDocumentImpl::OpenChromaComponents()
{
	cbComponent = nullptr;
	crComponent = nullptr;
	if (grayComponent.IsNull()) {
		return;
	}
	CPtr<IImage> cb = openComponent(CbComponentFileName);
	CPtr<IImage> cr = openComponent(CrComponentFileName);
	const ZObj::CSize expected = params->HasAttribute(DA_ChromaSubsampled)
									 ? GetChromaSize(params->PageSize, params->HasAttribute(DA_ChromaPhaseX),
													 params->HasAttribute(DA_ChromaPhaseY))
									 : params->PageSize;
	if (!cb.IsNull() && !cr.IsNull() && cb->GetColorType() == CT_Gray && cr->GetColorType() == CT_Gray &&
		imageSize(*cb) == expected && imageSize(*cr) == expected) {
		cbComponent = cb;
		crComponent = cr;
	}
}

CPtr<IImage> CImageDocumentImpl::MergeColorComponents() const
{
	return Image::MergeColorComponents(*grayComponent, *cbComponent, *crComponent, false, false, false);
}

CPtr<IImage> CImageDocumentImpl::MergeDownsampledColorComponents(bool phaseX, bool phaseY) const
{
	return Image::MergeColorComponents(*grayComponent, *cbComponent, *crComponent, true, phaseX, phaseY);
}

void CImageDocumentImpl::BuildComponentImages()
{
	grayImage = nullptr;
	colorImage = nullptr;
	if (grayComponent.IsNull()) {
		return;
	}
	grayImage = new CImageWithModifiedInfo(grayComponent);
	grayImage->SetResolution(params->Resolution);
	grayImage->AttachObject(folderObject);
	if (cbComponent.IsNull()) {
		return;
	}
	ZOBJ_ASSERT(!crComponent.IsNull());
	CPtr<IImage> merged = params->HasAttribute(DA_ChromaSubsampled)
							  ? MergeDownsampledColorComponents(params->HasAttribute(DA_ChromaPhaseX),
																params->HasAttribute(DA_ChromaPhaseY))
							  : MergeColorComponents();
	colorImage = new CImageWithModifiedInfo(merged);
	colorImage->SetResolution(params->Resolution);
	colorImage->AttachObject(folderObject);
}

void CImageDocumentImpl::OpenPreviewImage()
{
	const CUnicodeString file = path(PreviewFileName);
	previewComponent = isLink(file) ? nullptr : OpenBmpComponentImage(file);
	previewImage = nullptr;
	if (!previewComponent.IsNull()) {
		CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(previewComponent));
		wrapper->AttachObject(folderObject);
		previewImage = wrapper.Ptr();
	}
}

CPtr<IImage> CImageDocumentImpl::MakePreview(IImage* image, const ZObj::CSize& size)
{
	ZOBJ_ASSERT(image != nullptr && size.cx >= 1 && size.cy >= 1);
	ZOBJ_ASSERT(image->GetColorType() == CT_Gray || image->GetColorType() == CT_RGB || image->GetColorType() == CT_BW);
	// Bitonal pages are previewed in gray, so that the resize averages instead of dropping strokes.
	CPtr<IImage> source = image;
	if (image->GetColorType() == CT_BW) {
		source = TransformImageByName("Image.ColorityConversionToGrayTransformer", image,
									  ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams"),
									  nullptr);
	}
	const CPtr<IImageInfo> info = source->GetImageInfo();
	const int sourceResolution = info->GetHorizontalResolution();
	const int resolution = sourceResolution > 0 ? std::max(1, sourceResolution * size.cx / imageSize(*source).cx) : 0;
	CPtr<IImage> preview = StretchImage(source, size, resolution, resolution, PreviewStretchMethod, nullptr);
	converters->Preview = new CStretchCoordinatesConverter(imageSize(*image), size);
	return preview;
}

void CImageDocumentImpl::StorePreview(IImage* image, bool flush)
{
	ZOBJ_ASSERT(image != nullptr && (image->GetColorType() == CT_Gray || image->GetColorType() == CT_RGB));
	previewImage = nullptr;
	previewComponent = nullptr;
	const CUnicodeString file = path(PreviewFileName);
	prepareForWriting(file);
	{
		const CPtr<IImageInfo> info = image->GetImageInfo();
		// Component files hold one resolution.
		const CImageInfo componentInfo(info->GetWidth(), info->GetHeight(), info->GetHorizontalResolution(),
									   info->GetHorizontalResolution());
		CPtr<IImage> component =
			CreateComponentFile(componentInfo, image->GetColorType() == CT_RGB ? CK_Color : CK_Gray, file);
		CopyImagePixels(*image, *component);
	}
	if (flush) {
		ZObj::CFile written(file, ZObj::CFile::OF_ReadWrite);
		written.Flush();
	}
	OpenPreviewImage();
	ZOBJ_ASSERT(!previewImage.IsNull());
}

void CImageDocumentImpl::ApplyPropertiesToComponents()
{
	ZOBJ_ASSERT(propertiesLoaded);
	ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
	for (CImageWithModifiedInfo* image : {bitonalPage.Ptr(), grayImage.Ptr(), colorImage.Ptr()}) {
		if (image != nullptr) {
			image->SetProperties(properties);
		}
	}
}

void CImageDocumentImpl::ApplyMetadataToComponents()
{
	ZOBJ_ASSERT(metadataLoaded);
	ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
	for (CImageWithModifiedInfo* image : {bitonalPage.Ptr(), grayImage.Ptr(), colorImage.Ptr()}) {
		if (image != nullptr) {
			image->SetMetadata(metadata);
		}
	}
}

bool CImageDocumentImpl::AreParametersValid() const
{
	ZOBJ_ASSERT(!params.IsNull());
	return params->AreValid();
}

bool CImageDocumentImpl::HasBitonalPageFile() const
{
	return FileSystem::AccessFile(path(BitonalPageFileName));
}

bool CImageDocumentImpl::LoadComponents()
{
	// 1, 2. Parameters.
	if (!loadParameters(*params) || !AreParametersValid()) {
		return false;
	}
	// 3, 4. The bitonal page stays on disk until first use.
	bitonalPageStored = HasBitonalPageFile();
	ZOBJ_ASSERT(bitonalPage.IsNull());
	// 5, 6. The gray and chroma components; a document needs a bitonal page or a gray component.
	OpenGrayComponent();
	OpenChromaComponents();
	if (!bitonalPageStored && grayComponent.IsNull()) {
		return false;
	}
	// 7, 8. The images over the components, and the preview the parameters promise.
	BuildComponentImages();
	if (params->HasAttribute(DA_HasPreview)) {
		OpenPreviewImage();
		if (previewImage.IsNull()) {
			return false;
		}
	}
	// 9. Properties and metadata load on first use.
	ZOBJ_ASSERT(!propertiesLoaded && !metadataLoaded);
	return true;
}

CPtr<IImage> CImageDocumentImpl::loadBitonalPage()
{
	const CUnicodeString file = path(BitonalPageFileName);
	if (!FileSystem::AccessFile(file) || isLink(file)) {
		return nullptr;
	}
	CPtr<IImage> page;
	if (params->HasAttribute(DA_BitonalPageAsTiff)) {
		page = OpenTiffComponentImage(file);
		if (page.IsNull() || page->GetColorType() != CT_BW) {
			return nullptr;
		}
	} else {
		ZObj::CFile input(file, ZObj::CFile::OpenForReading);
		try {
			CArchive archive(&input, CArchive::D_Load);
			page = ReadBitonalPageRecord(archive);
		} catch (ZObj::CException* exception) {
			// A damaged page counts as missing: it is made again from the gray image.
			exception->Delete();
			return nullptr;
		}
	}
	CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(page));
	wrapper->SetResolution(params->Resolution);
	return CPtr<IImage>(wrapper.Ptr());
}

CPtr<IImage> CImageDocumentImpl::binarizeImage(IImage* image)
{
	ZOBJ_ASSERT(image != nullptr);
	if (image->GetColorType() == CT_BW) {
		return image;
	}
	if (params->ModeValue >= 0) {
		CPtr<IColorityConversionParams> threshold =
			ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams");
		threshold->SetThreshold(static_cast<unsigned char>(params->ModeValue & 0xFF));
		return TransformImageByName("Image.ColorityConversionToRLETransformer", image, threshold, nullptr);
	}
	if (params->HasAttribute(DA_FastBinarizer)) {
		return TransformImageByName("Image.FastBinarizer", image, nullptr, nullptr);
	}
	// The main binarizer: photos get the brightness-adjusted mode; pages with a text layer are not smoothed
	// and their edge objects are classified with the text-layer option.
	CPtr<IBinarizationParams> binarization = ZObj::CreateObject<IBinarizationParams>("Image.BinarizationParams");
	binarization->SetBrightnessAdjustmentMode(params->HasAttribute(DA_Photo));
	loadMetadata();
	const bool textLayer = IsPdfWithTextLayer(metadata) && !params->HasAttribute(DA_OptionsBit31);
	binarization->SetTextureSmoothingAllowed(!textLayer);
	binarization->SetEdgeClassifierFlag(textLayer);
	binarization->SetResolution(params->SecondResolution);
	return TransformImageByName("Image.MainBinarizer", image, binarization, nullptr);
}

void CImageDocumentImpl::setBitonalPage(IImage* image)
{
	ZOBJ_ASSERT(image != nullptr && image->GetColorType() == CT_BW);
	CPtr<IImage> copy;
	{
		ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
		CPtr<IImageInfo> info = image->GetImageInfo();
		CPtr<CCompactableMemoryRLEImage> memory(
			new CCompactableMemoryRLEImage(info->GetWidth(), info->GetHeight(), params->Resolution));
		CopyImagePixels(*image, *memory);
		copy = memory.Ptr();
	}
	CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(copy));
	wrapper->SetResolution(params->Resolution);
	wrapper->SetMetadata(nullptr);
	wrapper->SetProperties(nullptr);
	bitonalPage = wrapper;
	bitonalPageStored = false;
}

void CImageDocumentImpl::StoreBlackWhitePage(IImage* image, bool flush)
{
	setBitonalPage(image);
	const CUnicodeString file = path(BitonalPageFileName);
	if (params->HasAttribute(DA_BitonalPageAsTiff)) {
		prepareForWriting(file);
		WriteBitonalTiff(*bitonalPage, file);
		if (flush) {
			ZObj::CFile written(file, ZObj::CFile::OF_ReadWrite);
			written.Flush();
		}
	} else {
		writeArchiveFile(file, flush, [&](CArchive& archive) { WriteBitonalPageRecord(*bitonalPage, archive); });
	}
	bitonalPageStored = true;
}

void CImageDocumentImpl::writeColorComponents(IImage* image, bool flush)
{
	ZOBJ_ASSERT(image != nullptr);
	const bool asTiff = params->HasAttribute(DA_ComponentsAsTiff);
	// TIFF components are split into memory planes first and written whole.
	auto plane = [&](const CImageInfo& info, const wchar_t* name) {
		return asTiff ? CPtr<IImage>(new CMemoryGrayImage(&info, 1)) : CreateComponentFile(info, CK_Gray, path(name));
	};
	// Mapped components of this document must not stay open over files that are recreated.
	grayImage = nullptr;
	colorImage = nullptr;
	grayComponent = nullptr;
	cbComponent = nullptr;
	crComponent = nullptr;
	CPtr<IImageInfo> info = image->GetImageInfo();
	CPtr<CImageInfo> pageInfo(
		new CImageInfo(info->GetWidth(), info->GetHeight(), params->Resolution, params->Resolution));
	const CUnicodeString grayPath = path(GrayComponentFileName);
	prepareForWriting(grayPath);
	if (image->GetColorType() == CT_Gray) {
		if (asTiff) {
			WriteGrayTiff(*image, grayPath);
		} else {
			CPtr<IImage> gray = CreateComponentFile(*pageInfo, CK_Gray, grayPath);
			CopyImagePixels(*image, *gray);
		}
	} else {
		ZOBJ_ASSERT(image->GetColorType() == CT_RGB);
		const bool subsampled = params->HasAttribute(DA_ChromaSubsampled);
		const bool phaseX = params->HasAttribute(DA_ChromaPhaseX);
		const bool phaseY = params->HasAttribute(DA_ChromaPhaseY);
		const ZObj::CSize chroma = subsampled ? GetChromaSize(params->PageSize, phaseX, phaseY) : params->PageSize;
		const int chromaResolution = subsampled ? GetChromaResolution(params->Resolution) : params->Resolution;
		CPtr<CImageInfo> chromaInfo(new CImageInfo(chroma.cx, chroma.cy, chromaResolution, chromaResolution));
		prepareForWriting(path(CbComponentFileName));
		prepareForWriting(path(CrComponentFileName));
		CPtr<IImage> y = plane(*pageInfo, GrayComponentFileName);
		CPtr<IImage> cb = plane(*chromaInfo, CbComponentFileName);
		CPtr<IImage> cr = plane(*chromaInfo, CrComponentFileName);
		if (subsampled) {
			SplitSubsampledColorComponents(*image, *y, *cb, *cr, phaseX, phaseY);
		} else {
			SplitColorComponents(*image, *y, *cb, *cr);
		}
		if (asTiff) {
			WriteGrayTiff(*y, grayPath);
			WriteGrayTiff(*cb, path(CbComponentFileName));
			WriteGrayTiff(*cr, path(CrComponentFileName));
		}
	}
	if (flush) {
		const wchar_t* names[] = {GrayComponentFileName, CbComponentFileName, CrComponentFileName};
		for (int i = 0; i < (image->GetColorType() == CT_RGB ? 3 : 1); i++) {
			ZObj::CFile file(path(names[i]), ZObj::CFile::OF_ReadWrite);
			file.Flush();
			file.Close();
		}
	}
}

void CImageDocumentImpl::storeContinuousToneImage(IImage* image, bool flush)
{
	ZOBJ_ASSERT(image != nullptr);
	ZOBJ_ASSERT(image->GetColorType() == CT_Gray || image->GetColorType() == CT_RGB);
	writeColorComponents(image, flush);
	OpenGrayComponent();
	OpenChromaComponents();
	BuildComponentImages();
}

void CImageDocumentImpl::EnsureBlackWhitePage()
{
	if (bitonalPage.IsNull()) {
		// 1. The stored page, when there is one.
		if (bitonalPageStored) {
			ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
			CPtr<IImage> page = loadBitonalPage();
			if (!page.IsNull()) {
				// A stored page of another size is a damaged document, not a broken invariant.
				if (imageSize(*page) != params->PageSize) {
					throwInvalidDocument(folderPath);
				}
				bitonalPage = dynamic_cast<CImageWithModifiedInfo*>(page.Ptr());
			}
		}
		// 2. Otherwise the gray image binarized, and the result stored.
		if (bitonalPage.IsNull()) {
			if (grayImage.IsNull()) {
				throwInvalidDocument(folderPath);
			}
			CPtr<IImage> binarized = binarizeImage(grayImage);
			StoreBlackWhitePage(binarized, true);
		}
		// 3. The new page carries the properties and metadata already loaded.
		if (propertiesLoaded) {
			ApplyPropertiesToComponents();
		}
		if (metadataLoaded) {
			ApplyMetadataToComponents();
		}
	}
	// 4. From here on the page is both in memory and on disk.
	ZOBJ_ASSERT(!bitonalPage.IsNull() && bitonalPageStored);
}

// ---------------------------------------------------------------------------------------------------------
// Images

CPtr<IImage> CImageDocumentImpl::GetBlackWhiteImage()
{
	requireOpened();
	CFolderLock lock(folderLock);
	LoadProperties();
	loadMetadata();
	EnsureBlackWhitePage();
	return bitonalPage.Ptr();
}

CPtr<IImage> CImageDocumentImpl::getRichestImage(bool allowColor)
{
	requireOpened();
	CFolderLock lock(folderLock);
	LoadProperties();
	loadMetadata();
	if (allowColor && !colorImage.IsNull()) {
		return colorImage.Ptr();
	}
	if (!grayImage.IsNull()) {
		return grayImage.Ptr();
	}
	ZOBJ_ASSERT(bitonalPageStored || !bitonalPage.IsNull());
	EnsureBlackWhitePage();
	return bitonalPage.Ptr();
}

CPtr<IImage> CImageDocumentImpl::GetGrayImage()
{
	return getRichestImage(false);
}

CPtr<IImage> CImageDocumentImpl::GetImage()
{
	return getRichestImage(true);
}

CPtr<IImage> CImageDocumentImpl::GetPreviewImage()
{
	requireOpened();
	return previewImage;
}

TColorType IImageDocument::GetImageColorType()
{
	const TColorType type = GetImage()->GetColorType();
	ZOBJ_ASSERT(type <= CT_RGB);
	return type;
}

CPtr<ISkewAngles> CImageDocumentImpl::GetSkewAngles() const
{
	requireOpened();
	return params->SkewAngles;
}

int CImageDocumentImpl::GetResolution() const
{
	requireOpened();
	return params->Resolution;
}

// ---------------------------------------------------------------------------------------------------------
// Auxiliary data

bool CImageDocumentImpl::isUsableAuxiliaryFileName(const CUnicodeString& name) const
{
	CUnicodeString trimmed = name;
	ZOBJ_ASSERT(!trimmed.Trim().IsEmpty());
	if (!IsSafeDocumentFileName(name)) {
		return false;
	}
	for (const wchar_t* forbidden = L"<>\"|?*"; *forbidden != 0; forbidden++) {
		if (name.Find(*forbidden) >= 0) {
			return false;
		}
	}
	for (const auto& entry : params->AuxiliaryFiles) {
		if (entry.Value.CmpNoCase(name) == 0) {
			return false;
		}
	}
	return true;
}

CPtr<IAuxiliaryData> CImageDocumentImpl::loadAuxiliaryData(const CUnicodeString& key)
{
	const CUnicodeString* fileName = params->AuxiliaryFiles.Lookup(key);
	if (fileName == nullptr) {
		return nullptr;
	}
	ZObj::CMemoryManagerSwitcher heap(CImageHeapManager::Instance());
	const CUnicodeString file = path(*fileName);
	ZObj::CFile input(file, ZObj::CFile::OpenForReading);
	CArchive archive(&input, CArchive::D_Load);
	// The stored parameters name only plain files; a link planted in the folder is refused as well.
	if (isLink(file)) {
		archive.ThrowBadArchive();
	}
	CPtr<ZObj::IObject> object = archive.ReadObject();
	CPtr<IAuxiliaryData> data(dynamic_cast<IAuxiliaryData*>(object.Ptr()));
	const ZObj::CSize page = params->PageSize;
	if (data.IsNull() || !data->IsValidForSize(page.cx, page.cy)) {
		archive.ThrowBadArchive();
	}
	auxiliaryData.Set(key, data);
	return data;
}

void CImageDocumentImpl::LoadAllAuxiliaryData()
{
	for (const auto& entry : params->AuxiliaryFiles) {
		if (auxiliaryData.Lookup(entry.Key) == nullptr) {
			loadAuxiliaryData(entry.Key);
		}
	}
}

void CImageDocumentImpl::SaveNewAuxiliaryData()
{
	for (const auto& entry : auxiliaryData) {
		if (params->AuxiliaryFiles.Lookup(entry.Key) == nullptr && entry.Value->IsPersistent()) {
			SaveAuxiliary(entry.Key, entry.Value, true);
		}
	}
}

CPtr<IAuxiliaryData> CImageDocumentImpl::GetAuxiliaryData(const CUnicodeString& key)
{
	requireOpened();
	CFolderLock lock(folderLock);
	const CPtr<IAuxiliaryData>* held = auxiliaryData.Lookup(key);
	if (held != nullptr) {
		return *held;
	}
	return loadAuxiliaryData(key);
}

void CImageDocumentImpl::GetAuxiliaryDataKeys(ZObj::CArray<CUnicodeString>& keys) const
{
	requireOpened();
	keys.DeleteAll();
	for (const auto& entry : params->AuxiliaryFiles) {
		keys.Add(entry.Key);
	}
}

void CImageDocumentImpl::SaveAuxiliary(const CUnicodeString& key, IAuxiliaryData* data, bool flush)
{
	if (!data->IsPersistent()) {
		return;
	}
	ZOBJ_ASSERT(!key.IsEmpty());
	CUnicodeString fileName = MakeAuxiliaryFileName(key);
	if (!isUsableAuxiliaryFileName(fileName)) {
		MakeTempFileName(fileName, CUnicodeString(), AuxiliaryFileExtension);
	}
	ZOBJ_ASSERT(params->AuxiliaryFiles.Lookup(key) == nullptr);
	params->AuxiliaryFiles.Set(key, fileName);
	writeArchiveFile(path(fileName), flush, [&](CArchive& archive) { archive.WriteObject(data); });
	saveParameters(true);
}

void CImageDocumentImpl::SetAuxiliaryData(const CUnicodeString& key, IAuxiliaryData* data)
{
	ZOBJ_ASSERT(!key.IsEmpty());
	auxiliaryData.Delete(key);
	const CUnicodeString* stored = params->AuxiliaryFiles.Lookup(key);
	if (stored != nullptr) {
		CFolderLock lock(folderLock);
		const CUnicodeString file = path(*stored);
		params->AuxiliaryFiles.Delete(key);
		if (FileSystem::AccessFile(file) || isLink(file)) {
			FileSystem::Remove(file);
		}
		saveParameters(true);
	}
	if (data == nullptr) {
		return;
	}
	auxiliaryData.Set(key, data);
	if (opened) {
		CFolderLock lock(folderLock);
		ZOBJ_ASSERT(data->IsValidForSize(params->PageSize.cx, params->PageSize.cy));
		SaveAuxiliary(key, data, true);
	}
}

// ---------------------------------------------------------------------------------------------------------
// Converters and sizes

bool CImageDocumentImpl::CheckConverters() const
{
	ZOBJ_ASSERT(convertersLoaded);
	if (converters->First.IsNull() || converters->Second.IsNull()) {
		return false;
	}
	const bool hasPreview = params->HasAttribute(DA_HasPreview);
	if (hasPreview && converters->Preview.IsNull()) {
		return false;
	}
	if (converters->First->GetTargetSize() != converters->Second->GetSourceSize() ||
		converters->Second->GetTargetSize() != params->PageSize) {
		return false;
	}
	if (!hasPreview) {
		return true;
	}
	if (converters->Preview->GetSourceSize() != params->PageSize) {
		return false;
	}
	ZOBJ_ASSERT(!previewImage.IsNull());
	return converters->Preview->GetTargetSize() == imageSize(*previewImage);
}

CPtr<ICoordinatesConverter> CImageDocumentImpl::GetCoordinatesConverter(int from, int to)
{
	requireOpened();
	ZOBJ_ASSERT(from >= 0 && from <= MaxImageVersion && to >= 0 && to <= MaxImageVersion);
	{
		CFolderLock lock(folderLock);
		LoadConverters();
	}
	ZOBJ_ASSERT((from != MaxImageVersion && to != MaxImageVersion) || params->HasAttribute(DA_HasPreview));
	ICoordinatesConverter* steps[] = {converters->First, converters->Second, converters->Preview};
	if (from == to) {
		const ZObj::CSize size = from == 0 ? steps[0]->GetSourceSize() : steps[from - 1]->GetTargetSize();
		return CPtr<ICoordinatesConverter>(new CIdenticalCoordinatesConverter(size));
	}
	const int low = from < to ? from : to;
	const int high = from < to ? to : from;
	CPtr<ICoordinatesConverter> forward;
	if (high - low == 1) {
		forward = steps[low];
	} else {
		CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
		for (int step = low; step < high; step++) {
			chain->AppendConverter(steps[step]);
		}
		forward = simplified(chain);
	}
	return from < to ? forward : inverse(forward);
}

ZObj::CSize CImageDocumentImpl::GetImageSize(int version)
{
	requireOpened();
	switch (version) {
	case 0:
	case 1: {
		CFolderLock lock(folderLock);
		LoadConverters();
		return version == 0 ? converters->First->GetSourceSize() : converters->First->GetTargetSize();
	}
	case 2:
		return params->PageSize;
	case 3:
		ZOBJ_ASSERT(params->HasAttribute(DA_HasPreview) && !previewImage.IsNull());
		return imageSize(*previewImage);
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of version", 0);
	}
}

CPtr<IRegion> CImageDocumentImpl::GetBaseImageRegion()
{
	requireOpened();
	if (baseImageRegion.IsNull()) {
		CPtr<ICoordinatesConverter> converter = GetCoordinatesConverter(0, 2);
		const ZObj::CSize size = GetImageSize(0);
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
		region->SetRect(ZObj::CRect(0, 0, size.cx, size.cy));
		converter->MapRegionForward(region, true);
		baseImageRegion = region;
	}
	return baseImageRegion;
}

// ---------------------------------------------------------------------------------------------------------
// Property-set face

ZObj::CPtr<ZObj::IObject> CImageDocumentImpl::GetProperty(const CUnicodeString& name) const
{
	requireOpened();
	CFolderLock lock(const_cast<Morvane::CMutex&>(folderLock));
	const_cast<CImageDocumentImpl*>(this)->LoadProperties();
	return properties->GetProperty(name);
}

ZObj::CPtr<ZObj::IObject> CImageDocumentImpl::GetPropertyForChange(const CUnicodeString& name)
{
	requireOpened();
	CFolderLock lock(folderLock);
	LoadProperties();
	propertiesChanged = true;
	return properties->GetPropertyForChange(name);
}

bool CImageDocumentImpl::GetAbsentProperty(const CUnicodeString& name, CUnicodeString& className,
										   ZObj::CArray<ZObj::uint8>& data) const
{
	requireOpened();
	CFolderLock lock(const_cast<Morvane::CMutex&>(folderLock));
	const_cast<CImageDocumentImpl*>(this)->LoadProperties();
	return properties->GetAbsentProperty(name, className, data);
}

void CImageDocumentImpl::SetProperty(const CUnicodeString& name, ZObj::IObject* value)
{
	requireOpened();
	CFolderLock lock(folderLock);
	LoadProperties();
	properties->SetProperty(name, value);
	SaveProperties(true);
}

bool CImageDocumentImpl::HasProperties() const
{
	requireOpened();
	CFolderLock lock(const_cast<Morvane::CMutex&>(folderLock));
	const_cast<CImageDocumentImpl*>(this)->LoadProperties();
	return properties->HasProperties();
}

void CImageDocumentImpl::GetPropertyNames(ZObj::CArray<CUnicodeString>& names) const
{
	requireOpened();
	CFolderLock lock(const_cast<Morvane::CMutex&>(folderLock));
	const_cast<CImageDocumentImpl*>(this)->LoadProperties();
	properties->GetPropertyNames(names);
}

void CImageDocumentImpl::CopyProperties(const IPropertySet* source)
{
	requireOpened();
	CFolderLock lock(folderLock);
	LoadProperties();
	properties->CopyProperties(source);
	SaveProperties(true);
}

void CImageDocumentImpl::RemoveAllProperties()
{
	requireOpened();
	CFolderLock lock(folderLock);
	LoadProperties();
	properties->RemoveAllProperties();
	SaveProperties(true);
}

// ---------------------------------------------------------------------------------------------------------
// Binding, creation, copies

bool CImageDocumentImpl::IsConsistent() const
{
	// 1. Open, bound to a folder, and no colour image without its gray one.
	if (!opened || folderPath.IsEmpty() || (!colorImage.IsNull() && grayImage.IsNull())) {
		return false;
	}
	auto fits = [&](const IImage& image) {
		CPtr<IImageInfo> info = image.GetImageInfo();
		ZOBJ_ASSERT(info->GetHorizontalResolution() == info->GetVerticalResolution());
		return imageSize(image) == params->PageSize && info->GetHorizontalResolution() == params->Resolution;
	};
	// 2-4. A bitonal page, in memory or stored, or a gray image; every image in memory has the page's size and
	// resolution.
	if (!bitonalPage.IsNull() ? !fits(*bitonalPage) : (!bitonalPageStored && grayImage.IsNull())) {
		return false;
	}
	if ((!grayImage.IsNull() && !fits(*grayImage)) || (!colorImage.IsNull() && !fits(*colorImage))) {
		return false;
	}
	// 5. A preview exactly when the parameters promise one.
	if (previewImage.IsNull() == params->HasAttribute(DA_HasPreview)) {
		return false;
	}
	// 6. Skew angles and properties always exist in an open document.
	ZOBJ_ASSERT(!params->SkewAngles.IsNull() && !properties.IsNull());
	// 7, 8. Properties and metadata, once loaded, have reached every image.
	for (const CImageWithModifiedInfo* image : {bitonalPage.Ptr(), grayImage.Ptr(), colorImage.Ptr()}) {
		if (image == nullptr) {
			continue;
		}
		if (propertiesLoaded && image->GetImageInfo()->GetProperties().IsNull()) {
			return false;
		}
		if (metadataLoaded && !metadata.IsNull() && image->GetImageInfo()->GetMetadata().IsNull()) {
			return false;
		}
	}
	// 9. Converters, once loaded, chain from the source to the page and the preview.
	return !convertersLoaded || CheckConverters();
}

bool CImageDocumentImpl::Open(const CUnicodeString& folder, bool temporary)
{
	ZOBJ_ASSERT(!opened && !folder.IsEmpty());
	LockFolder(folder);
	CFolderLock lock(folderLock);
	bindFolder(folder, temporary);
	if (!LoadComponents()) {
		return false;
	}
	opened = true;
	ZOBJ_ASSERT(IsConsistent());
	return true;
}

void CImageDocumentImpl::Create(const CUnicodeString& folder, IImage* page, IImage* companion,
								const CCreation& creation)
{
	ZOBJ_ASSERT(!opened);
	bool temporary = false;
	const CUnicodeString resolved = ResolveFolder(folder, temporary);
	LockFolder(resolved);
	CFolderLock lock(folderLock);
	bindFolder(resolved, temporary || creation.OwnFolder);
	CreateFromImage(page, companion, creation);
	opened = true;
	ZOBJ_ASSERT(IsConsistent());
}

void CImageDocumentImpl::CreateFromImage(IImage* page, IImage* companion, const CCreation& creation)
{
	// Inputs.
	ZOBJ_ASSERT(page != nullptr);
	CPtr<IImageInfo> info = page->GetImageInfo();
	const ZObj::CSize size = imageSize(*page);
	ZOBJ_ASSERT(size.cx >= 1 && size.cy >= 1);
	ZOBJ_ASSERT(info->GetHorizontalResolution() == info->GetVerticalResolution());
	if (companion != nullptr) {
		ZOBJ_ASSERT(companion->GetColorType() == CT_BW && page->GetColorType() != CT_BW);
		ZOBJ_ASSERT(imageSize(*companion) == size);
	}
	for (const auto& entry : auxiliaryData) {
		ZOBJ_ASSERT(entry.Value->IsValidForSize(size.cx, size.cy));
	}

	// Metadata and properties of the page.
	if (!creation.Metadata.IsNull()) {
		metadata = creation.Metadata;
	} else {
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		CPtr<IMetadata> root = ZObj::CreateObject<IMetadata>("Image.RootMetadata");
		if (!creation.SkipOwnInfo && !info->GetMetadata().IsNull()) {
			root->CopyFrom(info->GetMetadata());
		}
		ensureDocumentTag(root);
		metadata = root;
	}
	const CPtr<IPropertySet> ownProperties =
		!creation.Properties.IsNull() ? creation.Properties : info->GetProperties();
	if (!creation.SkipOwnInfo && !ownProperties.IsNull()) {
		properties->CopyProperties(ownProperties);
	}

	// Parameters and converters.
	params->ChangeAttributes(0xFFFFFFFF, creation.Attributes & ~DA_HasPreview);
	params->PageSize = size;
	params->Resolution = info->GetHorizontalResolution();
	params->SecondResolution = creation.SecondResolution >= 0 ? creation.SecondResolution : params->Resolution;
	params->ModeValue = creation.ModeValue;
	if (!creation.SkewAngles.IsNull()) {
		params->SkewAngles = creation.SkewAngles;
	}
	ZOBJ_ASSERT(params->AreValid());
	converters->Second = !creation.SecondConverter.IsNull()
							 ? creation.SecondConverter
							 : CPtr<ICoordinatesConverter>(new CIdenticalCoordinatesConverter(size));
	ZOBJ_ASSERT(converters->Second->GetTargetSize() == size);
	const ZObj::CSize sourceSize = converters->Second->GetSourceSize();
	converters->First = !creation.SourceConverter.IsNull()
							? creation.SourceConverter
							: CPtr<ICoordinatesConverter>(new CIdenticalCoordinatesConverter(sourceSize));
	ZOBJ_ASSERT(converters->First->GetTargetSize() == sourceSize);

	// The folder, then every file.
	ClearFolder(folderPath);
	const bool flush = creation.Flush;
	saveParameters(flush);
	SaveProperties(flush);
	saveMetadata(flush);
	if (page->GetColorType() == CT_BW) {
		StoreBlackWhitePage(page, flush);
	} else {
		storeContinuousToneImage(page, flush);
		if (companion != nullptr) {
			StoreBlackWhitePage(companion, flush);
		}
	}
	if (creation.PreviewSize.cx > 0 && creation.PreviewSize.cy > 0) {
		params->SetAttribute(DA_HasPreview, true);
		saveParameters(flush);
		StorePreview(MakePreview(page, creation.PreviewSize), flush);
	}
	SaveConverters(flush);
	SaveNewAuxiliaryData();
	ApplyPropertiesToComponents();
	ApplyMetadataToComponents();
}

void CImageDocumentImpl::Create(const CUnicodeString& folder, IImage* page, IImage* companion,
								const ICreateDocumentMode* options, ICoordinatesConverter* sourceConverter,
								bool skipOwnInfo, bool phaseX, bool phaseY)
{
	ZOBJ_ASSERT(options != nullptr && page != nullptr);
	const ZObj::uint32 bits = options->GetAllAttributes();
	auto option = [&](int bit) { return (bits & (ZObj::uint32(1) << bit)) != 0; };
	ZOBJ_ASSERT(!(option(10) && option(11)));
	CPtr<IImageInfo> info = page->GetImageInfo();

	// Metadata with the document tag and the photo decision.
	CCreation creation;
	{
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		CPtr<IMetadata> root = ZObj::CreateObject<IMetadata>("Image.RootMetadata");
		if (!skipOwnInfo && !info->GetMetadata().IsNull()) {
			root->CopyFrom(info->GetMetadata());
		}
		ensureDocumentTag(root);
		CPtr<IMetadataEntry> photo = ZObj::CreateObject<IMetadataEntry>("Image.MetadataEntry");
		if (option(24)) {
			photo->SetInteger(1, MET_Byte);
		} else if (option(25)) {
			photo->SetInteger(0, MET_Byte);
		} else {
			photo->SetInteger(IsMetadataFlagSet(root->GetEntry(L"isPhoto")) ? 1 : 0, MET_Short);
		}
		root->SetEntry(L"isPhoto", photo);
		creation.Metadata = root;
	}
	const bool textLayer = !option(23) && IsTextLayerSource(creation.Metadata);
	auto bit = [](bool condition, ZObj::uint32 mask) { return condition ? mask : ZObj::uint32(0); };
	ZObj::uint32 attributes = bit(IsMetadataFlagSet(creation.Metadata->GetEntry(L"isPhoto")), DA_Photo);
	attributes |= bit(textLayer, DA_TextLayer);
	attributes |= bit(option(27) || (option(28) && page->GetColorType() != CT_BW && textLayer), DA_ComponentsAsTiff);
	attributes |= bit(option(29), DA_BitonalPageAsTiff);
	if (option(26)) {
		attributes |= DA_ChromaSubsampled | bit(phaseX, DA_ChromaPhaseX) | bit(phaseY, DA_ChromaPhaseY);
	}
	attributes |= bit(option(30), DA_FastBinarizer);
	creation.Attributes = attributes;
	creation.ModeValue = options->GetModeValue();
	creation.OwnFolder = option(0);
	creation.Flush = option(21) && IsMemoryLow();
	creation.SkipOwnInfo = skipOwnInfo;
	creation.Properties = info->GetProperties();
	creation.SourceConverter = sourceConverter;
	if (option(18)) {
		creation.PreviewSize = options->GetPreviewSize();
	}

	// The options' preprocessing runs on the page and its companion; modification starts from its converter.
	CPtr<IImage> source = page;
	CPtr<IImage> sourceCompanion = companion;
	CPtr<ICoordinatesConverter> preprocessing;
	const CPtr<IAlgorithm> algorithm(dynamic_cast<IAlgorithm*>(options->GetAlgorithm().Ptr()));
	if (!algorithm.IsNull() && !algorithm->GetName().IsEmpty()) {
		ZOBJ_ASSERT(auxiliaryData.IsEmpty());
		const CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter(imageSize(*page)));
		source = TransformImage(page, algorithm, chain);
		if (companion != nullptr) {
			sourceCompanion = TransformImage(companion, algorithm, nullptr);
		}
		preprocessing = chain.Ptr();
		creation.Attributes |= DA_Preprocessed;
	}
	// The page goes on in the colour type its content needs; a page that turns out bitonal needs no companion.
	// The page's own metadata and properties are already in the creation record.
	{
		CImageColorityAdjuster adjuster(source);
		source = withoutOwnInfo(adjuster.GetResult());
	}
	if (source->GetColorType() == CT_BW) {
		sourceCompanion = nullptr;
	} else if (!sourceCompanion.IsNull()) {
		sourceCompanion = withoutOwnInfo(sourceCompanion);
	}

	// The final page images; binarization inside follows the options' mode value and binarizer.
	params->ModeValue = creation.ModeValue;
	params->SetAttribute(DA_FastBinarizer, option(30));
	modify(source, sourceCompanion, (creation.Attributes & DA_Photo) != 0, *options, preprocessing, creation);
	// The transformations behind the final images run once, into memory, before the files are written.
	{
		const CPtr<IImageServices> services = ZObj::CreateObject<IImageServices>(ImageServicesName);
		source = services->CreateMemoryCopy(source, MemoryCopyAlignment);
		if (!sourceCompanion.IsNull()) {
			sourceCompanion = services->CreateMemoryCopy(sourceCompanion, MemoryCopyAlignment);
		}
	}
	if (option(26)) {
		creation.Attributes &= ~(DA_ChromaPhaseX | DA_ChromaPhaseY);
		creation.Attributes |= ChromaPhaseBits(creation.SecondConverter, phaseX, phaseY);
	}

	// The stored page.
	CPtr<IImage> stored = source;
	CPtr<IImage> bitonal = sourceCompanion;
	if (option(16)) {
		if (bitonal.IsNull()) {
			bitonal = binarizeImage(source);
		}
		stored = bitonal;
		bitonal = nullptr;
	} else if (option(15) && source->GetColorType() == CT_RGB) {
		stored = TransformImageByName("Image.ColorityConversionToGrayTransformer", source,
									  ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams"),
									  nullptr);
	}
	if (stored->GetColorType() == CT_BW) {
		bitonal = nullptr;
	}
	Create(folder, stored, bitonal, creation);
}

CPtr<ICompoundCoordinatesConverter> CImageDocumentImpl::CutImagesAndDataToRegion(CPtr<IImage>& first,
																				 CPtr<IImage>& second,
																				 const IRegion* region,
																				 const CColor& fill)
{
	ZOBJ_ASSERT(!first.IsNull() && region != nullptr);
	CPtr<ICompoundCoordinatesConverter> converter =
		ZObj::CreateObject<ICompoundCoordinatesConverter>("Image.CompoundCoordinatesConverter");
	CPtr<ICutParams> cut = ZObj::CreateObject<ICutParams>("Image.CutParams");
	cut->SetRegion(region->Clone());
	cut->SetFillColor(CImageColor::FromPacked(fill.Packed));
	first = TransformImageByName("Image.CutTransformer", first, cut, converter);
	if (!second.IsNull()) {
		second = TransformImageByName("Image.CutTransformer", second, cut, nullptr);
	}
	const ZObj::CSize size = imageSize(*first);
	std::vector<CUnicodeString> dropped;
	for (auto& entry : auxiliaryData) {
		CPtr<IAuxiliaryData> cutData = entry.Value->CutToRegion(region);
		if (cutData.IsNull()) {
			dropped.push_back(entry.Key);
		} else {
			ZOBJ_ASSERT(cutData->IsValidForSize(size.cx, size.cy));
			entry.Value = cutData;
		}
	}
	for (const CUnicodeString& key : dropped) {
		SetAuxiliaryData(key, nullptr);
	}
	return converter;
}

CPtr<IImageDocument> CImageDocumentImpl::CreateDocumentFromRegion(const IRegion* region,
																  const ICreateDocumentMode* options, int flags,
																  const CUnicodeString& folder)
{
	requireOpened();
	CFolderLock lock(folderLock);
	ZOBJ_ASSERT(folder != folderPath);
	ZOBJ_ASSERT(region != nullptr && !region->IsEmpty());
	return BuildDocumentFromRegion(region, options, flags, folder);
}

CPtr<IImageDocument> CImageDocumentImpl::BuildDocumentFromRegion(const IRegion* region,
																 const ICreateDocumentMode* sourceOptions, int flags,
																 const CUnicodeString& folder)
{
	const int NoCompanion = 0x2;
	const int KeepChromaChoice = 0x4;
	const int SkipOwnInfo = 0x8;
	const int SkipAuxiliaryData = 0x10;
	const ZObj::uint32 HalfSizeChroma = ZObj::uint32(1) << 26;
	const ZObj::uint32 ResolutionFlag8 = ZObj::uint32(1) << 22;
	// 1. Everything below reads and changes a clone of the options.
	ZOBJ_ASSERT(region != nullptr && sourceOptions != nullptr);
	CPtr<ICreateDocumentMode> options = sourceOptions->Clone();
	const ZObj::uint32 bits = options->GetAllAttributes();
	// 2, 3. The page image and its bitonal companion.
	CPtr<IImage> page;
	if ((bits & (1u << 16)) != 0) {
		page = GetBlackWhiteImage();
	} else {
		page = (bits & (1u << 15)) != 0 ? GetGrayImage() : GetImage();
	}
	ZOBJ_ASSERT(!page.IsNull());
	CPtr<IImage> companion;
	if ((flags & NoCompanion) == 0 && page->GetColorType() != CT_BW) {
		companion = GetBlackWhiteImage();
	}
	// 4. The region's box lies within the page.
	const ZObj::CRect box = region->GetBoundingRect();
	if (box.left < box.right && box.top < box.bottom) {
		const ZObj::CSize size = imageSize(*page);
		ZOBJ_ASSERT(box.left >= 0 && box.top >= 0 && box.right <= size.cx && box.bottom <= size.cy);
	}
	// 5-7. Auxiliary data travels with the cut page.
	LoadAllAuxiliaryData();
	CPtr<CImageDocumentImpl> document(new CImageDocumentImpl());
	if ((flags & SkipAuxiliaryData) == 0) {
		for (const auto& entry : auxiliaryData) {
			document->SetAuxiliaryData(entry.Key, entry.Value);
		}
	}
	// 8, 9. The cut.
	CPtr<ICompoundCoordinatesConverter> converter =
		document->CutImagesAndDataToRegion(page, companion, region, options->GetBackgroundColor());
	// 10, 11. Chroma at half size follows the source; its phase follows the region's origin.
	if ((flags & KeepChromaChoice) == 0) {
		options->ChangeAttributes(HalfSizeChroma, params->HasAttribute(DA_ChromaSubsampled) ? HalfSizeChroma : 0);
	}
	const bool halfChroma = (options->GetAllAttributes() & HalfSizeChroma) != 0;
	const bool phaseX = halfChroma && (params->HasAttribute(DA_ChromaPhaseX) != ((box.left & 1) != 0));
	const bool phaseY = halfChroma && (params->HasAttribute(DA_ChromaPhaseY) != ((box.top & 1) != 0));
	// 12. Garbage regions in the new page's coordinates.
	IRegionsWithGarbage* garbage = options->GetGarbageRegions();
	for (int i = 0; i < garbage->GetCount(); i++) {
		IRegion* stored = garbage->GetRegionWithGarbage(i)->GetRegion();
		CPtr<IRegion> mapped = stored->Clone();
		converter->MapRegionForward(mapped, true);
		stored->Assign(mapped);
	}
	// 13, 14. The new document made from the cut, without the resolution correction of options bit 22.
	options->ChangeAttributes(ResolutionFlag8, 0);
	document->Create(folder, page, companion, options, converter, (flags & SkipOwnInfo) != 0, phaseX, phaseY);
	return document.Ptr();
}

void CImageDocumentImpl::Save()
{
	requireOpened();
	CFolderLock lock(folderLock);
	EnsureBlackWhitePage();
	flushChanges();
}

CPtr<IImageDocument> CImageDocumentImpl::CreateCopy(const CUnicodeString& folder, int flags)
{
	requireOpened();
	CFolderLock lock(folderLock);
	ZOBJ_ASSERT(folder != folderPath);
	flushChanges();
	bool temporary = false;
	const CUnicodeString target = ResolveFolder(folder, temporary);
	ClearFolder(target);
	const TColorType type = GetImageColorType();
	bool skipGray = false;
	bool skipChroma = false;
	if ((flags & CopyBitonalOnly) != 0) {
		skipGray = true;
		skipChroma = true;
		if (type != CT_BW) {
			EnsureBlackWhitePage();
		}
	} else {
		skipChroma = (flags & CopyDropColor) != 0;
	}
	// A copy that drops images gets a preview of what it keeps.
	const bool remakePreview = !previewImage.IsNull() && (skipGray || (skipChroma && type == CT_RGB));
	CopyFolderFiles(target, folderPath, false, skipGray, skipChroma);
	CPtr<CImageDocumentImpl> copy(new CImageDocumentImpl());
	ZOBJ_ASSERT(copy->Open(target, temporary));
	if (remakePreview) {
		copy->replacePreview(imageSize(*previewImage));
	}
	return copy.Ptr();
}

void CImageDocumentImpl::replacePreview(const ZObj::CSize& size)
{
	CPtr<IImage> page = GetImage();
	CFolderLock lock(folderLock);
	LoadConverters();
	StorePreview(MakePreview(page, size), true);
	SaveConverters(true);
}

CPtr<IImageDocument> CImageDocumentImpl::CreateCopyWithImages(const CUnicodeString& folder, IImage* continuousToneImage,
															  IImage* bitonalImage)
{
	requireOpened();
	CFolderLock lock(folderLock);
	ZOBJ_ASSERT(continuousToneImage != nullptr || bitonalImage != nullptr);
	if (continuousToneImage != nullptr) {
		ZOBJ_ASSERT(continuousToneImage->GetColorType() != CT_BW &&
					imageSize(*continuousToneImage) == params->PageSize);
	}
	if (bitonalImage != nullptr) {
		ZOBJ_ASSERT(bitonalImage->GetColorType() == CT_BW && imageSize(*bitonalImage) == params->PageSize);
	}
	ZOBJ_ASSERT(folder != folderPath);
	flushChanges();
	bool temporary = false;
	const CUnicodeString target = ResolveFolder(folder, temporary);
	ClearFolder(target);
	CopyFolderFiles(target, folderPath, true, true, true);
	{
		CPtr<CImageDocumentImpl> scratch(new CImageDocumentImpl());
		scratch->LockFolder(target);
		CFolderLock scratchLock(scratch->folderLock);
		ZOBJ_ASSERT(scratch->loadParameters(*scratch->params));
		if (bitonalImage != nullptr) {
			scratch->StoreBlackWhitePage(bitonalImage, true);
		}
		if (continuousToneImage != nullptr) {
			scratch->storeContinuousToneImage(continuousToneImage, true);
		}
	}
	CPtr<CImageDocumentImpl> copy(new CImageDocumentImpl());
	ZOBJ_ASSERT(copy->Open(target, temporary));
	// The copied preview shows the old images: it is made again from the new ones.
	if (!previewImage.IsNull()) {
		copy->replacePreview(imageSize(*previewImage));
	}
	return copy.Ptr();
}

} // namespace Image
