#include "LineTransforms.h"

#include <Image/Services/Core/src/ImageInfoImpl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// Row y of the gray image copied out (each line is held once), rows outside repeating the nearest edge row.
void readRow(IGrayImageReader* reader, int y, int width, int height, std::vector<CGrayColor>& out)
{
	const int row = std::min(std::max(y, 0), height - 1);
	const CGrayColor* line = reader->GetLine(row);
	out.assign(line, line + width);
	reader->ReleaseLine(row);
}

void sobelRow(const CGrayColor* p, const CGrayColor* c, const CGrayColor* n, int width, CGrayColor* out)
{
	for (int x = 0; x < width; x++) {
		const int l = x > 0 ? x - 1 : 0;
		const int r = x + 1 < width ? x + 1 : width - 1;
		const int gx = (p[r] + 2 * c[r] + n[r]) - (p[l] + 2 * c[l] + n[l]);
		const int gy = (n[l] + 2 * n[x] + n[r]) - (p[l] + 2 * p[x] + p[r]);
		out[x] = static_cast<CGrayColor>((std::abs(gx) + std::abs(gy)) / 8);
	}
}

} // namespace

CPtr<IImage> CGradientMagnitudeCalculator::Transform(const IImage* image, const ZObj::IObject* params,
													 ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	CPtr<IImage> gray(const_cast<IImage*>(image));
	if (image->GetColorType() != CT_Gray) {
		const CPtr<IColorityConversionParams> conversion =
			ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams");
		gray = TransformImageByName("Image.ColorityConversionToGrayTransformer", image, conversion, converters);
	}
	const CSize size = ImageSize(gray);
	CPtr<IImage> result = MemoryGrayImage(gray->GetImageInfo());
	const CPtr<IGrayImageReader> reader = gray->GetImageReader<IGrayImageReader>();
	const CPtr<IGrayImageWriter> writer = result->GetImageWriter<IGrayImageWriter>();
	std::vector<CGrayColor> previous;
	std::vector<CGrayColor> current;
	std::vector<CGrayColor> next;
	readRow(reader, 0, size.cx, size.cy, current);
	previous = current;
	for (int y = 0; y < size.cy; y++) {
		readRow(reader, y + 1, size.cx, size.cy, next);
		sobelRow(previous.data(), current.data(), next.data(), size.cx, writer->GetLine(y));
		writer->ReleaseLine(y);
		std::swap(previous, current);
		std::swap(current, next);
	}
	AppendOwnConverter(*this, gray, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CGradientMagnitudeCalculator::CreateCoordinatesConverter(const CSize& sourceSize,
																					 const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CGradientMagnitudeCalculator::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

namespace {

int bitReversal(int value, int bits)
{
	int result = 0;
	for (int b = 0; b < bits; b++) {
		result = (result << 1) | ((value >> b) & 1);
	}
	return result;
}

inline unsigned char average(unsigned char a, unsigned char b)
{
	return static_cast<unsigned char>((a + b) >> 1);
}

// One half of the work (positions = source rows from the top), transformed level by level in place.
class CHoughHalf {
public:
	CHoughHalf(std::vector<unsigned char>& rows, int width, int height, int levels, bool leftLeaning, int border)
		: rows(rows), width(width), height(height), levels(levels), left(leftLeaning), border(border),
		  upper(static_cast<std::size_t>(width)), lower(static_cast<std::size_t>(width))
	{}

	void Transform()
	{
		for (int level = 1; level <= levels; level++) {
			const int half = 1 << (level - 1);
			for (int base = 0; base < height; base += 2 * half) {
				for (int o = 0; o < half; o++) {
					const int shift = bitReversal(o, level - 1);
					if (shift >= width) {
						ZOBJ_INTERNAL_ERROR_TEXT(L"image narrower than half its height", 0);
					}
					merge(row(base + o), row(base + half + o), shift, level == levels);
				}
			}
		}
	}

	const unsigned char* Row(int position) const { return &rows[static_cast<std::size_t>(position) * width]; }

private:
	std::vector<unsigned char>& rows;
	int width;
	int height;
	int levels;
	bool left;
	int border;
	std::vector<unsigned char> upper;
	std::vector<unsigned char> lower;

	unsigned char* row(int position) { return &rows[static_cast<std::size_t>(position) * width]; }

	// F becomes the line of shift 2s, S the line of shift 2s + 1, both from F and S as they were.
	void merge(unsigned char* f, unsigned char* s, int shift, bool lastLevel)
	{
		if (border == 0) {
			for (int x = 0; x < width; x++) {
				const int step = left ? -shift : shift;
				const int next = left ? -shift - 1 : shift + 1;
				upper[static_cast<std::size_t>(x)] = average(f[x], s[((x + step) % width + width) % width]);
				lower[static_cast<std::size_t>(x)] = average(f[x], s[((x + next) % width + width) % width]);
			}
			std::copy(upper.begin(), upper.end(), f);
			std::copy(lower.begin(), lower.end(), s);
			return;
		}
		// Columns that can hold a line ending inside; the window is kept inside the row even where the border
		// is too narrow for the lines (2P >= W or shifts wider than the border).
		const int inner = width - border;
		int first = 0;
		int last = 0;
		if (left) {
			first = border;
			last = inner + (lastLevel ? shift : 2 * shift);
		} else {
			first = border - (lastLevel ? shift + 1 : 2 * shift + 1);
			last = inner - 1;
		}
		first = std::max(first, 0);
		last = std::min(last, width - 1);
		for (int x = first; x <= last; x++) {
			int a = 0;
			int b = 0;
			bool hasA = false;
			bool hasB = false;
			if (left) {
				a = x - shift;
				b = x - shift - 1;
				hasA = a >= border && a < width;
				hasB = b >= border && b < width;
			} else {
				a = x + shift;
				b = x + shift + 1;
				hasA = a < inner && a >= 0;
				hasB = b < inner && b >= 0;
			}
			upper[static_cast<std::size_t>(x)] = hasA ? average(f[x], s[a]) : static_cast<unsigned char>(f[x] >> 1);
			lower[static_cast<std::size_t>(x)] = hasB ? average(f[x], s[b]) : static_cast<unsigned char>(f[x] >> 1);
		}
		for (int x = first; x <= last; x++) {
			f[x] = upper[static_cast<std::size_t>(x)];
			s[x] = lower[static_cast<std::size_t>(x)];
		}
	}
};

} // namespace

CPtr<IImage> CFastHoughTransformer::Transform(const IImage* image, const ZObj::IObject* params,
											  ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	if (image->GetColorType() != CT_Gray) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"source not gray", 0);
	}
	if (converters != nullptr) {
		converters->AppendConverter(CreateCoordinatesConverter(ImageSize(image), nullptr));
	}
	int border = 0;
	if (params != nullptr) {
		border = CastParams<IFastHoughTransformerParams>(params, __FILE__, __LINE__)->GetBorderWidth();
	}
	const CSize size = ImageSize(image);
	const int width = size.cx;
	const int height = size.cy;
	// The dyadic lines cover exactly 2^k rows: other heights would read rows that do not exist or repeat
	// rows, so they are refused.
	int levels = 0;
	while ((1 << levels) < height) {
		levels++;
	}
	if ((1 << levels) != height) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"height not a power of two", 0);
	}
	if (border != 0 && border < height / 2) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"border narrower than half the height", 0);
	}
	const std::size_t bytes = static_cast<std::size_t>(width) * height;
	std::vector<unsigned char> leftRows(bytes);
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < height; y++) {
		const CGrayColor* line = reader->GetLine(y);
		std::copy(line, line + width, &leftRows[static_cast<std::size_t>(y) * width]);
		reader->ReleaseLine(y);
	}
	std::vector<unsigned char> rightRows(leftRows);
	CHoughHalf leftHalf(leftRows, width, height, levels, true, border);
	CHoughHalf rightHalf(rightRows, width, height, levels, false, border);
	leftHalf.Transform();
	rightHalf.Transform();

	CSize resultSize;
	GetResultSize(size, nullptr, resultSize);
	CPtr<CImageInfo> info(
		new CImageInfo(ResizedImageInfo(image->GetImageInfo(), resultSize.cx, resultSize.cy, false), true));
	info->SetHorizontalResolution(0);
	info->SetVerticalResolution(0);
	CPtr<IImage> result = MemoryGrayImage(info);
	const CPtr<IGrayImageWriter> writer = result->GetImageWriter<IGrayImageWriter>();
	for (int i = 0; i < height; i++) {
		const int position = bitReversal(i, levels);
		const unsigned char* right = rightHalf.Row(position);
		std::copy(right, right + width, writer->GetLine(height - 1 + i));
		writer->ReleaseLine(height - 1 + i);
		// Shift 0 comes from the left half.
		const unsigned char* leftRow = leftHalf.Row(position);
		std::copy(leftRow, leftRow + width, writer->GetLine(height - 1 - i));
		writer->ReleaseLine(height - 1 - i);
	}
	return result;
}

CPtr<ICoordinatesConverter> CFastHoughTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																			  const ZObj::IObject* params) const
{
	CSize resultSize;
	GetResultSize(sourceSize, params, resultSize);
	return CreateConvertersCreator()->CreateStretchConverter(sourceSize, resultSize);
}

bool CFastHoughTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	resultSize = CSize(sourceSize.cx, 2 * sourceSize.cy - 1);
	return true;
}

namespace {

const ZObj::CClassRegistration<CGradientMagnitudeCalculator> gradientRegistration("Image.GradientMagnitudeCalculator");
const ZObj::CClassRegistration<CFastHoughTransformerParams> houghParamsRegistration("Image.FastHoughTransformerParams");
const ZObj::CClassRegistration<CFastHoughTransformer> houghRegistration("Image.FastHoughTransformerTransformer");

} // namespace

} // namespace Image
