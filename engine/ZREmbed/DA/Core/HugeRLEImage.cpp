#include "HugeRLEImage.h"

#include "ImageObject.h"

#include <ZObj/Exceptions.h>
#include <ZObj/FastArray.h>
#include <ZObj/Memory.h>
#include <ZeltObjects/Src/EngineMessages.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace DAEmbed_PAVO4 {

using PAVO4::IsRleTerminator;
using PAVO4::RleTerminator;

namespace {

// Largest run buffer of one page image, in words: far above any page the side limits allow, and small
// enough that byte sizes stay in 32 bits.
const int64_t MaxRunWords = 0x1FFFFFFF;

int32_t checkedWords(int64_t words)
{
	if (words < 0 || words > MaxRunWords) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Page image is too large.");
	}
	return static_cast<int32_t>(words);
}

// Words of one line, terminator included.
int32_t lineWords(const TRleRun* line)
{
	const TRleRun* p = line;
	while (!IsRleTerminator(*p)) {
		p++;
	}
	return static_cast<int32_t>(p - line) + 1;
}

TRleRun* writeTerminator(TRleRun* out)
{
	*out = RleTerminator();
	return out + 1;
}

// Appends a run to a line being written, joining it to the previous run when they touch or overlap.
TRleRun* appendRun(TRleRun* lineStart, TRleRun* out, int start, int end)
{
	if (start >= end) {
		return out;
	}
	if (out > lineStart && (out - 1)->End >= start) {
		(out - 1)->End = static_cast<int16_t>(std::max<int>((out - 1)->End, end));
		return out;
	}
	out->Start = static_cast<int16_t>(start);
	out->End = static_cast<int16_t>(end);
	return out + 1;
}

// A new body of the source's size, initialised for `capacity` words.
CHugeRLEImageBuilder* newBodyLike(const CHugeRLEImageBuilder& source, int64_t capacity)
{
	CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
	body->Init(checkedWords(capacity), source.Height, source.Width);
	return body;
}

void requireImage(const CHugeRLEImage& handle)
{
	if (handle.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: handle.IsEmpty()", 0);
	}
}

} // namespace

// ---- Body

CHugeRLEImageBuilder::CHugeRLEImageBuilder()
	: RefCount(0), Runs(nullptr), LineStarts(nullptr), Capacity(0), Reserved(0), Height(0), Width(0), LinesWritten(0)
{}

CHugeRLEImageBuilder::~CHugeRLEImageBuilder()
{
	freeBuffers();
}

void CHugeRLEImageBuilder::freeBuffers()
{
	ZObj::doFree(LineStarts);
	ZObj::doFree(Runs);
	LineStarts = nullptr;
	Runs = nullptr;
}

CHugeRLEImageBuilder* CHugeRLEImageBuilder::Create()
{
	void* block = ZObj::doAlloc(sizeof(CHugeRLEImageBuilder));
	return new (block) CHugeRLEImageBuilder();
}

void CHugeRLEImageBuilder::Destroy(CHugeRLEImageBuilder* body)
{
	if (body == nullptr) {
		return;
	}
	if (body->RefCount != 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: body->RefCount != 0", 0);
	}
	body->~CHugeRLEImageBuilder();
	ZObj::doFree(body);
}

TRleRun* CHugeRLEImageBuilder::Init(int32_t runCapacity, int32_t height, int32_t width)
{
	if (height < 0 || width < 0 || height > MaxPageImageSide || width > MaxPageImageSide) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Page image size is out of range.");
	}
	const int32_t capacity = checkedWords(static_cast<int64_t>(std::max(runCapacity, 0)) + 1);
	freeBuffers();
	Runs = static_cast<TRleRun*>(ZObj::doAlloc(sizeof(TRleRun) * static_cast<std::size_t>(capacity)));
	LineStarts = static_cast<int32_t*>(ZObj::doAlloc(sizeof(int32_t) * (static_cast<std::size_t>(height) + 1)));
	Capacity = capacity;
	Reserved = 1;
	Height = height;
	Width = width;
	LinesWritten = 0;
	RefCount = 0;
	Runs[0] = RleTerminator();
	LineStarts[0] = 1;
	return Runs + 1;
}

