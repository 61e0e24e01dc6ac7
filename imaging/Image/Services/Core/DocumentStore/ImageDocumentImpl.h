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

#include <functional>

namespace Image {

class CImageWithModifiedInfo;
struct CLegacyDocument;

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
		// The property set taken into the document when given; otherwise the page's own.
		ZObj::CPtr<IPropertySet> Properties;
		// A preview of this size is made from the page and stored; (0, 0) for none.
		ZObj::CSize PreviewSize = ZObj::CSize(0, 0);
		// From the page handed to creation to the stored page (null: identity); the stored page's working
		// resolution (-1: its resolution); its skew (null: none found).
		ZObj::CPtr<ICoordinatesConverter> SecondConverter;
		int SecondResolution = -1;
		ZObj::CPtr<ISkewAngles> SkewAngles;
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
	// phases, the binarizer and the mode value. The options' algorithm, when named, transforms the page and
	// companion first; modification (modify) then makes the final images, and options bit 18 adds a preview
	// of the options' preview size.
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

	// A preview of the size made from the image (gray or colour; bitonal images are previewed in gray); the
	// preview converter becomes the stretch from the image's size to the preview's.
	ZObj::CPtr<IImage> MakePreview(IImage* image, const ZObj::CSize& size);
	// Writes the preview file from the image (gray or colour) and takes it as the document's preview.
	void StorePreview(IImage* image, bool flush);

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
	void LockFolder(const ZObj::CUnicodeString& folder);

	// Folder files.
	void LoadProperties();
	void SaveProperties(bool flush);
	void loadMetadata();
	void saveMetadata(bool flush);
	void saveParameters(bool flush);
	bool loadParameters(CDocumentParams& target) const;
	void LoadConverters();
	void SaveConverters(bool flush);
	bool ParametersChanged() const;
	bool CheckAuxiliaryDataSaved() const;
	void flushChanges();

	// Components.
	bool LoadComponents();
	bool AreParametersValid() const;
	bool HasBitonalPageFile() const;
	void OpenGrayComponent();
	void OpenChromaComponents();
	void BuildComponentImages();
	// The colour image over the three components: chroma of the page's size, or subsampled two to one
	// with the given phases.
	ZObj::CPtr<IImage> MergeColorComponents() const;
	ZObj::CPtr<IImage> MergeDownsampledColorComponents(bool phaseX, bool phaseY) const;
	void OpenPreviewImage();
	ZObj::CPtr<IImage> openComponent(const wchar_t* name) const;
	void ApplyPropertiesToComponents();
	void ApplyMetadataToComponents();
	void EnsureBlackWhitePage();
	ZObj::CPtr<IImage> loadBitonalPage();
	void setBitonalPage(IImage* image);
	void StoreBlackWhitePage(IImage* image, bool flush);
	void storeContinuousToneImage(IImage* image, bool flush);
	void writeColorComponents(IImage* image, bool flush);
	// Fills the bound, locked folder with a new document whose page is the page image (and companion).
	void CreateFromImage(IImage* page, IImage* companion, const CCreation& creation);
	// Modification of the page handed to creation from options: resolution correction and stretch, rotation,
	// mirror, inversion, deskew (skew found through the image services) and garbage cleaning. The page and
	// companion become the final images; the converter chain, resolutions, skew and bits go into `creation`.
	void modify(ZObj::CPtr<IImage>& page, ZObj::CPtr<IImage>& companion, bool photo, const ICreateDocumentMode& options,
				ICoordinatesConverter* initial, CCreation& creation);
	ZObj::CPtr<ICoordinatesConverter> stretchPageImages(ZObj::CPtr<IImage>& page, ZObj::CPtr<IImage>& companion,
														const ZObj::CSize& target, int resolution);
	ZObj::CPtr<ICoordinatesConverter> rotatePageImages(ZObj::CPtr<IImage>& page, ZObj::CPtr<IImage>& companion,
													   const ZObj::rational& angle, const CColor& fill, bool firstFlag);
	ZObj::CPtr<ICoordinatesConverter> mirrorPageImages(ZObj::CPtr<IImage>& page, ZObj::CPtr<IImage>& companion,
													   int direction);
	void invertPageImages(ZObj::CPtr<IImage>& page, ZObj::CPtr<IImage>& companion);
	// Every auxiliary object follows the page (its result must fit the new size); null results leave.
	void transformAuxiliaryData(const ZObj::CSize& size,
								const std::function<ZObj::CPtr<IAuxiliaryData>(const IAuxiliaryData&)>& move);
	// Makes the preview again, of the size, from the document's richest image, with its converter.
	void replacePreview(const ZObj::CSize& size);
	ZObj::CPtr<IImage> binarizeImage(IImage* image);
	ZObj::CPtr<IImage> getRichestImage(bool allowColor);

