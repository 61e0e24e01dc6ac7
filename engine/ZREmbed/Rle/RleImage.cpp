#include "RleImage.h"

#include <ZObj/Memory.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace PAVO4 {

namespace {

// Halving keeps ceil(width / 2) columns and still needs the terminator above every coordinate.
const int MaxHalvableWidth = 32765;

// Words (runs and terminators) of `height` rows.
int countWords(const TRleRun* rows, int height)
{
	const TRleRun* p = rows;
	for (int row = 0; row < height; row++) {
		p = RleNextRow(p);
	}
	return static_cast<int>(p - rows);
}

CRleImageBody* newBody(int words, int height, int width)
{
	CRleImageBody* body = CRleImageBody::Create(words);
	body->Height = height;
	body->Width = width;
	return body;
}

// Appends a run to a row being built, joining it to the row's last run when they touch.
inline TRleRun* appendJoined(TRleRun* rowStart, TRleRun* out, int start, int end)
{
	if (start >= end) {
		return out;
	}
	if (out > rowStart && (out - 1)->End >= start) {
		(out - 1)->End = static_cast<int16_t>(std::max<int>((out - 1)->End, end));
		return out;
	}
	out->Start = static_cast<int16_t>(start);
	out->End = static_cast<int16_t>(end);
	return out + 1;
}

void checkRectInside(const ZObj::CRect& rect, int width, int height)
{
	ZOBJ_ASSERT(rect.left >= 0 && rect.left <= rect.right && rect.right <= width && rect.top >= 0 &&
				rect.top <= rect.bottom && rect.bottom <= height);
}

int roundedShift(long long value, int denominator)
{
	const long long half = denominator / 2;
	return static_cast<int>((value + (value > 0 ? half : -half)) / denominator);
}

} // namespace

CRleImageBody* CRleImageBody::Create(int words)
{
	ZOBJ_ASSERT(words >= 0);
	void* block = ZObj::doAlloc(static_cast<std::size_t>(HeaderSize) + static_cast<std::size_t>(words) * 4);
	CRleImageBody* body = new (block) CRleImageBody();
	body->RefCount.store(0, std::memory_order_relaxed);
	body->ByteSize = words * 4;
	body->Height = 0;
	body->Width = 0;
	body->StoredTerminator = RleTerminator();
	return body;
}

void CRleImageBody::Destroy(CRleImageBody* body)
{
	body->~CRleImageBody();
	ZObj::doFree(body);
}

static_assert(sizeof(CRleImageBody) == CRleImageBody::HeaderSize, "the body header is five words");

CRleImageBody* CloneRleImage(const CRleImageBody* source)
{
	const int words = (source->ByteSize / 4);
	CRleImageBody* body = newBody(words, source->Height, source->Width);
	std::memcpy(body->Rows(), source->Rows(), static_cast<std::size_t>(words) * 4);
	return body;
}

void CRleImage::addRef() const
{
	if (body != nullptr && body->RefCount.load(std::memory_order_relaxed) != CRleImageBody::Permanent) {
		body->RefCount.fetch_add(1, std::memory_order_relaxed);
	}
}

void CRleImage::release()
{
	if (body != nullptr && body->RefCount.load(std::memory_order_relaxed) != CRleImageBody::Permanent &&
		body->RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		CRleImageBody::Destroy(body);
	}
	body = nullptr;
}

CRleImage& CRleImage::operator=(const CRleImage& other)
{
	CRleImage copy(other);
	std::swap(body, copy.body);
	return *this;
}

CRleImage& CRleImage::operator=(CRleImage&& other) noexcept
{
	std::swap(body, other.body);
	return *this;
}

void CRleImage::Release()
{
	release();
}

void CRleImage::replaceBody(CRleImageBody* newBody)
{
	CRleImage replacement(newBody);
	std::swap(body, replacement.body);
}

CRleImageBody* CRleImage::MakePrivate()
{
	ZOBJ_ASSERT(body != nullptr);
	if (body->RefCount.load(std::memory_order_acquire) != 1) {
		replaceBody(CloneRleImage(body));
	}
	return body;
}

CRleImage CRleImage::FromRows(const TRleRun* rows, int height, int width)
{
	const int words = countWords(rows, height);
	CRleImageBody* created = newBody(words, height, width);
	std::memcpy(created->Rows(), rows, static_cast<std::size_t>(words) * 4);
	return CRleImage(created);
}