void CHugeRLEImageBuilder::CopyFrom(const CHugeRLEImageBuilder& other)
{
	freeBuffers();
	Runs = static_cast<TRleRun*>(ZObj::doAlloc(sizeof(TRleRun) * static_cast<std::size_t>(other.Capacity)));
	LineStarts = static_cast<int32_t*>(ZObj::doAlloc(sizeof(int32_t) * (static_cast<std::size_t>(other.Height) + 1)));
	std::memcpy(Runs, other.Runs, sizeof(TRleRun) * static_cast<std::size_t>(other.Reserved));
	std::memcpy(LineStarts, other.LineStarts, sizeof(int32_t) * (static_cast<std::size_t>(other.LinesWritten) + 1));
	Capacity = other.Capacity;
	Reserved = other.Reserved;
	Height = other.Height;
	Width = other.Width;
	LinesWritten = other.LinesWritten;
	RefCount = 0;
}

void CHugeRLEImageBuilder::Grow(int32_t words)
{
	const int32_t capacity =
		checkedWords(std::max<int64_t>(static_cast<int64_t>(words) + 1, 2 * static_cast<int64_t>(Capacity)) + 1);
	TRleRun* runs = static_cast<TRleRun*>(ZObj::doAlloc(sizeof(TRleRun) * static_cast<std::size_t>(capacity)));
	std::memcpy(runs, Runs, sizeof(TRleRun) * static_cast<std::size_t>(Reserved));
	ZObj::doFree(Runs);
	Runs = runs;
	Capacity = capacity;
}

TRleRun* CHugeRLEImageBuilder::Reserve(int32_t words)
{
	ZOBJ_ASSERT(Runs != nullptr && LinesWritten < Height && words >= 0);
	const int64_t end = static_cast<int64_t>(LineStarts[LinesWritten]) + words;
	if (end > Capacity) {
		Grow(checkedWords(end));
	}
	Reserved = std::max(Reserved, static_cast<int32_t>(end));
	return WritePosition();
}

TRleRun* CHugeRLEImageBuilder::BeginLine()
{
	return Reserve(LineWorstCase());
}

void CHugeRLEImageBuilder::EndLine(TRleRun* after)
{
	ZOBJ_ASSERT(LinesWritten < Height && after > WritePosition() && after <= Runs + Capacity);
	const int32_t offset = static_cast<int32_t>(after - Runs);
	LinesWritten++;
	LineStarts[LinesWritten] = offset;
	Reserved = std::max(Reserved, offset);
}

void CHugeRLEImageBuilder::AppendLine(const TRleRun* line, int32_t words)
{
	TRleRun* out = Reserve(words);
	std::memcpy(out, line, sizeof(TRleRun) * static_cast<std::size_t>(words));
	EndLine(out + words);
}

void CHugeRLEImageBuilder::AppendLines(const TRleRun* runs, int32_t count)
{
	for (int32_t k = 0; k < count; k++) {
		const int32_t words = lineWords(runs);
		AppendLine(runs, words);
		runs += words;
	}
}

void CHugeRLEImageBuilder::AppendRuns(const TRleRun* runs, int32_t words)
{
	int32_t done = 0;
	while (done < words) {
		const int32_t length = lineWords(runs + done);
		ZOBJ_ASSERT(done + length <= words);
		AppendLine(runs + done, length);
		done += length;
	}
}

void CHugeRLEImageBuilder::AppendLinesFrom(const CHugeRLEImageBuilder& other, int32_t first, int32_t end)
{
	ZOBJ_ASSERT(0 <= first && first <= end && end <= other.LinesWritten);
	if (first == end) {
		return;
	}
	ZOBJ_ASSERT(LinesWritten + (end - first) <= Height);
	const int32_t words = other.WordsInLines(first, end);
	const int64_t start = LineStarts[LinesWritten];
	if (start + words > Capacity) {
		Grow(checkedWords(start + words));
	}
	std::memcpy(Runs + start, other.Line(first), sizeof(TRleRun) * static_cast<std::size_t>(words));
	for (int32_t y = first; y < end; y++) {
		LinesWritten++;
		LineStarts[LinesWritten] = static_cast<int32_t>(start + other.LineStarts[y + 1] - other.LineStarts[first]);
	}
	Reserved = std::max(Reserved, LineStarts[LinesWritten]);
}

void CHugeRLEImageBuilder::RebuildLineStarts()
{
	int32_t offset = 1;
	LineStarts[0] = offset;
	for (int32_t y = 0; y < Height; y++) {
		offset += lineWords(Runs + offset);
		LineStarts[y + 1] = offset;
	}
	LinesWritten = Height;
}

// ---- Handles

const TRleRun* CHugeRLEImage::Line(int32_t y) const
{
	if (body == nullptr || y < 0 || y >= body->LinesWritten) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: body == nullptr || y < 0 || y >= body->LinesWritten", 0);
	}
	return body->Line(y);
}

