#include "../ColorSpaceStreams.h"

namespace Image {

namespace {

const int PixelBytes = 3;
const int FixedOne = 32768;
const int FixedShift = 15;
// The conversion rounds with 7, not half a unit: results may lie one unit below the nearest value.
const int YccRounding = 7;
// 128 * 32768 + 16383: the chroma offset and a rounding term one below one half.
const int ChromaOffset = 4210687;

int toFixed(const ZObj::rational& value)
{
	const ZObj::int64 n = value.Numerator();
	const ZObj::int64 d = value.Denominator();
	ZOBJ_ASSERT(d > 0);
	const ZObj::int64 scaled = n * FixedOne + d / 2;
	ZObj::int64 quotient = scaled / d;
	if (scaled % d != 0 && scaled < 0) {
		quotient--;
	}
	return static_cast<int>(quotient);
}

uint8 clampByte(ZObj::int64 value)
{
	return static_cast<uint8>(value < 0 ? 0 : value > 254 ? 255 : value);
}

// Reads `count` 3-byte pixels through the work buffer and delivers `grayOf(pixel)`, one byte per pixel.
template <class TGrayOf>
int readPixelsAsGray(CReadImageStream& source, std::vector<uint8>& work, void* buffer, int count, TGrayOf grayOf)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count <= 0x7FFFFFFF / PixelBytes);
	if (static_cast<int>(work.size()) < PixelBytes * count) {
		work.resize(static_cast<size_t>(PixelBytes) * count);
	}
	ReadExact(source, work.data(), PixelBytes * count);
	uint8* out = static_cast<uint8*>(buffer);
	for (int i = 0; i < count; i++) {
		out[i] = grayOf(work.data() + PixelBytes * i);
	}
	return count;
}

// Passes over `count` 3-byte pixels of the source.
int skipPixelsAsGray(CReadImageStream& source, int count)
{
	ZOBJ_ASSERT(count >= 0 && count <= 0x7FFFFFFF / PixelBytes);
	SkipExact(source, PixelBytes * count);
	return count;
}

} // namespace

CYCCToRGBConverter::CYCCToRGBConverter(const std::vector<ZObj::rational>& luma,
									   const std::vector<ZObj::rational>& reference)
{
	using ZObj::rational;
	ZOBJ_ASSERT(luma.size() == 3);
	ZOBJ_ASSERT(luma[1].Numerator() != 0);
	ZOBJ_ASSERT(reference.size() == 6);
	const rational& kr = luma[0];
	const rational& kg = luma[1];
	const rational& kb = luma[2];
	const rational yRange = reference[1] - reference[0];
	const rational cbRange = reference[3] - reference[2];
	const rational crRange = reference[5] - reference[4];
	ZOBJ_ASSERT(yRange.Numerator() != 0 && cbRange.Numerator() != 0 && crRange.Numerator() != 0);
	const rational full(255);
	const rational redCr = rational(127) * (rational(2) - rational(2) * kr) / crRange;
	const rational yWeight = full / yRange;
	const rational yOffset = -(full * reference[0] / yRange);
	const rational blueCb = rational(127) * (rational(2) - rational(2) * kb) / cbRange;
	const rational values[CoefficientCount] = {redCr,
											   yWeight,
											   yOffset - redCr * reference[4],
											   blueCb,
											   yWeight,
											   yOffset - blueCb * reference[2],
											   -(kr / kg),
											   -(kb / kg),
											   full / (kg * yRange),
											   -(full * reference[0] / (kg * yRange))};
	for (int i = 0; i < CoefficientCount; i++) {
		coefficients[i] = toFixed(values[i]);
	}
}

void CYCCToRGBConverter::Convert(int y, int cb, int cr, uint8* color) const
{
	const int* c = coefficients;
	const ZObj::int64 red =
		(static_cast<ZObj::int64>(c[1]) * y + static_cast<ZObj::int64>(c[0]) * cr + c[2] + YccRounding) >> FixedShift;
	const ZObj::int64 blue =
		(static_cast<ZObj::int64>(c[4]) * y + static_cast<ZObj::int64>(c[3]) * cb + c[5] + YccRounding) >> FixedShift;
	const ZObj::int64 green =
		(static_cast<ZObj::int64>(c[8]) * y + c[6] * red + c[7] * blue + c[9] + YccRounding) >> FixedShift;
	color[0] = clampByte(blue);
	color[1] = clampByte(green);
	color[2] = clampByte(red);
}