int CRleImage::GetDataLength() const
{
	return body == nullptr ? 0 : countWords(body->Rows(), body->Height);
}

void CollectRleLineStarts(const CRleImage& image, ZObj::CArray<const TRleRun*>& starts)
{
	const int height = image.Height();
	starts.SetBufferSize(starts.Size() + height + 1);
	const TRleRun* p = image.Rows();
	for (int row = 0; row < height; row++) {
		starts.Add(p);
		p = RleNextRow(p);
	}
	starts.Add(p);
}

void CRleImage::CountNarrowRuns(int maxLength, int& count, int& length, int& dataLength) const
{
	count = 0;
	length = 0;
	const TRleRun* p = body->Rows();
	for (int row = 0; row < body->Height; row++) {
		for (; !IsRleTerminator(*p); p++) {
			const int runLength = p->End - p->Start;
			if (runLength <= maxLength) {
				count++;
				length += runLength;
			}
		}
		p++;
	}
	dataLength = static_cast<int>(p - body->Rows());
}

int CRleImage::CountBlackInRect(const ZObj::CRect& rect) const
{
	checkRectInside(rect, body->Width, body->Height);
	if (rect.IsEmpty()) {
		return 0;
	}
	const TRleRun* p = body->Rows();
	for (int row = 0; row < rect.top; row++) {
		p = RleNextRow(p);
	}
	return RleLinesCountBlackInColumns(p, rect.Height(), rect.left, rect.right);
}

int CRleImage::CountBlack() const
{
	int black = 0;
	const TRleRun* p = body->Rows();
	for (int row = 0; row < body->Height; row++) {
		for (; !IsRleTerminator(*p); p++) {
			black += p->End - p->Start;
		}
		p++;
	}
	return black;
}

uint32_t CRleImage::GetHash() const
{
	auto rotl5 = [](uint32_t v) { return (v << 5) | (v >> 27); };
	uint32_t value = 0;
	const TRleRun* p = body->Rows();
	for (int row = 0; row < body->Height; row++) {
		for (; !IsRleTerminator(*p); p++) {
			value = rotl5(rotl5(value ^ static_cast<uint32_t>(static_cast<int32_t>(p->Start))) ^
						  static_cast<uint32_t>(static_cast<int32_t>(p->End)));
		}
		p++;
	}
	return value;
}

CRleImage CRleImage::DownscaleByTwo() const
{
	ZOBJ_ASSERT(body->Width <= MaxHalvableWidth);
	if (body->Height <= 1) {
		return CRleImage();
	}
	CRleImage result(newBody(body->ByteSize / 4, body->Height / 2, (body->Width + 1) / 2));
	const TRleRun* p = body->Rows();
	TRleRun* out = result.body->Rows();
	for (int row = 0; row < result.body->Height; row++) {
		const TRleRun* second = RleNextRow(p);
		out = RleLinesUnionHalved(p, second, out);
		p = RleNextRow(second);
	}
	return result;
}

CRleImage CRleImage::EnlargeByTwo() const
{
	ZOBJ_ASSERT(body->Width * 2 <= RleMaxCoordinate);
	const int words = countWords(body->Rows(), body->Height);
	// Twice the source's room, rounded down to whole pairs of rows' worth of words.
	const int capacity = std::max(2 * words, ((body->ByteSize * 2) & ~7) / 4);
	CRleImage result(newBody(capacity, body->Height * 2, body->Width * 2));
	const TRleRun* p = body->Rows();
	TRleRun* out = result.body->Rows();
	for (int row = 0; row < body->Height; row++) {
		TRleRun* first = out;
		out = RleLinesDouble(p, 1, out);
		const int rowWords = static_cast<int>(out - first);
		std::memcpy(out, first, static_cast<std::size_t>(rowWords) * 4);
		out += rowWords;
		p = RleNextRow(p);
	}
	return result;
}

CRleImage CRleImage::ScaleByPowerOfTwo(const CRleImage& image, int power)
{
	CRleImage result(image);
	for (int k = 0; k < power && !result.IsNull(); k++) {
		result = result.EnlargeByTwo();
	}
	for (int k = 0; k < -power && !result.IsNull(); k++) {
		result = result.DownscaleByTwo();
	}
	return result;
}

CRleImage CRleImage::Invert() const
{
	const int words = countWords(body->Rows(), body->Height);
	CRleImage result(newBody(words + body->Height, body->Height, body->Width));
	TRleRun* end = RleLinesComplement(body->Rows(), body->Height, body->Width, result.body->Rows());
	ZOBJ_ASSERT(end - result.body->Rows() <= result.body->Capacity());
	return result;
}

