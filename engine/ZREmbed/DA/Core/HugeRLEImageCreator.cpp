#include "HugeRLEImageCreator.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace DAEmbed_PAVO4 {

using PAVO4::IsRleTerminator;
using PAVO4::RleTerminator;

namespace {

// Resolution at or below which a page is analysed unreduced; each reduction halves the resolution while
// it stays above this.
const int64_t LowestReducedResolution = 120;

int32_t lineWords(const TRleRun* line)
{
	const TRleRun* p = line;
	while (!IsRleTerminator(*p)) {
		p++;
	}
	return static_cast<int32_t>(p - line) + 1;
}

int32_t ceilDiv(int32_t value, int32_t divisor)
{
	return static_cast<int32_t>((static_cast<int64_t>(value) + divisor - 1) / divisor);
}

// Appends an output run, joining it to the previous one when it opens where that one closed and dropping
// it when it closes at its own start.
TRleRun* emitReduced(TRleRun* lineStart, TRleRun* out, int start, int end)
{
	if (end <= start) {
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

// Two lines to one at half the horizontal resolution, every stretch of touching or overlapping runs of the
// union shrunk inward to whole output pixels: a pixel of the output stays white unless the stretch covers
// it with more than one source pixel at its edges.
TRleRun* RleLinesReducePair(const TRleRun* a, const TRleRun* b, TRleRun* out)
{
	TRleRun* const lineStart = out;
	const int none = INT_MAX;
	bool inA = false;
	bool inB = false;
	int bEnd = 0;
	int open = 0;
	for (;;) {
		const int sa = IsRleTerminator(*a) ? none : a->Start;
		const int sb = IsRleTerminator(*b) ? none : b->Start;
		if (!inA && !inB) {
			if (sa == none && sb == none) {
				break;
			}
			if (sa <= sb) {
				inA = true;
				open = sa == sb ? sa / 2 : (sa + 1) / 2;
			} else {
				inB = true;
				bEnd = b->End;
				open = (sb + 1) / 2;
			}
		} else if (inA && !inB) {
			const int e = a->End;
			if (e < sb) {
				out = emitReduced(lineStart, out, open, e / 2);
				inA = false;
				a++;
			} else {
				inB = true;
				bEnd = b->End;
			}
		} else if (inB && !inA) {
			const int e = bEnd;
			if (e < sa) {
				out = emitReduced(lineStart, out, open, e / 2);
				inB = false;
				b++;
			} else {
				inA = true;
			}
		} else {
			const int ea = a->End;
			if (ea < bEnd) {
				inA = false;
				a++;
			} else if (bEnd < ea) {
				inB = false;
				b++;
			} else {
				inA = false;
				a++;
				bEnd = ea + 1;
			}
		}
	}
	*out = RleTerminator();
	return out + 1;
}

// A one-pixel run survives when a run of the neighbour lines overlaps the columns from one left of it to
// one right of it; longer runs always survive.
TRleRun* dropIsolatedPixels(const TRleRun* line, const TRleRun* neighbours, TRleRun* out)
{
	const TRleRun* near = neighbours;
	for (; !IsRleTerminator(*line); line++) {
		if (line->End - line->Start > 1) {
			*out++ = *line;
			continue;
		}
		const int from = line->Start - 1;
		const int to = line->Start + 2;
		while (!IsRleTerminator(*near) && near->End <= from) {
			near++;
		}
		if (!IsRleTerminator(*near) && near->Start < to) {
			*out++ = *line;
		}
	}
	*out = RleTerminator();
	return out + 1;
}

// The exact transpose of a page image: line x of the result holds the vertical runs of column x.
void transposePageImage(CHugeRLEImage& result, const CHugeRLEImage& source)
{
	if (source.IsEmpty()) {
		CHugeRLEImage::Release(result);
		return;
	}
	PAVO4::CRleImage rows;
	CHugeRLEImage::ToRleImage(rows, source);
	const PAVO4::CRleImage columns = rows.Transpose();
	if (columns.IsNull()) {
		// An image without black pixels: empty lines of the exchanged size.
		CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
		body->Init(source.Width(), source.Width(), source.Height());
		for (int32_t y = 0; y < source.Width(); y++) {
			TRleRun* line = body->BeginLine();
			*line = RleTerminator();
			body->EndLine(line + 1);
		}
		CHugeRLEImage::AssignBuilt(result, body);
		return;
	}
	CHugeRLEImage::FromRleImage(result, columns);
}

} // namespace

// ---- Creator

CHugeRLEImageCreator::CHugeRLEImageCreator()
	: body(nullptr), shift(0), factor(1), mode(0), pendingWords(0), pendingLines(0)
{}

CHugeRLEImageCreator::~CHugeRLEImageCreator()
{
	destroyBody();
}

void CHugeRLEImageCreator::destroyBody()
{
	CHugeRLEImageBuilder::Destroy(body);
	body = nullptr;
}

void CHugeRLEImageCreator::TakeBody(CHugeRLEImage& result)
{
	ZOBJ_ASSERT(body != nullptr);
	CHugeRLEImageBuilder* built = body;
	body = nullptr;
	CHugeRLEImage::AssignBuilt(result, built);
}

void CHugeRLEImageCreator::CreateFromRleImage(const PAVO4::CRleImage& source, int32_t shift, uint32_t mode)
{
	if (source.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: source.IsNull()", 0);
	}
	CreateFromLines(source.Rows(), source.Width(), source.Height(), source.GetDataLength(), shift, mode);
}

void CHugeRLEImageCreator::CreateFromHugeRLEImage(const CHugeRLEImage& source, int32_t shift, uint32_t mode)
{
	if (source.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: source.IsEmpty()", 0);
	}
	const CHugeRLEImageBuilder& from = *source.Body();
	CreateFromLines(from.Line(0), from.Width, from.LinesWritten, CHugeRLEImage::RunCount(source), shift, mode);
}

void CHugeRLEImageCreator::CreateFromLines(const TRleRun* lines, int32_t width, int32_t height, int32_t words,
										   int32_t newShift, uint32_t newMode)
{
	ZOBJ_ASSERT(newShift >= 0 && newShift < 16 && width >= 0 && height >= 0);
	shift = newShift;
	factor = 1 << shift;
	mode = newMode;
	pendingWords = 0;
	pendingLines = 0;

	destroyBody();
	body = CHugeRLEImageBuilder::Create();
	body->Init(words, ceilDiv(height, factor), ceilDiv(width, factor));

	const int32_t lineBuffer = (width + 3) / 2 + 1;
	pending.SetSize(lineBuffer * factor);
	work1.SetSize(lineBuffer * factor);
	work2.SetSize(lineBuffer * factor);
	united.SetSize(lineBuffer);

	if ((mode & PIM_Despeckle) == 0) {
		AddLines(lines, words * static_cast<int32_t>(sizeof(TRleRun)));
	} else {
		cleaned.SetSize(lineBuffer);
		neighbours.SetSize(lineBuffer);
		const TRleRun empty = RleTerminator();
		const TRleRun* above = &empty;
		const TRleRun* line = lines;
		for (int32_t y = 0; y < height; y++) {
			const TRleRun* below = y + 1 < height ? PAVO4::RleNextRow(line) : &empty;
			PAVO4::RleLinesUnion(above, below, neighbours.GetPtr());
			const TRleRun* end = dropIsolatedPixels(line, neighbours.GetPtr(), cleaned.GetPtr());
			AddLines(cleaned.GetPtr(), static_cast<int32_t>((end - cleaned.GetPtr()) * sizeof(TRleRun)));
			above = line;
			line = below;
		}
	}
	const int32_t padding = ceilDiv(height, factor) * factor - height;
	const TRleRun empty = RleTerminator();
	for (int32_t k = 0; k < padding; k++) {
		AddLines(&empty, static_cast<int32_t>(sizeof(TRleRun)));
	}
}

void CHugeRLEImageCreator::addPendingLine(const TRleRun* line, int32_t words)
{
	std::memcpy(pending.GetPtr() + pendingWords, line, sizeof(TRleRun) * static_cast<std::size_t>(words));
	pendingWords += words;
	pendingLines++;
	if (pendingLines == factor) {
		ReduceGroup(pending.GetPtr());
		pendingWords = 0;
		pendingLines = 0;
	}
}

void CHugeRLEImageCreator::AddLines(const TRleRun* chunk, int32_t bytes)
{
	if (body == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: body == nullptr", 0);
	}
	const int32_t words = bytes / static_cast<int32_t>(sizeof(TRleRun));
	if (factor == 1) {
		body->AppendRuns(chunk, words);
		return;
	}
	const TRleRun* p = chunk;
	const TRleRun* const end = chunk + words;
	while (p < end) {
		if (pendingLines == 0) {
			// A whole group in the chunk is reduced where it lies.
			const TRleRun* groupEnd = p;
			int32_t count = 0;
			while (count < factor && groupEnd < end) {
				groupEnd += lineWords(groupEnd);
				count++;
			}
			if (count == factor) {
				ReduceGroup(p);
				p = groupEnd;
				continue;
			}
		}
		const int32_t length = lineWords(p);
		addPendingLine(p, length);
		p += length;
	}
}

void CHugeRLEImageCreator::ReduceGroup(const TRleRun* group)
{
	const TRleRun* input = group;
	int32_t lines = factor;
	ZObj::CArray<TRleRun>* outputs[2] = {&work1, &work2};
	int which = 0;
	while (lines > 1) {
		TRleRun* const output = outputs[which]->GetPtr();
		TRleRun* out = output;
		const TRleRun* p = input;
		for (int32_t pair = 0; pair < lines / 2; pair++) {
			const TRleRun* a = p;
			const TRleRun* b = PAVO4::RleNextRow(a);
			p = PAVO4::RleNextRow(b);
			if ((mode & PIM_AnyBlack) != 0) {
				PAVO4::RleLinesUnion(a, b, united.GetPtr());
				out = PAVO4::RleLinesHalve(united.GetPtr(), 1, out);
			} else {
				out = RleLinesReducePair(a, b, out);
			}
		}
		input = output;
		lines /= 2;
		which = 1 - which;
	}
	body->AppendLine(input, lineWords(input));
}

// ---- Page images record

int32_t ChooseReductionShift(int32_t resolution)
{
	if (resolution == INT32_MIN) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: resolution == INT32_MIN", 0);
	}
	int32_t shift = 0;
	while (static_cast<int64_t>(resolution) > (LowestReducedResolution << (shift + 1))) {
		shift++;
	}
	return shift;
}

void CreatePageRLEImage(CHugeRLEPageImages& record, const PAVO4::CRleImage& source, int32_t resolution, uint32_t mode)
{
	CHugeRLEImage::Release(record.PageImage);
	CHugeRLEImage::Release(record.SecondImage);
	CHugeRLEImage::Release(record.ReducedImage);
	CHugeRLEImage::Release(record.TransposedReducedImage);
	record.Mode = mode;
	{
		CHugeRLEImageCreator creator;
		creator.CreateFromRleImage(source, 0, mode);
		creator.TakeBody(record.PageImage);
	}
	record.Resolution = resolution;
	record.Shift = (mode & PIM_ChooseFactor) != 0 ? ChooseReductionShift(resolution) : 0;
	record.Factor = 1 << record.Shift;
	record.ReducedResolution = resolution / record.Factor;
	record.ReducedHeight = ceilDiv(record.PageImage.Height(), record.Factor);
	record.ReducedWidth = ceilDiv(record.PageImage.Width(), record.Factor);
}

void CHugeRLEPageImages::BuildReducedImages()
{
	{
		CHugeRLEImageCreator creator;
		creator.CreateFromHugeRLEImage(PageImage, Shift, Mode | PIM_Despeckle);
		creator.TakeBody(ReducedImage);
	}
	if ((Mode & PIM_Smear) == 0) {
		transposePageImage(TransposedReducedImage, ReducedImage);
		return;
	}
	const int32_t d = std::max(1, ReducedResolution / 150);
	CHugeRLEImage::ExtendRuns(ReducedImage, d, d);
	transposePageImage(TransposedReducedImage, ReducedImage);
	CHugeRLEImage::ExtendRuns(TransposedReducedImage, d, d);
	transposePageImage(ReducedImage, TransposedReducedImage);
}

void CHugeRLEPageImages::Transpose()
{
	CHugeRLEImage transposed;
	transposePageImage(transposed, PageImage);
	PageImage = transposed;
	std::swap(ReducedImage, TransposedReducedImage);
	if (ReducedImage.IsEmpty() && !TransposedReducedImage.IsEmpty()) {
		transposePageImage(ReducedImage, TransposedReducedImage);
	}
	if (!SecondImage.IsEmpty()) {
		CHugeRLEImage second;
		transposePageImage(second, SecondImage);
		SecondImage = second;
	}
	std::swap(ReducedHeight, ReducedWidth);
}

} // namespace DAEmbed_PAVO4