void CHugeRLEImage::Release(CHugeRLEImage& handle)
{
	CHugeRLEImageBuilder* body = handle.body;
	if (body == nullptr) {
		return;
	}
	handle.body = nullptr;
	if (body->RefCount < 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: body->RefCount < 0", 0);
	}
	if (body->RefCount > 0) {
		body->RefCount--;
	} else {
		CHugeRLEImageBuilder::Destroy(body);
	}
}

void CHugeRLEImage::CopyHandle(CHugeRLEImage& destination, const CHugeRLEImage& source)
{
	destination.body = source.body;
	if (source.body != nullptr) {
		source.body->RefCount++;
	}
}

void CHugeRLEImage::Attach(CHugeRLEImage& handle, CHugeRLEImageBuilder* body)
{
	if (body == nullptr || body->RefCount != 0 || handle.body != nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: body == nullptr || body->RefCount != 0 || handle.body != nullptr", 0);
	}
	handle.body = body;
}

void CHugeRLEImage::Assign(CHugeRLEImage& destination, const CHugeRLEImage& source)
{
	if (destination.body == source.body) {
		return;
	}
	Release(destination);
	CopyHandle(destination, source);
}

void CHugeRLEImage::AssignBuilt(CHugeRLEImage& handle, CHugeRLEImageBuilder* body)
{
	if (body == nullptr || body->RefCount != 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: body == nullptr || body->RefCount != 0", 0);
	}
	if (handle.body == body) {
		return;
	}
	Release(handle);
	handle.body = body;
}

CHugeRLEImageBuilder* CHugeRLEImage::MakeUnique(CHugeRLEImage& handle)
{
	requireImage(handle);
	if (handle.body->RefCount > 0) {
		CHugeRLEImageBuilder* copy = CHugeRLEImageBuilder::Create();
		copy->CopyFrom(*handle.body);
		AssignBuilt(handle, copy);
	}
	return handle.body;
}

// ---- Queries

int32_t CHugeRLEImage::RunCount(const CHugeRLEImage& handle)
{
	if (handle.body == nullptr) {
		return 0;
	}
	return handle.body->WordsInLines(0, handle.body->LinesWritten);
}

int32_t CHugeRLEImage::RunCountInLines(const CHugeRLEImage& handle, int32_t first, int32_t end)
{
	if (handle.body == nullptr) {
		if (first != 0 || end != 0) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: first != 0 || end != 0", 0);
		}
		return 0;
	}
	if (first < 0 || first > end || end > handle.body->LinesWritten) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: first < 0 || first > end || end > handle.body->LinesWritten", 0);
	}
	return handle.body->WordsInLines(first, end);
}

void CHugeRLEImage::CountInRect(const CHugeRLEImage& handle, const CImageObject& object, int32_t& pieces,
								int32_t& pixels)
{
	pieces = 0;
	pixels = 0;
	if (handle.body == nullptr) {
		return;
	}
	const CHugeRLEImageBuilder& body = *handle.body;
	const int32_t top = std::max(object.top, 0);
	const int32_t bottom = std::min(object.bottom, body.LinesWritten);
	if (top >= bottom || object.left >= object.right) {
		return;
	}
	PAVO4::RleLinesCountInColumns(body.Line(top), bottom - top, object.left, object.right, pieces, pixels);
}

// ---- New images

void CHugeRLEImage::ExtractArea(CHugeRLEImage& result, const CHugeRLEImage& source, const ZObj::CRect& rect)
{
	requireImage(source);
	const CHugeRLEImageBuilder& from = *source.body;
	if (!(0 <= rect.left && rect.left <= rect.right && rect.right <= from.Width && 0 <= rect.top &&
		  rect.top <= rect.bottom && rect.bottom <= from.LinesWritten)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"rectangle outside the written image", 0);
	}
	if (rect.left == rect.right || rect.top == rect.bottom) {
		Release(result);
		return;
	}
	int32_t pieces = 0;
	int32_t pixels = 0;
	PAVO4::RleLinesCountInColumns(from.Line(rect.top), rect.Height(), rect.left, rect.right, pieces, pixels);
	CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
	body->Init(checkedWords(static_cast<int64_t>(pieces) + 1 + rect.Height() + (rect.right + 3 - rect.left) / 2),
			   rect.Height(), rect.Width());
	for (int32_t y = rect.top; y < rect.bottom; y++) {
		TRleRun* out = body->BeginLine();
		body->EndLine(PAVO4::RleLineCropColumns(from.Line(y), 1, rect.left, rect.right, -rect.left, out));
	}
	AssignBuilt(result, body);
}

