#include "BarcodesFinder.h"

#include <ZREmbed/DA/Layout/ObjectExtractor.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace DAEmbed_PAVO4 {

namespace {

// Share of the barcode search reached when the candidates are known.
const int CandidatesFoundPercent = 50;

// Reads an RLE image through the barcode engine into `letters`; gives the type read (0 for none).
int ReadImage(const PAVO4::CRleImage& image, int resolution, const CBarcodeRecognitionParams& request,
			  ZObj::CArray<TPavoChar>& letters)
{
	int type = 0;
	letters.DeleteAll();
	RecognizeBarcodeForPavo(image.Height(), image.Width(), reinterpret_cast<const ZObj::uint32*>(image.Rows()),
							image.GetDataLength(), resolution, request, letters, &type, nullptr);
	return type;
}

int64_t Area(const ZObj::CRect& r)
{
	return r.right <= r.left || r.bottom <= r.top ? 0 : static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
}

} // namespace

CDABarcodesFinder::CDABarcodesFinder(const CObjectExtractor& objects, const PAVO4::CRectRegion& searchArea)
	: objects(objects), searchArea(searchArea), page(CBarcodePage::FromExtractor(objects))
{}

TRect16 CDABarcodesFinder::SearchBox(const PAVO4::CRectRegion& area)
{
	if (area.IsEmpty()) {
		return TRect16();
	}
	int32_t left = area[0].left, right = area[0].right;
	for (int i = 1; i < area.Size(); i++) {
		left = std::min(left, area[i].left);
		right = std::max(right, area[i].right);
	}
	return TRect16(left, area[0].top, right, area[area.Size() - 1].bottom);
}

void CDABarcodesFinder::FindCandidates(const CBarcodeRecognitionParams& barcodeParams,
									   ZObj::CArray<TBarcodeHypothesis>& candidates)
{
	// No limit is set on this road: the finder filters nothing by size.
	ZObj::CPtr<CBarcodesFinderParams> params(new CBarcodesFinderParams());
	CBarcodeHypothesesFinder finder(page, *params, SearchBox(searchArea));
	finder.FindHypotheses(barcodeParams, candidates);
}

PAVO4::CBarcodeTextLine* CDABarcodesFinder::RecognizeCandidate(const TBarcodeHypothesis& candidate)
{
	const CHugeRLEPageImages& images = *objects.PageImages;
	const CHugeRLEImage& pageImage = images.PageImage;
	// A candidate reaching outside the page is read on the part inside it; one wholly outside has nothing
	// to read, and the barcode engine refuses an image without lines or columns.
	const ZObj::CRect rect = PageRect(candidate.Rect, images.Factor, pageImage.Width(), pageImage.Height());
	if (rect.right <= rect.left || rect.bottom <= rect.top) {
		return nullptr;
	}
	CHugeRLEImage cut;
	CHugeRLEImage::ExtractArea(cut, pageImage, rect);
	PAVO4::CRleImage crop;
	CHugeRLEImage::ToRleImage(crop, cut);
	CHugeRLEImage::Release(cut);
	ZObj::CArray<TPavoChar> letters;
	int type = ReadImage(crop, images.Resolution, candidate.Request, letters);
	int scale = 1;
	if (type == 0 && IsWorthEnlarging(candidate.Request, rect, images.Resolution)) {
		// Modules of two or three pixels turned off the grid lose their shape when binarized; read at twice
		// the size, the symbol's sampling has whole pixels to work with. Ink the binarization spread over
		// the module edges is then taken back by half a page pixel.
		const PAVO4::CRleImage twice = crop.EnlargeByTwo();
		scale = 2;
		type = ReadImage(twice, 2 * images.Resolution, candidate.Request, letters);
		if (type == 0) {
			type = ReadImage(ThinLeftAndTop(twice), 2 * images.Resolution, candidate.Request, letters);
		}
	}
	// Letters the engine placed are placed on the page.
	for (TPavoChar& letter : letters) {
		if (letter.Rect.Left < letter.Rect.Right && letter.Rect.Top < letter.Rect.Bottom) {
			letter.Rect.Left = letter.Rect.Left / scale + rect.left;
			letter.Rect.Right = (letter.Rect.Right + scale - 1) / scale + rect.left;
			letter.Rect.Top = letter.Rect.Top / scale + rect.top;
			letter.Rect.Bottom = (letter.Rect.Bottom + scale - 1) / scale + rect.top;
		}
	}
	return new PAVO4::CBarcodeTextLine(rect, type, letters.GetPtr(), letters.Size());
}

ZObj::CRect CDABarcodesFinder::PageRect(const TRect16& candidate, int32_t factor, int32_t width, int32_t height)
{
	ZObj::CRect rect(candidate.left * factor, candidate.top * factor, candidate.right * factor,
					 candidate.bottom * factor);
	rect.left = std::max(rect.left, 0);
	rect.top = std::max(rect.top, 0);
	rect.right = std::min(rect.right, width);
	rect.bottom = std::min(rect.bottom, height);
	return rect;
}