CRleImage CRleImage::CropToRect(const ZObj::CRect& rect) const
{
	checkRectInside(rect, body->Width, body->Height);
	if (rect.IsEmpty()) {
		return CRleImage();
	}
	const TRleRun* first = body->Rows();
	for (int row = 0; row < rect.top; row++) {
		first = RleNextRow(first);
	}
	int pieces = 0;
	int length = 0;
	RleLinesCountInColumns(first, rect.Height(), rect.left, rect.right, pieces, length);
	CRleImage result(newBody(pieces + rect.Height(), rect.Height(), rect.Width()));
	TRleRun* end = RleLineCropColumns(first, rect.Height(), rect.left, rect.right, -rect.left, result.body->Rows());
	ZOBJ_ASSERT(end - result.body->Rows() <= result.body->Capacity());
	return result;
}

namespace {

// Images up to this size transpose with their column lists on the stack.
const int SmallTransposeSide = 82;

} // namespace

CRleImage CRleImage::Transpose() const
{
	const int width = body->Width;
	const int height = body->Height;
	if (width <= SmallTransposeSide && height <= SmallTransposeSide) {
		// Column lists collected in fixed buffers (one slot per row plus the closing one), then copied into
		// a body of exactly their size.
		int16_t lists[SmallTransposeSide][SmallTransposeSide + 1];
		int lengths[SmallTransposeSide] = {};
		RleForEachVerticalChange(body->Rows(), height, [&](int from, int to, int y) {
			for (int column = from; column < to; column++) {
				lists[column][lengths[column]++] = static_cast<int16_t>(y);
			}
		});
		int total = 0;
		for (int x = 0; x < width; x++) {
			total += lengths[x] / 2 + 1;
		}
		CRleImage result(newBody(total, width, height));
		TRleRun* out = result.body->Rows();
		for (int x = 0; x < width; x++) {
			for (int k = 0; k < lengths[x]; k += 2) {
				*out++ = TRleRun{lists[x][k], lists[x][k + 1]};
			}
			*out++ = RleTerminator();
		}
		return result;
	}
	// Vertical runs per column size the result exactly; the same pass over row pairs then fills it.
	ZObj::CArray<int16_t> counts;
	counts.SetSize(width + 1);
	RleColumnRunCounts(body->Rows(), counts.GetPtr(), width, height);
	ZObj::CArray<int16_t*> writers;
	writers.SetSize(width);
	int total = 0;
	for (int x = 0; x < width; x++) {
		total += counts[x] + 1;
	}
	CRleImage result(newBody(total, width, height));
	int16_t* base = reinterpret_cast<int16_t*>(result.body->Rows());
	int16_t** write = writers.GetPtr();
	int offset = 0;
	for (int x = 0; x < width; x++) {
		write[x] = base + 2 * offset;
		offset += counts[x] + 1;
		base[2 * (offset - 1)] = RleTerminatorStart;
		base[2 * (offset - 1) + 1] = RleTerminatorEnd;
	}
	RleForEachVerticalChange(body->Rows(), height, [&](int from, int to, int y) {
		for (int column = from; column < to; column++) {
			*write[column]++ = static_cast<int16_t>(y);
		}
	});
	return result;
}

void CRleImage::trimColumns(int& topOffset, int& leftOffset)
{
	topOffset = 0;
	leftOffset = 0;
	const TRleExtent extent = RleLinesExtent(body->Rows(), body->Height);
	if (extent.MinStart >= extent.MaxEnd) {
		Release();
		return;
	}
	if (extent.MinStart > 0) {
		MakePrivate();
		RleLineOffset(body->Rows(), body->Height, -extent.MinStart, body->Rows());
	}
	MakePrivate();
	body->Width = extent.MaxEnd - extent.MinStart;
	leftOffset = extent.MinStart;
}

