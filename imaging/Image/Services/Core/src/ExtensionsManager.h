#pragma once
// The process-wide list of available image file formats, built when the module starts, and the processor
// that picks the format of a file from that list.

#include <Image/ImageFileFormat.h>

namespace Image {

// Formats in priority order, highest first; formats of equal priority keep the order they were added in.
// Holds one reference per format.
class CFileFormats : public IFileFormats {
public:
	~CFileFormats() override;
	int GetCount() const override { return formats.Size(); }
	ZObj::CPtr<IImageFileFormat> GetFormat(int index) const override;
	ZObj::CPtr<IImageFileFormat> FindFormat(int formatType) const override;
	// Null, or a format whose type is in the list already, is an internal error.
	void AddFormat(IImageFileFormat* format) override;

private:
	ZObj::CArray<ZObj::CPtr<IImageFileFormat>> formats;
};

class CExtensionsManager : public virtual ZObj::IObject {
public:
	// Module start: builds the list from the registered, available formats of the name table. A manager
	// that exists already is an internal error.
	static void Create();
	// The same over another table of names (a build of the library with other format names, tests).
	static void Create(const char* const* names, int count);
	// Module stop: nothing happens when there is no manager.
	static void Destroy();
	// Internal error when there is none.
	static ZObj::CPtr<CExtensionsManager> GetInstance();
	static bool Exists();

	IFileFormats* GetFileFormats() const { return fileFormats.Ptr(); }

private:
	ZObj::CPtr<CFileFormats> fileFormats;

	CExtensionsManager(const char* const* names, int count);
};

// Image services' GetFileFormats: the manager's list, without an added reference; valid while the library
// holds the manager.
IFileFormats* GetImageFileFormats();

// Picks the format of one file and opens it. Lives for one request.
class COpenImageFileProcessor {
public:
	// Null is an internal error.
	explicit COpenImageFileProcessor(IFileFormats* fileFormats);
	COpenImageFileProcessor(const COpenImageFileProcessor&) = delete;
	COpenImageFileProcessor& operator=(const COpenImageFileProcessor&) = delete;

	// "ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT" with the name when no format accepts the file. The PDF
	// argument goes to a PDF format unchanged.
	ZObj::CPtr<IImageFile> OpenFile(const ZObj::CUnicodeString& fileName, int pdfArgument) const;
	ZObj::CPtr<IImageFileFormat> FindFormat(const ZObj::CUnicodeString& fileName) const;
	// Type 0 detects the format; the stream-excluded types and PDF formats are refused with the same error.
	ZObj::CPtr<IImageFile> OpenFile(IBaseFileOpener* opener, int formatType) const;
	ZObj::CPtr<IImageFileFormat> DetectFormat(IBaseFileOpener* opener) const;

	// Formats of these types are never opened through a file opener.
	static bool IsStreamExcludedType(int formatType);

private:
	ZObj::CPtr<IFileFormats> fileFormats;
};

// Image services' OpenImageFile.
ZObj::CPtr<IImageFile> OpenImageFile(const ZObj::CUnicodeString& fileName, int pdfArgument);

const ZObj::CMessage& MsgUnrecognizedImageFileFormat(); // "ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT"

} // namespace Image