	// Auxiliary data.
	ZObj::CPtr<IAuxiliaryData> loadAuxiliaryData(const ZObj::CUnicodeString& key);
	// Reads every auxiliary object the parameters record and memory does not hold yet.
	void LoadAllAuxiliaryData();
	// Stores every persistent auxiliary object that has no file yet.
	void SaveNewAuxiliaryData();
	void SaveAuxiliary(const ZObj::CUnicodeString& key, IAuxiliaryData* data, bool flush);
	bool isUsableAuxiliaryFileName(const ZObj::CUnicodeString& name) const;

	// Creation from a region.
	ZObj::CPtr<IImageDocument> BuildDocumentFromRegion(const IRegion* region, const ICreateDocumentMode* options,
													   int flags, const ZObj::CUnicodeString& folder);
	ZObj::CPtr<ICompoundCoordinatesConverter> CutImagesAndDataToRegion(ZObj::CPtr<IImage>& first,
																	   ZObj::CPtr<IImage>& second,
																	   const IRegion* region, const CColor& fill);

	// Packed archive.
	void PackFile(ZObj::CArchive& archive, const ZObj::CUnicodeString& name);
	void UnpackFile(ZObj::CArchive& archive, const ZObj::CUnicodeString& folder,
					ZObj::CArray<ZObj::CUnicodeString>& written);
	// The legacy inline form, entered after its mark (the property set's version value 1) has been read:
	// restored into a new temporary folder as a document of today's form.
	void UnpackLegacyDocument(ZObj::CArchive& archive);
	void writeLegacyDocument(const CLegacyDocument& legacy);
};

// The flags of the resolution correction: bit 0 the photo flag, bits 1 to 3 options bits 17, 20 and 22.
int GetResolutionCorrectionFlags(bool photo, const ICreateDocumentMode& options);
// The options' colour, or with the flag the background the image services find in a gray or colour image
// (within the region, or the whole image when it is null).
CColor ChooseFillColor(const IImage* image, bool useBackground, const CColor& fallback, const IRegion* region);

// The chroma phase bits of a document whose page the second converter made from a page of the given phases:
// the 2 x 2 cell at the origin must stay a 2 x 2 cell (no stretch or free rotation), and its corner's parity
// decides; none otherwise.
ZObj::uint32 ChromaPhaseBits(const ICoordinatesConverter* second, bool phaseX, bool phaseY);

// Less physical memory is available than the larger of 64 MiB and an eighth of all physical memory: the
// rule, and the rule applied to what the platform reports.
bool IsMemoryLow(ZObj::uint64 availablePhysical, ZObj::uint64 totalPhysical);
bool IsMemoryLow();
// Where IsMemoryLow() reads the physical memory status: the platform unless replaced. Replacing it (null
// restores the platform) lets a test take the low-memory paths on any machine; returns the previous source.
typedef void (*MemoryStatusSource)(ZObj::uint64& availablePhysical, ZObj::uint64& totalPhysical);
MemoryStatusSource SetMemoryStatusSource(MemoryStatusSource source);

// Adds the entry "doc/documentTag" when the metadata lacks it.
void EnsureDocumentTag(IMetadata* root);

// Key + "." + "aux", or (when that is not a usable file name) a unique name with that extension.
ZObj::CUnicodeString MakeAuxiliaryFileName(const ZObj::CUnicodeString& key);

} // namespace Image