void CHugeRLEImage::BuildClipped(CHugeRLEImage& result, const CHugeRLEImage& inner, const CHugeRLEImage& outer,
								 const ZObj::CRect& rect)
{
	requireImage(inner);
	requireImage(outer);
	const CHugeRLEImageBuilder& in = *inner.body;
	const CHugeRLEImageBuilder& out = *outer.body;
	if (in.Width != out.Width || in.Height != out.Height || in.LinesWritten != out.LinesWritten) {
		ZOBJ_INTERNAL_ERROR_TEXT(
			L"unexpected: in.Width != out.Width || in.Height != out.Height || in.LinesWritten != out.LinesWritten", 0);
	}
	ZObj::CRect clip;
	clip.IntersectRect(rect, ZObj::CRect(0, 0, out.Width, out.LinesWritten));
	CHugeRLEImageBuilder* body =
		newBodyLike(out, static_cast<int64_t>(in.WordsInLines(clip.top, clip.bottom)) + out.Reserved + 1);
	for (int32_t y = 0; y < out.LinesWritten; y++) {
		TRleRun* line = body->BeginLine();
		if (y < clip.top || y >= clip.bottom) {
			body->EndLine(PAVO4::CopyRleLine(out.Line(y), 1, line));
		} else {
			body->EndLine(PAVO4::RleLinesSplice(out.Line(y), in.Line(y), clip.left, clip.right, line));
		}
	}
	AssignBuilt(result, body);
}

void CHugeRLEImage::Invert(CHugeRLEImage& result, const CHugeRLEImage& source)
{
	requireImage(source);
	const CHugeRLEImageBuilder& from = *source.body;
	CHugeRLEImageBuilder* body = newBodyLike(from, static_cast<int64_t>(RunCount(source)) + from.Height + 1);
	for (int32_t y = 0; y < from.LinesWritten; y++) {
		TRleRun* line = body->BeginLine();
		body->EndLine(PAVO4::RleLinesComplement(from.Line(y), 1, from.Width, line));
	}
	AssignBuilt(result, body);
}

void CHugeRLEImage::KeepVerticallyConnected(CHugeRLEImage& result, const CHugeRLEImage& source)
{
	requireImage(source);
	const CHugeRLEImageBuilder& from = *source.body;
	const int32_t height = from.LinesWritten;
	CHugeRLEImageBuilder* body = newBodyLike(from, RunCount(source));
	ZObj::CFastArray<TRleRun, 64> work;
	work.SetSize(std::max(8, (from.Width + 3) / 2 + 1));
	const TRleRun empty = RleTerminator();
	for (int32_t y = 0; y < height; y++) {
		TRleRun* line = body->BeginLine();
		const TRleRun* above = y > 0 ? from.Line(y - 1) : &empty;
		const TRleRun* below = y + 1 < height ? from.Line(y + 1) : &empty;
		PAVO4::RleLinesUnion(above, below, work.GetPtr());
		body->EndLine(PAVO4::RleLinesIntersection(from.Line(y), work.GetPtr(), line));
	}
	AssignBuilt(result, body);
}

namespace {

// Line y combined with the lines y + 1 .. y + n that exist, by `combine` (union or intersection).
template <class TCombine>
void combineDown(CHugeRLEImage& result, const CHugeRLEImage& source, int32_t n, TCombine combine)
{
	requireImage(source);
	const CHugeRLEImageBuilder& from = *source.Body();
	const int32_t height = from.LinesWritten;
	CHugeRLEImageBuilder* body = newBodyLike(from, CHugeRLEImage::RunCount(source));
	const int32_t workWords = (from.Width + 3) / 2 + 1;
	ZObj::CFastArray<TRleRun, 64> work;
	work.SetSize(2 * workWords);
	TRleRun* current = work.GetPtr();
	TRleRun* next = current + workWords;
	for (int32_t y = 0; y < height; y++) {
		PAVO4::CopyRleLine(from.Line(y), 1, current);
		for (int32_t k = 1; k <= n && y + k < height; k++) {
			combine(current, from.Line(y + k), next);
			std::swap(current, next);
		}
		body->AppendLine(current, lineWords(current));
	}
	CHugeRLEImage::AssignBuilt(result, body);
}

} // namespace

