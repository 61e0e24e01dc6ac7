#include "BinarizerOutput.h"

#include <ZObj/Exceptions.h>

#include <cstring>

namespace PAVO4 {

namespace {

// Rows of 2047 pixels or more need more runs than the inline room holds.
const int InlineRowWidthLimit = 2047;

} // namespace

CRleBinarizerOutput::CRleBinarizerOutput(CBinarizerRunArray& runs_, int rowWidth)
	: runs(runs_), reserve((rowWidth + 1) / 2 + 1), lineStart(-1)
{}

TRleRun* CRleBinarizerOutput::BeginLine()
{
	ZOBJ_ASSERT(lineStart < 0);
	const int start = runs.Size();
	runs.SetSize(start + reserve);
	lineStart = start;
	return runs.Runs() + start;
}

void CRleBinarizerOutput::EndLine(int count)
{
	ZOBJ_ASSERT(lineStart >= 0 && count >= 0 && count < reserve);
	runs.RunAt(lineStart + count) = RleTerminator();
	runs.SetSize(lineStart + count + 1);
	lineStart = -1;
}

CZeltImageBinarizerOutput::CZeltImageBinarizerOutput(CZeltImage& image_) : image(image_), rowIndex(0)
{
	ZOBJ_ASSERT(image.BitsPerPixel == 1 && image.ImageWidth >= 0);
	if (image.ImageWidth >= InlineRowWidthLimit) {
		buffer.SetSize((image.ImageWidth + 1) / 2 + 1);
	} else {
		buffer.SetSize(1024);
	}
}

TRleRun* CZeltImageBinarizerOutput::BeginLine()
{
	return buffer.Runs();
}

void CZeltImageBinarizerOutput::EndLine(int count)
{
	// More rows than the image has would write behind its pixels.
	ZOBJ_ASSERT(rowIndex < image.ImageHeight && count >= 0 && count < buffer.Size());
	buffer.RunAt(count) = RleTerminator();
	const int paddedBits = (image.ImageWidth + 31) / 32 * 32;
	unsigned char* row =
		static_cast<unsigned char*>(image.Image) + static_cast<long long>(image.ImageByteWidth) * rowIndex;
	RenderRunsToBits(buffer.Runs(), count, row, paddedBits);
	rowIndex++;
}

void RenderRunsToBits(const TRleRun* runs, int count, unsigned char* row, int paddedBits)
{
	const int bytes = paddedBits / 8;
	std::memset(row, 0xFF, static_cast<size_t>(bytes));
	for (int i = 0; i < count; i++) {
		const int start = runs[i].Start;
		const int end = runs[i].End;
		for (int x = start; x < end;) {
			if ((x & 7) == 0 && x + 8 <= end) {
				row[x >> 3] = 0;
				x += 8;
			} else {
				row[x >> 3] &= static_cast<unsigned char>(~(0x80 >> (x & 7)));
				x++;
			}
		}
	}
}

void AssembleBinarizedImage(CRleImage& output, const CBinarizerRunArray& runs, int imageWidth, int imageHeight,
							int left, int top, int rowCount)
{
	ZOBJ_ASSERT(top >= 0 && rowCount >= 0 && static_cast<long long>(top) + rowCount <= imageHeight);
	const long long words = static_cast<long long>(imageHeight) + runs.Size() - rowCount;
	if (words > 0x1FFFFFFF) {
		ZObj::ThrowMemoryException();
	}
	CRleImageBody* body = CRleImageBody::Create(static_cast<int>(words));
	body->Height = imageHeight;
	body->Width = imageWidth;
	TRleRun* out = body->Rows();
	for (int y = 0; y < top; y++) {
		*out++ = RleTerminator();
	}
	const TRleRun* in = runs.Runs();
	const TRleRun* end = in + runs.Size();
	int rows = 0;
	if (left == 0) {
		// Columns stay as they are: one block copy, the rows counted by their terminators.
		std::memcpy(out, in, static_cast<size_t>(runs.Size()) * sizeof(TRleRun));
		for (; in < end; in++) {
			rows += IsRleTerminator(*in);
		}
		out += runs.Size();
	} else {
		for (; in < end; in++) {
			if (IsRleTerminator(*in)) {
				*out++ = *in;
				rows++;
			} else {
				*out++ = TRleRun{static_cast<int16_t>(in->Start + left), static_cast<int16_t>(in->End + left)};
			}
		}
	}
	ZOBJ_ASSERT(rows == rowCount);
	for (int y = top + rowCount; y < imageHeight; y++) {
		*out++ = RleTerminator();
	}
	output = CRleImage(body);
}

} // namespace PAVO4