CRleImage CRleImage::VerticalErode(int count, int& topOffset, int& leftOffset) const
{
	topOffset = 0;
	leftOffset = 0;
	if (count == 0) {
		return *this;
	}
	const int height = body->Height - count;
	if (height <= 0) {
		return CRleImage();
	}
	ZObj::CArray<const TRleRun*> starts;
	CollectRleLineStarts(*this, starts);
	const int words = countWords(body->Rows(), body->Height);
	CRleImage result(newBody(words, height, body->Width));
	// Two scratch rows hold the running intersection; no row can have more runs than the source has words.
	ZObj::CArray<TRleRun> scratch;
	scratch.SetSize(2 * (words + 1));
	TRleRun* bufferA = scratch.GetPtr();
	TRleRun* bufferB = bufferA + words + 1;
	TRleRun* out = result.body->Rows();
	for (int row = 0; row < height; row++) {
		const TRleRun* accumulated = starts[row];
		for (int k = 1; k <= count; k++) {
			TRleRun* target = (accumulated == bufferA) ? bufferB : bufferA;
			RleLinesIntersection(accumulated, starts[row + k], target);
			accumulated = target;
		}
		out = CopyRleLine(accumulated, 1, out);
	}
	result.trimColumns(topOffset, leftOffset);
	return result;
}

void CRleImage::MirrorHorizontally()
{
	MakePrivate();
	RleLinesMirror(body->Rows(), body->Height, body->Width, body->Rows());
}

void CRleImage::MirrorVertically()
{
	MakePrivate();
	TRleRun* rows = body->Rows();
	RleLinesReverseOrder(rows, rows + countWords(rows, body->Height));
}

void CRleImage::RotateRight()
{
	*this = Transpose();
	MirrorHorizontally();
}

void CRleImage::RotateLeft()
{
	*this = Transpose();
	MirrorVertically();
}

void CRleImage::Rotate180()
{
	MirrorHorizontally();
	MirrorVertically();
}

void CRleImage::ScaleToWidth(int newWidth)
{
	ZOBJ_ASSERT(newWidth >= 1 && newWidth <= RleMaxCoordinate);
	MakePrivate();
	const int oldWidth = body->Width;
	ZObj::CArray<int> table;
	table.SetSize(oldWidth + 1);
	BuildRoundingTable(newWidth, oldWidth, table.GetPtr(), oldWidth / 2);
	const int* map = table.GetPtr();
	TRleRun* in = body->Rows();
	TRleRun* out = body->Rows();
	for (int row = 0; row < body->Height; row++) {
		TRleRun* rowStart = out;
		for (; !IsRleTerminator(*in); in++) {
			const int start = map[in->Start];
			const int end = map[in->End];
			out = appendJoined(rowStart, out, start, end);
		}
		*out++ = *in++;
	}
	body->Width = newWidth;
}

int CRleImage::Shear(int a, int b)
{
	ZOBJ_ASSERT(b > 0);
	const int height = body->Height;
	int extent = std::abs(roundedShift(static_cast<long long>(a) * height, b));
	ZOBJ_ASSERT(extent + body->Width <= RleMaxCoordinate);
	if (extent == 0) {
		return 0;
	}
	if (a <= 0) {
		extent = 0;
	}
	auto offsetOf = [&](int row) { return extent - roundedShift(static_cast<long long>(a) * row, b); };
	int left = INT_MAX;
	int right = INT_MIN;
	const TRleRun* p = body->Rows();
	for (int row = 0; row < height; row++) {
		if (!IsRleTerminator(*p)) {
			const int shift = offsetOf(row);
			left = std::min(left, p->Start + shift);
			const TRleRun* last = p;
			while (!IsRleTerminator(*(last + 1))) {
				last++;
			}
			right = std::max(right, last->End + shift);
		}
		p = RleNextRow(p);
	}
	if (left == INT_MAX) {
		left = 0;
	}
	MakePrivate();
	TRleRun* row = body->Rows();
	for (int y = 0; y < height; y++) {
		const int shift = offsetOf(y) - left;
		for (; !IsRleTerminator(*row); row++) {
			row->Start = static_cast<int16_t>(row->Start + shift);
			row->End = static_cast<int16_t>(row->End + shift);
		}
		row++;
	}
	body->Width = right == INT_MIN ? 1 - left : right - left;
	return left;
}

void CRleImage::DilateRight(int count)
{
	ZOBJ_ASSERT(body->Width + count <= RleMaxCoordinate);
	MakePrivate();
	TRleRun* in = body->Rows();
	TRleRun* out = in;
	for (int row = 0; row < body->Height; row++) {
		TRleRun* rowStart = out;
		for (; !IsRleTerminator(*in); in++) {
			out = appendJoined(rowStart, out, in->Start, in->End + count);
		}
		*out++ = *in++;
	}
	body->Width += count;
}