CYCCToRGBExtStream::CYCCToRGBExtStream(CReadImageStream* _source, const std::vector<ZObj::rational>& luma,
									   const std::vector<ZObj::rational>& reference)
	: CReadImageFilter(_source), CYCCToRGBConverter(luma, reference)
{}

int CYCCToRGBExtStream::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % PixelBytes == 0);
	ReadExact(*source, buffer, count);
	uint8* pixel = static_cast<uint8*>(buffer);
	for (int i = 0; i < count; i += PixelBytes) {
		Convert(pixel[i], pixel[i + 1], pixel[i + 2], pixel + i);
	}
	return count;
}

int CYCCToRGBExtStream::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0 && count % PixelBytes == 0);
	SkipExact(*source, count);
	return count;
}

CMergeYCCStreamsToRGBExt::CMergeYCCStreamsToRGBExt(CReadImageStream* _y, CReadImageStream* _cb, CReadImageStream* _cr,
												   const std::vector<ZObj::rational>& luma,
												   const std::vector<ZObj::rational>& reference)
	: CYCCToRGBConverter(luma, reference), y(_y), cb(_cb), cr(_cr)
{
	ZOBJ_ASSERT(y != nullptr && cb != nullptr && cr != nullptr);
}

void CMergeYCCStreamsToRGBExt::Reset()
{
	y->Reset();
	cb->Reset();
	cr->Reset();
}

int CMergeYCCStreamsToRGBExt::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % PixelBytes == 0);
	const int pixels = count / PixelBytes;
	if (static_cast<int>(yPlane.size()) < pixels) {
		yPlane.resize(pixels);
		cbPlane.resize(pixels);
		crPlane.resize(pixels);
	}
	ReadExact(*y, yPlane.data(), pixels);
	ReadExact(*cb, cbPlane.data(), pixels);
	ReadExact(*cr, crPlane.data(), pixels);
	uint8* out = static_cast<uint8*>(buffer);
	for (int i = 0; i < pixels; i++) {
		Convert(yPlane[i], cbPlane[i], crPlane[i], out + PixelBytes * i);
	}
	return count;
}

int CMergeYCCStreamsToRGBExt::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0 && count % PixelBytes == 0);
	SkipExact(*y, count / PixelBytes);
	SkipExact(*cb, count / PixelBytes);
	SkipExact(*cr, count / PixelBytes);
	return count;
}

CYCCToGrayStream::CYCCToGrayStream(CReadImageStream* _source) : CReadImageFilter(_source) {}

int CYCCToGrayStream::Read(void* buffer, int count)
{
	return readPixelsAsGray(*source, work, buffer, count,
							[](const uint8* pixel) { return static_cast<uint8>(~pixel[0]); });
}

int CYCCToGrayStream::Skip(int count)
{
	return skipPixelsAsGray(*source, count);
}

CRGBToGrayStream::CRGBToGrayStream(CReadImageStream* _source) : source(_source) {}

void CRGBToGrayStream::Reset()
{
	source->Reset();
}

ZObj::CUnicodeString CRGBToGrayStream::GetFileName() const
{
	return source->GetFileName();
}

int CRGBToGrayStream::Read(void* buffer, int count)
{
	return readPixelsAsGray(*source, work, buffer, count, [](const uint8* pixel) {
		return static_cast<uint8>(~Luminance(pixel[0], pixel[1], pixel[2]));
	});
}

int CRGBToGrayStream::Skip(int count)
{
	return skipPixelsAsGray(*source, count);
}

CRGBToYCCWriteStream::CRGBToYCCWriteStream(CWriteImageStream* _target) : CWriteImageFilter(_target) {}

void CRGBToYCCWriteStream::Write(const void* data, int count)
{
	ZOBJ_ASSERT(data != nullptr && count >= 1);
	ZOBJ_ASSERT(count % PixelBytes == 0);
	work.SetSize(count);
	const uint8* from = static_cast<const uint8*>(data);
	uint8* to = work.GetPtr();
	for (int i = 0; i < count; i += PixelBytes) {
		const int blue = from[i];
		const int green = from[i + 1];
		const int red = from[i + 2];
		to[i] = static_cast<uint8>(Luminance(red, green, blue));
		to[i + 1] = static_cast<uint8>((16384 * blue - 10855 * green - 5529 * red + ChromaOffset) >> FixedShift);
		to[i + 2] = static_cast<uint8>((16384 * red - 13720 * green - 2664 * blue + ChromaOffset) >> FixedShift);
	}
	target->Write(to, count);
}

} // namespace Image