void CDABarcodesFinder::ReadCandidates(const ZObj::CArray<TBarcodeHypothesis>& candidates,
									   const std::function<PAVO4::CBarcodeTextLine*(const TBarcodeHypothesis&)>& read,
									   PAVO4::CTextLayout& layout)
{
	for (const TBarcodeHypothesis& candidate : candidates) {
		std::unique_ptr<PAVO4::CBarcodeTextLine> line;
		try {
			line.reset(read(candidate));
		} catch (ZObj::CException* error) {
			// Memory exhaustion and the caller's stop end the call; a broken candidate only itself.
			if (error->Kind() != ZObj::EK_Internal && error->Kind() != ZObj::EK_Check) {
				throw;
			}
			error->Delete();
			continue;
		}
		if (line != nullptr && IsAcceptedLine(candidate.Request, *line)) {
			layout.Barcodes.Add(line.release());
		}
	}
}

PAVO4::CRleImage CDABarcodesFinder::ThinLeftAndTop(const PAVO4::CRleImage& image)
{
	std::vector<PAVO4::TRleRun> out;
	const PAVO4::TRleRun terminator = {PAVO4::RleTerminatorStart, PAVO4::RleTerminatorEnd};
	const PAVO4::TRleRun* above = nullptr;
	const PAVO4::TRleRun* row = image.Rows();
	for (int y = 0; y < image.Height(); y++) {
		const PAVO4::TRleRun* next = row;
		while (!PAVO4::IsRleTerminator(*next)) {
			next++;
		}
		const PAVO4::TRleRun* a = above;
		for (const PAVO4::TRleRun* r = row; r != next; r++) {
			// The run without its first pixel, on the rows where the row above is black too.
			const int32_t start = r->Start + 1, end = r->End;
			if (start >= end) {
				continue;
			}
			if (above == nullptr) {
				out.push_back({static_cast<int16_t>(start), static_cast<int16_t>(end)});
				continue;
			}
			while (!PAVO4::IsRleTerminator(*a) && a->End <= start) {
				a++;
			}
			for (const PAVO4::TRleRun* b = a; !PAVO4::IsRleTerminator(*b) && b->Start < end; b++) {
				const int32_t s = std::max<int32_t>(start, b->Start), e = std::min<int32_t>(end, b->End);
				if (s < e) {
					out.push_back({static_cast<int16_t>(s), static_cast<int16_t>(e)});
				}
			}
		}
		out.push_back(terminator);
		above = row;
		row = next + 1;
	}
	return PAVO4::CRleImage::FromRows(out.data(), image.Height(), image.Width());
}

bool CDABarcodesFinder::IsWorthEnlarging(const CBarcodeRecognitionParams& candidateParams, const ZObj::CRect& rect,
										 int32_t resolution)
{
	// Square matrix symbols within an inch: small enough that their modules may be only a few pixels wide,
	// and cheap to read again.
	const int32_t side = std::max(rect.right - rect.left, rect.bottom - rect.top);
	return (candidateParams.TypeMask & Square2DBarcodeBits) != 0 && side <= resolution &&
		   2 * static_cast<int64_t>(side) <= PAVO4::RleMaxCoordinate;
}

bool CDABarcodesFinder::IsAcceptedLine(const CBarcodeRecognitionParams& candidateParams,
									   const PAVO4::CBarcodeTextLine& line)
{
	if (line.Type == 0) {
		return false;
	}
	if (line.Chars.Size() == 1) {
		const TPavoChar& letter = line.Chars[0];
		if (letter.Confidence == 0 && static_cast<int32_t>(letter.Code) != candidateParams.UnknownLetter) {
			return false;
		}
	}
	return true;
}

void CDABarcodesFinder::RemoveOverlappingLines(PAVO4::CTextLayout& layout)
{
	PAVO4::COwnedPtrArray<PAVO4::CBarcodeTextLine>& lines = layout.Barcodes;
	for (int n = lines.Size(); n >= 2; n--) {
		const int a = n - 1;
		for (int b = n - 2; b >= 0; b--) {
			const ZObj::CRect& ra = lines[a].Rect;
			const ZObj::CRect& rb = lines[b].Rect;
			const ZObj::CRect common(std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
									 std::min(ra.bottom, rb.bottom));
			const int64_t areaA = Area(ra), areaB = Area(rb);
			if (2 * Area(common) > std::min(areaA, areaB)) {
				lines.DeleteAt(areaB < areaA ? b : a);
				break;
			}
		}
	}
}

PAVO4::CTextLayout* CDABarcodesFinder::FindAndRecognize(const CBarcodeRecognitionParams& barcodeParams,
														CProgressStage& stage)
{
	ZObj::CArray<TBarcodeHypothesis> candidates;
	FindCandidates(barcodeParams, candidates);
	stage.SetPercent(CandidatesFoundPercent);
	stage.Callback().CheckContinue(false);
	std::unique_ptr<PAVO4::CTextLayout> layout(new PAVO4::CTextLayout());
	ReadCandidates(
		candidates, [this](const TBarcodeHypothesis& candidate) { return RecognizeCandidate(candidate); }, *layout);
	RemoveOverlappingLines(*layout);
	return layout.release();
}

} // namespace DAEmbed_PAVO4