void CRleImage::ErodeRightKeepingPixels(int count)
{
	MakePrivate();
	TRleRun* p = body->Rows();
	int maxEnd = 0;
	for (int row = 0; row < body->Height; row++) {
		for (; !IsRleTerminator(*p); p++) {
			p->End = static_cast<int16_t>(std::max(p->Start + 1, p->End - count));
			maxEnd = std::max<int>(maxEnd, p->End);
		}
		p++;
	}
	if (maxEnd == 0) {
		Release();
		return;
	}
	body->Width = maxEnd;
}

void CRleImage::ErodeRight(int count, int& topOffset, int& leftOffset)
{
	GrowRunsRight(-count);
	trimColumns(topOffset, leftOffset);
}

void CRleImage::TrimToContent(int& topRemoved, int& leftRemoved)
{
	topRemoved = 0;
	leftRemoved = 0;
	const TRleExtent extent = RleLinesExtent(body->Rows(), body->Height);
	if (extent.FirstNonEmptyRow == body->Height) {
		Release();
		return;
	}
	if (extent.FirstNonEmptyRow == 0 && extent.EmptyRowsAtEnd == 0 && extent.MinStart == 0 &&
		extent.MaxEnd == body->Width) {
		return;
	}
	*this = CropToRect(
		ZObj::CRect(extent.MinStart, extent.FirstNonEmptyRow, extent.MaxEnd, body->Height - extent.EmptyRowsAtEnd));
	topRemoved = extent.FirstNonEmptyRow;
	leftRemoved = extent.MinStart;
}

void CRleImage::RemoveNarrowRuns(int maxLength)
{
	MakePrivate();
	RleLinesRemoveNarrowRuns(body->Rows(), body->Height, maxLength, body->Rows());
}

void CRleImage::GrowRunsRight(int count)
{
	MakePrivate();
	TRleRun* in = body->Rows();
	TRleRun* out = in;
	const int width = body->Width;
	for (int row = 0; row < body->Height; row++) {
		TRleRun* rowStart = out;
		for (; !IsRleTerminator(*in); in++) {
			out = appendJoined(rowStart, out, in->Start, std::min(width, in->End + count));
		}
		*out++ = *in++;
	}
}

void CRleImage::ClearOutsideRect(const ZObj::CRect& rect)
{
	ZObj::CRect kept;
	if (!kept.IntersectRect(rect, ZObj::CRect(0, 0, body->Width, body->Height))) {
		Release();
		return;
	}
	const TRleRun* first = body->Rows();
	for (int row = 0; row < kept.top; row++) {
		first = RleNextRow(first);
	}
	int pieces = 0;
	int length = 0;
	RleLinesCountInColumns(first, kept.Height(), kept.left, kept.right, pieces, length);
	CRleImageBody* created = newBody(pieces + body->Height, body->Height, body->Width);
	TRleRun* out = created->Rows();
	for (int row = 0; row < kept.top; row++) {
		*out++ = RleTerminator();
	}
	out = RleLineCropColumns(first, kept.Height(), kept.left, kept.right, 0, out);
	for (int row = kept.bottom; row < body->Height; row++) {
		*out++ = RleTerminator();
	}
	replaceBody(created);
}

void CRleImage::PasteRect(const CRleImage& source, CRleImage& target, const ZObj::CRect& rect)
{
	ZOBJ_ASSERT(source.Width() == target.Width() && source.Height() == target.Height());
	const int height = target.Height();
	const int words = countWords(source.Rows(), height) + countWords(target.Rows(), height);
	CRleImageBody* created = newBody(words, height, target.Width());
	const TRleRun* s = source.Rows();
	const TRleRun* t = target.Rows();
	TRleRun* out = created->Rows();
	for (int row = 0; row < height; row++) {
		if (row >= rect.top && row < rect.bottom) {
			out = RleLinesSplice(t, s, rect.left, rect.right, out);
		} else {
			out = CopyRleLine(t, 1, out);
		}
		s = RleNextRow(s);
		t = RleNextRow(t);
	}
	target.replaceBody(created);
}

void CRleImage::Compact()
{
	const int words = countWords(body->Rows(), body->Height);
	if (words * 4 >= body->ByteSize) {
		return;
	}
	CRleImageBody* created = newBody(words, body->Height, body->Width);
	std::memcpy(created->Rows(), body->Rows(), static_cast<std::size_t>(words) * 4);
	replaceBody(created);
}

} // namespace PAVO4
