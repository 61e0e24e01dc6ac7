#include "ExtensionsManager.h"

#include "ImageRegistry.h"

#include <Image/Libraries/ImageIO/ImageIOMessages.h>
#include <Image/Libraries/ImageIO/StorageStreams.h>

#include <ZObj/FileSystem.h>

namespace Image {

namespace {

// The manager of the running module; empty before the start and after the stop.
ZObj::CPtr<CExtensionsManager>& managerSingleton()
{
	static ZObj::CPtr<CExtensionsManager> manager;
	return manager;
}

const ZObj::CMessage& unrecognizedFormatMessage()
{
	static const ZObj::CMessage message("ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT");
	return message;
}

const ZObj::CMessage& builtAtLoad = unrecognizedFormatMessage();

// Internal errors name the unit and the place as the module's other reports do.
[[noreturn]] void raiseInternal(const char* source, int line)
{
	ZObj::GenerateInternalError(0, L"", L"", source, line, 0);
}

[[noreturn]] void raiseUnrecognized(const ZObj::CUnicodeString& fileName)
{
	RaiseImageCheck(MsgUnrecognizedImageFileFormat(), fileName);
}

// Leading dots are skipped on both sides; empty extensions never match.
bool extensionsMatch(const ZObj::CUnicodeString& first, const ZObj::CUnicodeString& second)
{
	const wchar_t* a = first.Ptr();
	const wchar_t* b = second.Ptr();
	while (*a == L'.') {
		a++;
	}
	while (*b == L'.') {
		b++;
	}
	return *a != 0 && *b != 0 && ZObj::CUnicodeString(a).CmpNoCase(ZObj::CUnicodeString(b)) == 0;
}

// Whether one of the format's extensions matches.
bool hasMatchingExtension(const IImageFileFormat& format, const ZObj::CUnicodeString& extension)
{
	ZObj::CArray<ZObj::CUnicodeString> extensions;
	format.GetExtensions(extensions);
	for (int i = 0; i < extensions.Size(); i++) {
		if (extensionsMatch(extensions[i], extension)) {
			return true;
		}
	}
	return false;
}

} // namespace

const char* const ImageFileFormatNames[ImageFileFormatNameCount] = {
	"Image.Format.BmpImageFileFormat",	"Image.Format.DjVuImageFileFormat", "Image.Format.GifImageFileFormat",
	"Image.Format.JBIGImageFileFormat", "Image.Format.JpegImageFileFormat", "Image.Format.Jpeg2kImageFileFormat",
	"Image.Format.DcxImageFileFormat",	"Image.Format.PcxImageFileFormat",	"Image.Format.PdfImageFileFormat",
	"Image.Format.PngImageFileFormat",	"Image.Format.TiffImageFileFormat", "Image.Format.WdpImageFileFormat",
	"Image.Format.WicImageFileFormat",	"Image.Format.XpsFileFormatClass",	"Image.Format.Nv21FileFormat",
};

const ZObj::CMessage& MsgUnrecognizedImageFileFormat()
{
	(void)builtAtLoad;
	return unrecognizedFormatMessage();
}

// File-format list.

CFileFormats::~CFileFormats()
{
	while (formats.Size() > 0) {
		formats.DeleteLast();
	}
}

ZObj::CPtr<IImageFileFormat> CFileFormats::GetFormat(int index) const
{
	if (index < 0 || index >= formats.Size()) {
		raiseInternal("FileFormats", 33);
	}
	return formats[index];
}

ZObj::CPtr<IImageFileFormat> CFileFormats::FindFormat(int formatType) const
{
	for (int i = 0; i < formats.Size(); i++) {
		if (formats[i]->GetFormatType() == formatType) {
			return formats[i];
		}
	}
	return ZObj::CPtr<IImageFileFormat>();
}

void CFileFormats::AddFormat(IImageFileFormat* format)
{
	if (format == nullptr) {
		raiseInternal("FileFormats", 52);
	}
	if (FindFormat(format->GetFormatType()) != nullptr) {
		raiseInternal("FileFormats", 53);
	}
	const int priority = format->GetPriority();
	int position = 0;
	while (position < formats.Size() && formats[position]->GetPriority() >= priority) {
		position++;
	}
	formats.InsertAt(position, ZObj::CPtr<IImageFileFormat>(format));
}

// Extensions manager.

CExtensionsManager::CExtensionsManager(const char* const* names, int count) : fileFormats(new CFileFormats)
{
	for (int i = 0; i < count; i++) {
		const char* name = names[i];
		if (!ZObj::IsRegisteredClassName(name)) {
			continue;
		}
		ZObj::CPtr<IImageFileFormat> format = ZObj::CreateObject<IImageFileFormat>(name);
		if (format->IsAvailable()) {
			fileFormats->AddFormat(format.Ptr());
		}
	}
}

void CExtensionsManager::Create()
{
	Create(ImageFileFormatNames, ImageFileFormatNameCount);
}

void CExtensionsManager::Create(const char* const* names, int count)
{
	if (managerSingleton() != nullptr) {
		raiseInternal("ExtensionsManager", 85);
	}
	managerSingleton() = ZObj::CPtr<CExtensionsManager>(new CExtensionsManager(names, count));
}

void CExtensionsManager::Destroy()
{
	ZObj::CPtr<CExtensionsManager> released;
	std::swap(released, managerSingleton());
}

ZObj::CPtr<CExtensionsManager> CExtensionsManager::GetInstance()
{
	if (managerSingleton() == nullptr) {
		raiseInternal("ExtensionsManager", 98);
	}
	return managerSingleton();
}

bool CExtensionsManager::Exists()
{
	return managerSingleton() != nullptr;
}

IFileFormats* GetImageFileFormats()
{
	ZObj::CPtr<CExtensionsManager> manager = CExtensionsManager::GetInstance();
	if (manager->RefCount() <= 1) {
		raiseInternal("ImageServicesImplPlatforms", __LINE__);
	}
	return manager->GetFileFormats();
}

// Open-file processor.

COpenImageFileProcessor::COpenImageFileProcessor(IFileFormats* _fileFormats) : fileFormats(_fileFormats)
{
	if (_fileFormats == nullptr) {
		raiseInternal("OpenImageFileProcessor", 26);
	}
}

bool COpenImageFileProcessor::IsStreamExcludedType(int formatType)
{
	return formatType == IFFT_Jbig || formatType == IFFT_Pdf || formatType == IFFT_Wic || formatType == IFFT_Xps ||
		   formatType == IFFT_Nv21;
}

ZObj::CPtr<IImageFileFormat> COpenImageFileProcessor::FindFormat(const ZObj::CUnicodeString& fileName) const
{
	const ZObj::CUnicodeString extension = ZObj::FileSystem::GetExt(fileName);
	const int count = fileFormats->GetCount();
	// By extension, confirmed by the content check.
	for (int i = 0; i < count; i++) {
		ZObj::CPtr<IImageFileFormat> format = fileFormats->GetFormat(i);
		if (format->IsSupported(0) && hasMatchingExtension(*format, extension) && format->CheckFile(fileName)) {
			return format;
		}
	}
	// By content alone.
	for (int i = 0; i < count; i++) {
		ZObj::CPtr<IImageFileFormat> format = fileFormats->GetFormat(i);
		if (format->IsSupported(0) && format->CheckFile(fileName)) {
			return format;
		}
	}
	return ZObj::CPtr<IImageFileFormat>();
}

ZObj::CPtr<IImageFile> COpenImageFileProcessor::OpenFile(const ZObj::CUnicodeString& fileName, int pdfArgument) const
{
	ZObj::CPtr<IImageFileFormat> format = FindFormat(fileName);
	if (format == nullptr) {
		raiseUnrecognized(fileName);
	}
	ZObj::CPtr<IPdfImageFileFormat> pdfFormat = ZObj::CastTo<IPdfImageFileFormat>(format);
	if (pdfFormat != nullptr) {
		ZObj::CPtr<IImageFile> file = pdfFormat->OpenPdfFile(fileName, pdfArgument);
		if (GetDecreaseResolutionOnLargePdf()) {
			if (file == nullptr) {
				raiseInternal("OpenImageFileProcessor", __LINE__);
			}
			file->DecreaseResolution();
		}
		return file;
	}
	return format->OpenFile(fileName);
}

ZObj::CPtr<IImageFileFormat> COpenImageFileProcessor::DetectFormat(IBaseFileOpener* opener) const
{
	ZOBJ_ASSERT(opener != nullptr);
	const ZObj::CUnicodeString extension = ZObj::FileSystem::GetExt(opener->GetFileName());
	const int count = fileFormats->GetCount();
	// By extension; the capability is not asked here.
	for (int i = 0; i < count; i++) {
		ZObj::CPtr<IImageFileFormat> format = fileFormats->GetFormat(i);
		if (!IsStreamExcludedType(format->GetFormatType()) && hasMatchingExtension(*format, extension) &&
			format->CheckFile(opener)) {
			return format;
		}
	}
	// By content alone.
	for (int i = 0; i < count; i++) {
		ZObj::CPtr<IImageFileFormat> format = fileFormats->GetFormat(i);
		if (!IsStreamExcludedType(format->GetFormatType()) && format->CheckFile(opener)) {
			return format;
		}
	}
	return ZObj::CPtr<IImageFileFormat>();
}

ZObj::CPtr<IImageFile> COpenImageFileProcessor::OpenFile(IBaseFileOpener* opener, int formatType) const
{
	ZOBJ_ASSERT(opener != nullptr);
	const ZObj::CUnicodeString fileName = opener->GetFileName();
	if (IsStreamExcludedType(formatType)) {
		raiseUnrecognized(fileName);
	}
	ZObj::CPtr<IImageFileFormat> format =
		formatType == IFFT_Detect ? DetectFormat(opener) : fileFormats->FindFormat(formatType);
	if (format == nullptr || ZObj::CastTo<IPdfImageFileFormat>(format) != nullptr) {
		raiseUnrecognized(fileName);
	}
	return format->OpenFile(opener);
}

ZObj::CPtr<IImageFile> OpenImageFile(const ZObj::CUnicodeString& fileName, int pdfArgument)
{
	COpenImageFileProcessor processor(GetImageFileFormats());
	return processor.OpenFile(fileName, pdfArgument);
}

} // namespace Image
