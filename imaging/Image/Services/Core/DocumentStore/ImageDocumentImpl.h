#pragma once
// CImageDocumentImpl: the image document over a folder (IImageDocument) and its property-set face.
//
// A document is bound to one folder once, by Open (an existing document), Create (a new document from its
// final page images) or UnpackFromArchive (a packed document, restored into a new temporary folder). Every
// road ends with the consistency check. Images, properties, metadata, converters and auxiliary data are
// read from the folder on first use. A temporary folder belongs to the document and goes with it.

#include "DocumentFolder.h"
#include "DocumentParams.h"

#include <Image/CoordinatesConverter.h>
#include <Image/CreateDocumentMode.h>
#include <Image/ImageDocument.h>
#include <Image/PropertySet.h>

#include <ZObj/Archive.h>
#include <ZObj/Map.h>

namespace Image {

class CImageWithModifiedInfo;

class CImageDocumentImpl : public IImageDocument, public IPropertySet {
public:
	// Settings of Create besides the images.
	struct CCreation {
		// Converter from the base image to the page images handed in (null: identity).
		ZObj::CPtr<ICoordinatesConverter> SourceConverter;
		// Document attribute bits to set (DA_Photo, DA_TextLayer, DA_ChromaSubsampled and the phases, ...).
		ZObj::uint32 Attributes = 0;
		// The fixed binarization threshold of the bitonal page, -1 for none.
		int ModeValue = -1;
		// The named folder belongs to the document and is deleted with it.
		bool OwnFolder = false;
		// Every file is flushed to storage when written.
		bool Flush = false;
		// The page's own property set and metadata are not taken into the document.
		bool SkipOwnInfo = false;
		// The document's metadata when given; otherwise built from the page's own.
		ZObj::CPtr<IMetadata> Metadata;
	};

	CImageDocumentImpl();
	~CImageDocumentImpl() override;

	// IImageDocument
	ZObj::CPtr<IPropertySet> GetProperties() override { return this; }
	ZObj::CPtr<IPropertySet> GetPropertiesForChange() override { return this; }
	ZObj::CPtr<IImage> GetBlackWhiteImage() override;
	ZObj::CPtr<IImage> GetGrayImage() override;
	ZObj::CPtr<IImage> GetImage() override;
	ZObj::CPtr<IImage> GetPreviewImage() override;
	ZObj::CUnicodeString GetFolder() const override;
	ZObj::CPtr<IAuxiliaryData> GetAuxiliaryData(const ZObj::CUnicodeString& key) override;
	void GetAuxiliaryDataKeys(ZObj::CArray<ZObj::CUnicodeString>& keys) const override;
	void SetAuxiliaryData(const ZObj::CUnicodeString& key, IAuxiliaryData* data) override;
	bool IsPhoto() const override { return attribute(DA_Photo); }
	bool HasTextLayer() const override { return attribute(DA_TextLayer); }
	bool IsResolutionUnusual() const override { return attribute(DA_ResolutionUnusual); }
	bool IsResolutionReplaced() const override { return attribute(DA_ResolutionReplaced); }
	bool IsResolutionDoubled() const override { return attribute(DA_ResolutionDoubled); }
	ZObj::CPtr<ISkewAngles> GetSkewAngles() const override;
	ZObj::CPtr<IImageDocument> CreateCopy(const ZObj::CUnicodeString& folder, int flags) override;
	ZObj::CPtr<IImageDocument> CreateCopyWithImages(const ZObj::CUnicodeString& folder, IImage* continuousToneImage,
													IImage* bitonalImage) override;
	void Save() override;
	ZObj::CPtr<ICoordinatesConverter> GetCoordinatesConverter(int from, int to) override;
	ZObj::CSize GetImageSize(int version) override;
	int GetResolution() const override;
	ZObj::CPtr<IRegion> GetBaseImageRegion() override;

	bool IsPreprocessed() const { return attribute(DA_Preprocessed); }

	// IPropertySet: forwarded to the inner set under the folder lock; changes are written at once.
	ZObj::CPtr<ZObj::IObject> GetProperty(const ZObj::CUnicodeString& name) const override;
	ZObj::CPtr<ZObj::IObject> GetPropertyForChange(const ZObj::CUnicodeString& name) override;
	bool GetAbsentProperty(const ZObj::CUnicodeString& name, ZObj::CUnicodeString& className,
						   ZObj::CArray<ZObj::uint8>& data) const override;
	void SetProperty(const ZObj::CUnicodeString& name, ZObj::IObject* value) override;
	bool HasProperties() const override;
	void GetPropertyNames(ZObj::CArray<ZObj::CUnicodeString>& names) const override;
	void CopyProperties(const IPropertySet* source) override;
	void RemoveAllProperties() override;

	// Reads the converters file of a folder into a scratch set; its archive errors surface.
	void VerifyConvertersFile(const ZObj::CUnicodeString& folder);

	// Binds to a folder that holds a document; false (and unbound) when it holds none.
	bool Open(const ZObj::CUnicodeString& folder, bool temporary);
	// Binds to a folder (empty: a new temporary one), clears it and writes a document whose page is the page
	// image (bitonal, gray or colour) with an optional bitonal companion of the same size.
	void Create(const ZObj::CUnicodeString& folder, IImage* page, IImage* companion, const CCreation& creation);
	// The same from creation options: the options choose the stored page (bitonal only, gray, or the page
	// itself), the photo and text-layer decisions, the file forms, the chroma subsampling with the given
	// phases, the binarizer and the mode value. The page images are stored as they are (no resolution
	// correction, rotation or deskew); a preview cannot be made on this platform (internal error).
	void Create(const ZObj::CUnicodeString& folder, IImage* page, IImage* companion, const ICreateDocumentMode* options,
				ICoordinatesConverter* sourceConverter, bool skipOwnInfo, bool phaseX, bool phaseY);

