#pragma once
// "Image.LzwServices": LZW of TIFF files (codes of 9 to 12 bits, most significant bit first, clear code
// 256, end code 257). CreateEncoder takes a processing callback or null; CreateDecoder a processing callback
// or null and a CLzwParameters object. The encoder writes TIFF's form; the decoder reads TIFF's form by
// default and, when asked, the old form whose code widths grow one code later.
// "Image.PackbitsServices": TIFF's PackBits run-length coding; its coders take no arguments and report
// damaged data directly. TIFF packs each row apart: a writer of TIFF rows casts the encoder to
// IPackbitsEncoder and gives it the row length, so that no run or literal crosses a row's end.

#include <Image/Libraries/ImageIO/CodecServices.h>

namespace Image {

class ILzwParameters : public virtual ZObj::IObject {
public:
	// True (the default) for TIFF's early change of code width.
	virtual bool IsEarlyChange() const = 0;
};

class CLzwParameters : public ILzwParameters {
public:
	explicit CLzwParameters(bool _earlyChange = true) : earlyChange(_earlyChange) {}
	bool IsEarlyChange() const override { return earlyChange; }

private:
	bool earlyChange;
};

class IPackbitsEncoder : public ISimpleCodec {
public:
	// Bytes per row, at least 1; 0 (the default) lets runs cross rows.
	virtual void SetRowBytes(int rowBytes) = 0;
};

} // namespace Image