void CHugeRLEImage::ErodeDown(CHugeRLEImage& result, const CHugeRLEImage& source, int32_t n)
{
	combineDown(result, source, n, PAVO4::RleLinesIntersection);
}

void CHugeRLEImage::DilateDown(CHugeRLEImage& result, const CHugeRLEImage& source, int32_t n)
{
	combineDown(result, source, n, PAVO4::RleLinesUnion);
}

void CHugeRLEImage::ToRleImage(PAVO4::CRleImage& result, const CHugeRLEImage& source)
{
	requireImage(source);
	const CHugeRLEImageBuilder& from = *source.body;
	const int32_t words = RunCount(source);
	PAVO4::CRleImageBody* image = PAVO4::CRleImageBody::Create(words);
	image->Height = from.LinesWritten;
	image->Width = from.Width;
	if (words > 0) {
		std::memcpy(image->Rows(), from.Line(0), sizeof(TRleRun) * static_cast<std::size_t>(words));
	}
	result = PAVO4::CRleImage(image);
}

void CHugeRLEImage::FromRleImage(CHugeRLEImage& result, const PAVO4::CRleImage& source)
{
	if (source.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: source.IsNull()", 0);
	}
	const int32_t words = source.GetDataLength();
	CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
	body->Init(words, source.Height(), source.Width());
	body->AppendRuns(source.Rows(), words);
	ZOBJ_ASSERT(body->LinesWritten == body->Height);
	AssignBuilt(result, body);
}

// ---- In place

void CHugeRLEImage::ClipToRect(CHugeRLEImage& handle, const ZObj::CRect& rect)
{
	CHugeRLEImageBuilder& body = *MakeUnique(handle);
	ZObj::CRect clip;
	clip.IntersectRect(rect, ZObj::CRect(0, 0, body.Width, body.LinesWritten));
	const bool fullWidth = clip.left <= 0 && clip.right >= body.Width;
	TRleRun* out = body.Runs + body.LineStarts[0];
	for (int32_t y = 0; y < body.LinesWritten; y++) {
		const TRleRun* line = body.Runs + body.LineStarts[y];
		body.LineStarts[y] = static_cast<int32_t>(out - body.Runs);
		if (y < clip.top || y >= clip.bottom) {
			out = writeTerminator(out);
		} else if (fullWidth) {
			const int32_t words = lineWords(line);
			std::memmove(out, line, sizeof(TRleRun) * static_cast<std::size_t>(words));
			out += words;
		} else {
			out = PAVO4::RleLineCropColumns(line, 1, clip.left, clip.right, 0, out);
		}
	}
	body.LineStarts[body.LinesWritten] = static_cast<int32_t>(out - body.Runs);
}

void CHugeRLEImage::ExtendRuns(CHugeRLEImage& handle, int32_t distance, int32_t gap)
{
	CHugeRLEImageBuilder& body = *MakeUnique(handle);
	const int32_t width = body.Width;
	ZObj::CFastArray<TRleRun, 64> scratch;
	scratch.SetSize(body.LineWorstCase() + 1);
	TRleRun* out = body.Runs + body.LineStarts[0];
	for (int32_t y = 0; y < body.LinesWritten; y++) {
		const TRleRun* line = body.Runs + body.LineStarts[y];
		body.LineStarts[y] = static_cast<int32_t>(out - body.Runs);
		// The line is rebuilt in the scratch buffer first: the output may start before the line read.
		TRleRun* const first = scratch.GetPtr();
		TRleRun* p = first;
		for (const TRleRun* run = line; !IsRleTerminator(*run); run++) {
			const int start = run->Start;
			int end = run->End + distance;
			if (distance > 0) {
				while (!IsRleTerminator(run[1]) && run[1].Start <= end) {
					run++;
					end = run->End + distance;
				}
				if (end > width) {
					p = appendRun(first, p, start, width);
					break;
				}
			}
			if (start < end) {
				p = appendRun(first, p, start, end);
			}
		}
		writeTerminator(p);
		out = PAVO4::RleLinesCloseGaps(first, 1, gap, out);
	}
	body.LineStarts[body.LinesWritten] = static_cast<int32_t>(out - body.Runs);
}

void CHugeRLEImage::RemoveRunsUpTo(CHugeRLEImage& handle, int32_t length)
{
	CHugeRLEImageBuilder& body = *MakeUnique(handle);
	TRleRun* first = body.Runs + body.LineStarts[0];
	PAVO4::RleLinesRemoveNarrowRuns(first, body.LinesWritten, length, first);
	body.RebuildLineStarts();
}

} // namespace DAEmbed_PAVO4