	// A new document in the folder (empty: a temporary one) from a region of this opened document's page.
	// Flags: 0x2 no bitonal companion, 0x4 keep the options' chroma choice, 0x8 leave out the page's own
	// properties and metadata, 0x10 leave out the auxiliary data. The cut's fill is the options' background.
	ZObj::CPtr<IImageDocument> CreateDocumentFromRegion(const IRegion* region, const ICreateDocumentMode* options,
														int flags, const ZObj::CUnicodeString& folder);

	// The packed document archive (version 1): the document's files, byte for byte.
	void PackToArchive(ZObj::CArchive& archive);
	// Restores a packed document into a new temporary folder owned by this (unbound) document.
	void UnpackFromArchive(ZObj::CArchive& archive);

	bool IsOpened() const { return opened; }
	const CDocumentParams& Params() const { return *params; }
	bool IsConsistent() const;
	bool CheckConverters() const;

private:
	ZObj::CUnicodeString folderPath;
	Morvane::CMutex folderLock;
	bool opened;
	bool propertiesChanged;
	bool temporaryFolder;
	ZObj::CPtr<CImageDocumentFolder> folderObject;
	bool propertiesLoaded;
	bool metadataLoaded;
	bool convertersLoaded;
	bool bitonalPageStored;
	ZObj::CPtr<CImageWithModifiedInfo> bitonalPage;
	ZObj::CPtr<CImageWithModifiedInfo> grayImage;
	ZObj::CPtr<CImageWithModifiedInfo> colorImage;
	ZObj::CPtr<IImage> previewImage;
	ZObj::CPtr<IImage> grayComponent;
	ZObj::CPtr<IImage> cbComponent;
	ZObj::CPtr<IImage> crComponent;
	ZObj::CPtr<IImage> previewComponent;
	ZObj::CPtr<CDocumentParams> params;
	ZObj::CPtr<CDocumentCoordinateConverters> converters;
	ZObj::CPtr<IPropertySet> properties;
	ZObj::CPtr<IMetadata> metadata;
	ZObj::CMap<ZObj::CUnicodeString, ZObj::CPtr<IAuxiliaryData>> auxiliaryData;
	ZObj::CPtr<IRegion> baseImageRegion;

	bool attribute(ZObj::uint32 bit) const;
	void requireOpened() const { ZOBJ_ASSERT(opened); }
	ZObj::CUnicodeString path(const wchar_t* name) const;
	ZObj::CUnicodeString path(const ZObj::CUnicodeString& name) const;
	void bindFolder(const ZObj::CUnicodeString& folder, bool temporary);
	void lockFolder(const ZObj::CUnicodeString& folder);

	// Folder files.
	void loadProperties();
	void saveProperties(bool flush);
	void loadMetadata();
	void saveMetadata(bool flush);
	void saveParameters(bool flush);
	bool loadParameters(CDocumentParams& target) const;
	void loadConverters();
	void saveConverters(bool flush);
	bool parametersChanged() const;
	bool checkAuxiliaryDataSaved() const;
	void flushChanges();

	// Components.
	bool loadComponents();
	void openGrayComponent();
	void openChromaComponents();
	void buildComponentImages();
	void openPreviewImage();
	ZObj::CPtr<IImage> openComponent(const wchar_t* name) const;
	void applyPropertiesToComponents();
	void applyMetadataToComponents();
	void ensureBlackWhitePage();
	ZObj::CPtr<IImage> loadBitonalPage();
	void setBitonalPage(IImage* image);
	void storeBlackWhitePage(IImage* image, bool flush);
	void storeContinuousToneImage(IImage* image, bool flush);
	void writeColorComponents(IImage* image, bool flush);
	ZObj::CPtr<IImage> binarizeImage(IImage* image);
	ZObj::CPtr<IImage> getRichestImage(bool allowColor);

	// Auxiliary data.
	ZObj::CPtr<IAuxiliaryData> loadAuxiliaryData(const ZObj::CUnicodeString& key);
	void saveAuxiliary(const ZObj::CUnicodeString& key, IAuxiliaryData* data, bool flush);
	bool isUsableAuxiliaryFileName(const ZObj::CUnicodeString& name) const;

	// Creation from a region.
	ZObj::CPtr<IImageDocument> buildDocumentFromRegion(const IRegion* region, const ICreateDocumentMode* options,
													   int flags, const ZObj::CUnicodeString& folder);
	ZObj::CPtr<ICompoundCoordinatesConverter> cutImagesAndDataToRegion(ZObj::CPtr<IImage>& first,
																	   ZObj::CPtr<IImage>& second,
																	   const IRegion* region, const CColor& fill);

	// Packed archive.
	void packFile(ZObj::CArchive& archive, const ZObj::CUnicodeString& name);
	void unpackFile(ZObj::CArchive& archive, const ZObj::CUnicodeString& folder,
					ZObj::CArray<ZObj::CUnicodeString>& written);
};

// Key + "." + "aux", or (when that is not a usable file name) a unique name with that extension.
ZObj::CUnicodeString MakeAuxiliaryFileName(const ZObj::CUnicodeString& key);

} // namespace Image
