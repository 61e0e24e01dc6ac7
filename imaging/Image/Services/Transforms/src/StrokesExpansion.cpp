#include "StrokesExpansion.h"

#include <ZObj/Archive.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// Every line of the source with its runs grown.
class CRleExpandStrokes : public IRLEImageFetcher, public CStripFetcherBase {
public:
	CRleExpandStrokes(const IImage* image, int expansion, bool keepApart)
		: CStripFetcherBase(image, __FILE__, __LINE__), expansion(expansion), keepApart(keepApart)
	{
		linesPerStrip = LinesPerStrip(LineBytes(CT_BW, width));
	}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		int first = 0;
		int last = 0;
		stripOf(y, height, first, last, __FILE__, __LINE__);
		CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
		for (int line = first; line < last; line++) {
			const CRleStroke* in = reader->GetLine(line);
			CRleStroke* out = writer->GetLineBuffer(line, RleLineLength(in));
			CRleStroke* end = keepApart ? DilateRleLinesSeparated(in, out, expansion, width, 1)
										: DilateRleLines(in, out, expansion, width, 1);
			reader->ReleaseLine(line);
			writer->CommitLine(line, end);
			writer->ReleaseLine(line);
		}
	}

private:
	int expansion;
	bool keepApart;
};

} // namespace

void CRLEStrokesExpansionParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	archive.Serialize(expansion);
	if (archive.IsLoading()) {
		keepApart = archive.ReadBool();
	} else {
		archive.WriteBool(keepApart);
	}
}

CPtr<IImage> CRLEStrokesExpansionTransformer::Transform(const IImage* image, const ZObj::IObject* params,
														ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	if (image->GetColorType() != CT_BW) {
		AppendOwnConverter(*this, image, params, converters);
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	const IRLEStrokesExpansionParams* expansion = CastParams<IRLEStrokesExpansionParams>(params, __FILE__, __LINE__);
	if (expansion->GetExpansion() < 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"negative expansion", 0);
	}
	CPtr<CRleExpandStrokes> fetcher(
		new CRleExpandStrokes(image, expansion->GetExpansion(), expansion->GetKeepStrokesApart()));
	CPtr<IImage> result = CachedRLEImage(fetcher->GetTargetImageInfo(), fetcher);
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CRLEStrokesExpansionTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																						const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CRLEStrokesExpansionTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*,
													CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

CPtr<IImage> ExpandBitonalStrokes(const IImage* image, int expansion, bool keepApart)
{
	CPtr<IRLEStrokesExpansionParams> params =
		ZObj::CreateObject<IRLEStrokesExpansionParams>("Image.RLEStrokesExpansionParams");
	params->SetExpansion(expansion);
	params->SetKeepStrokesApart(keepApart);
	return TransformImageByName("Image.RLEStrokesExpansionTransformer", image, params, nullptr);
}

CExpandStrokesFetcher::CExpandStrokesFetcher(const IImage* image, const std::vector<CExpansionRecord>& records,
											 bool blackStrokes)
	: mask(const_cast<IImage*>(image)), width(0), height(0), blackStrokes(blackStrokes), records(records)
{
	if (image == nullptr || image->GetColorType() != CT_BW) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"bitonal mask expected", 0);
	}
	reader = image->GetImageReader<IRLEImageReader>();
	const CSize size = ImageSize(image);
	width = size.cx;
	height = size.cy;
	const std::size_t words = static_cast<std::size_t>((width + 3) / 2 + 1);
	complement.resize(words);
	result.resize(words);
	// Active rectangles are visited by their left edges.
	std::stable_sort(this->records.begin(), this->records.end(),
					 [](const CExpansionRecord& a, const CExpansionRecord& b) { return a.Left < b.Left; });
}

void CExpandStrokesFetcher::Fetch(int y, IRLEImageWriter* writer)
{
	if (y < 0 || y >= height) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"line outside the mask", 0);
	}
	const CRleStroke* line = reader->GetLine(y);
	if (!blackStrokes) {
		ComplementRleLines(line, complement.data(), width, 1);
		line = complement.data();
	}
	// Every contribution, clipped to the line; overlapping ones unite (so rectangles that overlap cannot
	// produce runs out of order), empty ones are dropped.
	std::vector<std::pair<int, int>> pieces;
	for (const CRleStroke* stroke = line; !IsRleTerminator(*stroke); stroke++) {
		for (const CExpansionRecord& record : records) {
			if (y < record.Top || y >= record.Bottom || record.Right <= stroke->Start || record.Left >= stroke->End) {
				continue;
			}
			const int start = std::max({record.Left, stroke->Start - record.Radius, 0});
			const int end = std::min({stroke->End + record.Radius, record.Right, width});
			if (start < end) {
				pieces.emplace_back(start, end);
			}
		}
	}
	std::sort(pieces.begin(), pieces.end());
	CRleStroke* out = result.data();
	int runStart = 0;
	int runEnd = -1;
	for (const auto& piece : pieces) {
		if (piece.first > runEnd) {
			if (runEnd > runStart) {
				*out++ = MakeRleStroke(runStart, runEnd);
			}
			runStart = piece.first;
		}
		runEnd = std::max(runEnd, piece.second);
	}
	if (runEnd > runStart) {
		*out++ = MakeRleStroke(runStart, runEnd);
	}
	*out++ = RleTerminator();
	reader->ReleaseLine(y);
	CRleStroke* buffer = writer->GetLineBuffer(y);
	CRleStroke* end =
		blackStrokes ? CopyRleLine(result.data(), buffer) : ComplementRleLines(result.data(), buffer, width, 1);
	writer->CommitLine(y, end);
	writer->ReleaseLine(y);
}

namespace {

const ZObj::CSerializableClassRegistration<CRLEStrokesExpansionParams>
	paramsRegistration("Image.RLEStrokesExpansionParams");
const ZObj::CClassRegistration<CRLEStrokesExpansionTransformer>
	transformerRegistration("Image.RLEStrokesExpansionTransformer");

} // namespace

} // namespace Image
