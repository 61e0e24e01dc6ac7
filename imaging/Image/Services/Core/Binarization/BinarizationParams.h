#pragma once
// The settings of the main binarizer and the text-line rebinarizer ("Image.BinarizationParams").

#include "AdaBoostClassifier.h"

#include <ZObj/Rect.h>

namespace Image {

class IMAGEBINARIZATION_API IBinarizationParams : public virtual ZObj::IObject {
public:
	// Dots per inch; -1 takes the image's own.
	virtual int GetResolution() const = 0;
	virtual void SetResolution(int resolution) = 0;
	virtual bool IsTextureSmoothingAllowed() const = 0;
	virtual void SetTextureSmoothingAllowed(bool allowed) = 0;
	virtual bool IsBrightnessAdjustmentMode() const = 0;
	virtual void SetBrightnessAdjustmentMode(bool mode) = 0;
	virtual bool GetEdgeClassifierFlag() const = 0;
	virtual void SetEdgeClassifierFlag(bool flag) = 0;
	// The rebinarizer's area of interest; all zero for the whole image.
	virtual const ZObj::CRect& GetRect() const = 0;
	virtual void SetRect(const ZObj::CRect& rect) = 0;
	virtual bool GetAuxFlag1() const = 0;
	virtual void SetAuxFlag1(bool flag) = 0;
	virtual bool GetAuxFlag2() const = 0;
	virtual void SetAuxFlag2(bool flag) = 0;
	virtual void GetRects(ZObj::CArray<ZObj::CRect>& rects) const = 0;
	virtual void SetRects(const ZObj::CArray<ZObj::CRect>& rects) = 0;
};

class IMAGEBINARIZATION_API CBinarizationParams : public IBinarizationParams {
public:
	int GetResolution() const override { return resolution; }
	void SetResolution(int value) override { resolution = value; }
	bool IsTextureSmoothingAllowed() const override { return textureSmoothingAllowed; }
	void SetTextureSmoothingAllowed(bool value) override { textureSmoothingAllowed = value; }
	bool IsBrightnessAdjustmentMode() const override { return brightnessAdjustmentMode; }
	void SetBrightnessAdjustmentMode(bool value) override { brightnessAdjustmentMode = value; }
	bool GetEdgeClassifierFlag() const override { return edgeClassifierFlag; }
	void SetEdgeClassifierFlag(bool value) override { edgeClassifierFlag = value; }
	const ZObj::CRect& GetRect() const override { return rect; }
	void SetRect(const ZObj::CRect& value) override { rect = value; }
	bool GetAuxFlag1() const override { return auxFlag1; }
	void SetAuxFlag1(bool value) override { auxFlag1 = value; }
	bool GetAuxFlag2() const override { return auxFlag2; }
	void SetAuxFlag2(bool value) override { auxFlag2 = value; }
	void GetRects(ZObj::CArray<ZObj::CRect>& target) const override;
	void SetRects(const ZObj::CArray<ZObj::CRect>& source) override;
	// Version 0, then the fields in declaration order.
	void Serialize(ZObj::CArchive& archive) override;

private:
	int resolution = -1;
	bool textureSmoothingAllowed = true;
	bool brightnessAdjustmentMode = false;
	ZObj::CRect rect;
	bool auxFlag1 = false;
	bool edgeClassifierFlag = false;
	bool auxFlag2 = false;
	ZObj::CArray<ZObj::CRect> rects;
};

} // namespace Image
