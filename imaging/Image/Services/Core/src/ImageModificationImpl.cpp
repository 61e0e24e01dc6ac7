#include "ImageRegionsImpl.h"

#include <Image/ImageModification.h>

#include <ZObj/Archive.h>

namespace Image {

using ZObj::CPtr;

namespace {

const int ModificationVersion = 2;
// The stretch option came with version 2.
const int FirstVersionWithOption = 2;

} // namespace

class CImageModification : public IImageModification {
public:
	CImageModification()
		: cropRegion(new CRegionImpl()), backgroundColor(CColor::White()), inversionRegion(new CRegionImpl()),
		  paintRegions(new CPaintRegions()), firstReplaceRegions(new CReplacePaintRegions()),
		  secondReplaceRegions(new CReplacePaintRegions()), garbageRegions(new CRegionsWithGarbage()),
		  stretchRatio(1, 1), stretchOption(0)
	{}
	~CImageModification() override
	{
		garbageRegions.Release();
		secondReplaceRegions.Release();
		firstReplaceRegions.Release();
		paintRegions.Release();
		inversionRegion.Release();
		cropRegion.Release();
	}

	IRegion* GetCropRegion() const override { return cropRegion; }
	CColor GetBackgroundColor() const override { return backgroundColor; }
	void SetBackgroundColor(const CColor& color) override { backgroundColor = color; }
	IRegion* GetInversionRegion() const override { return inversionRegion; }
	IPaintRegions* GetPaintRegions() const override { return paintRegions; }
	IReplacePaintRegions* GetFirstReplacePaintRegions() const override { return firstReplaceRegions; }
	IReplacePaintRegions* GetSecondReplacePaintRegions() const override { return secondReplaceRegions; }
	IRegionsWithGarbage* GetRegionsWithGarbage() const override { return garbageRegions; }
	ZObj::rational GetStretchRatio() const override { return stretchRatio; }
	void SetStretchRatio(const ZObj::rational& ratio) override
	{
		ZOBJ_ASSERT(ratio.Numerator() > 0);
		stretchRatio = ratio;
	}
	int GetStretchOption() const override { return stretchOption; }
	void SetStretchOption(int option) override { stretchOption = option; }

	void Serialize(ZObj::CArchive& archive) override
	{
		const int version = archive.SerializeVersion(ModificationVersion);
		cropRegion->Serialize(archive);
		SerializeColor(archive, backgroundColor);
		inversionRegion->Serialize(archive);
		paintRegions->Serialize(archive);
		firstReplaceRegions->Serialize(archive);
		secondReplaceRegions->Serialize(archive);
		garbageRegions->Serialize(archive);
		archive.Serialize(stretchRatio);
		if (archive.IsStoring()) {
			archive.WriteSmallValue(stretchOption);
		} else if (version >= FirstVersionWithOption) {
			stretchOption = archive.ReadSmallValue();
		}
	}

private:
	CPtr<CRegionImpl> cropRegion;
	CColor backgroundColor;
	CPtr<CRegionImpl> inversionRegion;
	CPtr<CPaintRegions> paintRegions;
	CPtr<CReplacePaintRegions> firstReplaceRegions;
	CPtr<CReplacePaintRegions> secondReplaceRegions;
	CPtr<CRegionsWithGarbage> garbageRegions;
	ZObj::rational stretchRatio;
	int stretchOption;
};

namespace {
ZObj::CSerializableClassRegistration<CImageModification> registration("Image.ImageModification");
}

} // namespace Image
