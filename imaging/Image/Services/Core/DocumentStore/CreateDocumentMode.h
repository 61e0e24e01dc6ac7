#pragma once
// CCreateDocumentMode: the library's document creation options. Archive version 11 is written; versions
// 0 to 5 and 8 to 11 are read (6 and 7 are refused).

#include <Image/CreateDocumentMode.h>

#include <ZObj/Archive.h>

namespace Image {

class CCreateDocumentMode : public ICreateDocumentMode {
public:
	static const int CurrentVersion = 11;
	static const ZObj::uint32 DefaultAttributes = 0x34200800;

	CCreateDocumentMode();

	ZObj::uint32 GetAllAttributes() const override { return attributes; }
	void ChangeAttributes(ZObj::uint32 clearMask, ZObj::uint32 setBits) override
	{
		attributes = setBits | (attributes & ~clearMask);
	}
	ZObj::rational GetRotation() const override { return rotation; }
	void SetRotation(const ZObj::rational& value) override { rotation = value; }
	int GetSkewDetectionMethods() const override { return skewDetectionMethods; }
	void SetSkewDetectionMethods(int methods) override;
	int GetHorizontalResolution() const override { return horizontalResolution; }
	int GetVerticalResolution() const override { return verticalResolution; }
	void SetResolution(int horizontal, int vertical) override;
	void SetPaperFormat(int format) override;
	void SetPaperSize(int width, int height) override;
	ZObj::CSize GetPaperSize() const override { return paperSize; }
	ZObj::CSize GetPreviewSize() const override { return previewSize; }
	void SetPreviewSize(const ZObj::CSize& size) override;
	CColor GetBackgroundColor() const override { return backgroundColor; }
	void SetBackgroundColor(const CColor& color) override { backgroundColor = color; }
	int GetModeValue() const override { return modeValue; }
	void SetModeValue(int value) override { modeValue = value; }
	IRegionsWithGarbage* GetGarbageRegions() const override { return garbageRegions; }
	ZObj::CPtr<ZObj::IObject> GetAlgorithm() const override { return algorithm; }
	void SetAlgorithm(ZObj::IObject* value) override { algorithm = value; }
	ZObj::CPtr<ISkewAngles> GetSkewAngles() const override;
	void SetSkewAngles(ISkewAngles* angles) override;
	void Reset() override;
	ZObj::CPtr<ICreateDocumentMode> Clone() const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::uint32 attributes;
	ZObj::rational rotation;
	int skewDetectionMethods;
	int horizontalResolution;
	int verticalResolution;
	ZObj::CSize paperSize;
	ZObj::CSize previewSize;
	CColor backgroundColor;
	int modeValue;
	ZObj::CPtr<ZObj::IObject> algorithm;
	ZObj::CPtr<IObject> skewAngles;
	ZObj::CPtr<IRegionsWithGarbage> garbageRegions;
};

} // namespace Image
