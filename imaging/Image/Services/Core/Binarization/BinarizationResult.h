#pragma once
// The result of rebinarizing one text line: three bitonal images made with three threshold levels, and for
// each the threshold of every column (a pixel of gray level at least the column's threshold is ink).

#include "AdaBoostClassifier.h"

#include <Image/Image.h>

#include <ZObj/Array.h>

namespace Image {

class IMAGEBINARIZATION_API IBinarizationResult : public virtual ZObj::IObject {
public:
	// Empty pointers when unset.
	virtual ZObj::CPtr<IImage> GetFirstImage() const = 0;
	virtual ZObj::CPtr<IImage> GetSecondImage() const = 0;
	virtual ZObj::CPtr<IImage> GetThirdImage() const = 0;
	virtual const ZObj::CArray<ZObj::uint8>& GetFirstThresholds() const = 0;
	virtual const ZObj::CArray<ZObj::uint8>& GetSecondThresholds() const = 0;
	virtual const ZObj::CArray<ZObj::uint8>& GetThirdThresholds() const = 0;
};

class IMAGEBINARIZATION_API CBinarizationResult : public IBinarizationResult {
public:
	ZObj::CPtr<IImage> GetFirstImage() const override { return images[0]; }
	ZObj::CPtr<IImage> GetSecondImage() const override { return images[1]; }
	ZObj::CPtr<IImage> GetThirdImage() const override { return images[2]; }
	const ZObj::CArray<ZObj::uint8>& GetFirstThresholds() const override { return thresholds[0]; }
	const ZObj::CArray<ZObj::uint8>& GetSecondThresholds() const override { return thresholds[1]; }
	const ZObj::CArray<ZObj::uint8>& GetThirdThresholds() const override { return thresholds[2]; }

	// The new image is referenced before the old one is released, so setting the stored image keeps it.
	void SetFirstImage(IImage* image) { images[0] = image; }
	void SetSecondImage(IImage* image) { images[1] = image; }
	void SetThirdImage(IImage* image) { images[2] = image; }
	// Copies; assigning an array its own content changes nothing.
	void SetFirstThresholds(const ZObj::CArray<ZObj::uint8>& values) { assign(thresholds[0], values); }
	void SetSecondThresholds(const ZObj::CArray<ZObj::uint8>& values) { assign(thresholds[1], values); }
	void SetThirdThresholds(const ZObj::CArray<ZObj::uint8>& values) { assign(thresholds[2], values); }

private:
	ZObj::CPtr<IImage> images[3];
	ZObj::CArray<ZObj::uint8> thresholds[3];

	static void assign(ZObj::CArray<ZObj::uint8>& target, const ZObj::CArray<ZObj::uint8>& source)
	{
		if (&target == &source) {
			return;
		}
		target.DeleteAll();
		for (int i = 0; i < source.Size(); i++) {
			target.Add(source[i]);
		}
	}
};

} // namespace Image
