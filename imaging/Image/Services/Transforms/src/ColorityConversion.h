#pragma once
// Conversions between the three colour types: to gray (darkness, or luminance when inverted), to colour
// and to bitonal (black where the darkness reaches the threshold). Converting to the image's own colour
// type returns the image itself.

#include "TransformTools.h"

#include <Image/TransformParams.h>

namespace Image {

class CColorityConversionParams : public IColorityConversionParams {
public:
	CColorityConversionParams() : threshold(127), inverted(false) {}
	bool IsInverted() const override { return inverted; }
	void SetInverted(bool value) override { inverted = value; }
	unsigned char GetThreshold() const override { return threshold; }
	void SetThreshold(unsigned char value) override { threshold = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	unsigned char threshold;
	bool inverted;
};

// What the three converters share: the identity converter and the unchanged size.
class CColorityConverter : public IImageTransformer {
public:
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

class CColorityConverterToGray : public CColorityConverter {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
};

class CColorityConverterToRGB : public CColorityConverter {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
};

class CColorityConverterToRLE : public CColorityConverter {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
};

// The whole image inverted ("Image.InversionTransformer" without a region).
ZObj::CPtr<IImage> InvertImage(const IImage* image);

} // namespace Image
