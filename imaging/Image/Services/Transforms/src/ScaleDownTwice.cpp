#include "ScaleDownTwice.h"

#include <Image/Services/Core/src/ImageInfoImpl.h>
#include <ZObj/Archive.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// A change of the count of black pixels per column pair at a pair index.
struct CPairStep {
	int Pair;
	int Delta;
};

void addPairCount(int first, int end, int count, std::vector<CPairStep>& steps)
{
	steps.push_back(CPairStep{first, count});
	steps.push_back(CPairStep{end, -count});
}

// Runs become steps of the per-pair count of black pixels: only a run's first and last pair can hold one.
void addPairSteps(const CRleStroke* runs, std::vector<CPairStep>& steps)
{
	for (; !IsRleTerminator(*runs); runs++) {
		const int start = runs->Start;
		const int end = runs->End;
		if (start >= end) {
			continue;
		}
		const int firstPair = start / 2;
		const int lastPair = (end - 1) / 2;
		if (firstPair == lastPair) {
			addPairCount(firstPair, firstPair + 1, end - start, steps);
			continue;
		}
		addPairCount(firstPair, firstPair + 1, 2 - (start & 1), steps);
		if (lastPair > firstPair + 1) {
			addPairCount(firstPair + 1, lastPair, 2, steps);
		}
		addPairCount(lastPair, lastPair + 1, 2 - (end & 1), steps);
	}
}

class CRleScaleDownTwice : public IRLEImageFetcher {
public:
	CRleScaleDownTwice(const IImage* image, int resultWidth, int resultHeight, int minBlack)
		: source(const_cast<IImage*>(image)), resultWidth(resultWidth), resultHeight(resultHeight), minBlack(minBlack)
	{
		CheckImageArgument(image, __FILE__, __LINE__);
		const CSize size = ImageSize(image);
		sourceHeight = size.cy;
		if (minBlack < 1 || minBlack > 4) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"minimum black count outside 1 to 4", 0);
		}
		if (resultWidth != (size.cx + 1) / 2 || resultHeight != (size.cy + 1) / 2) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"result size does not halve the source", 0);
		}
		// The strip of this fetcher holds 262144 bytes, not the 260000 of the others.
		const int lineBytes = 4 * ((resultWidth + 3) / 2);
		linesPerStrip = std::max(1, 262144 / lineBytes);
	}
	void Fetch(int y, IRLEImageWriter* writer) override
	{
		if (y < 0 || y >= resultHeight || writer == nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"line outside the result or no writer", 0);
		}
		const CPtr<IRLEImageReader> reader = source->GetImageReader<IRLEImageReader>();
		const int first = y / linesPerStrip * linesPerStrip;
		const int last = std::min(first + linesPerStrip, resultHeight);
		for (int j = first; j < last; j++) {
			const bool pair = 2 * j + 1 < sourceHeight;
			const CRleStroke* upper = reader->GetLine(2 * j);
			const CRleStroke* lower = pair ? reader->GetLine(2 * j + 1) : EmptyRleLine();
			CRleStroke* out = writer->GetLineBuffer(j, RleLineCapacity(resultWidth));
			CRleStroke* end = HalveRleRowsAtLeast(upper, lower, minBlack, out);
			writer->CommitLine(j, end);
			writer->ReleaseLine(j);
			reader->ReleaseLine(2 * j);
			if (pair) {
				reader->ReleaseLine(2 * j + 1);
			}
		}
	}

private:
	CPtr<IImage> source;
	int sourceHeight;
	int resultWidth;
	int resultHeight;
	int minBlack;
	int linesPerStrip;
};

} // namespace

CRleStroke* HalveRleRowsAtLeast(const CRleStroke* upper, const CRleStroke* lower, int minBlack, CRleStroke* out)
{
	thread_local std::vector<CPairStep> steps;
	steps.clear();
	addPairSteps(upper, steps);
	addPairSteps(lower, steps);
	std::sort(steps.begin(), steps.end(), [](const CPairStep& a, const CPairStep& b) { return a.Pair < b.Pair; });
	int count = 0;
	int open = -1;
	CRleStroke* next = out;
	for (std::size_t i = 0; i < steps.size();) {
		const int pair = steps[i].Pair;
		for (; i < steps.size() && steps[i].Pair == pair; i++) {
			count += steps[i].Delta;
		}
		if (count >= minBlack && open < 0) {
			// A run that touches the previous one continues it.
			if (next != out && next[-1].End == pair) {
				open = (--next)->Start;
			} else {
				open = pair;
			}
		} else if (count < minBlack && open >= 0) {
			*next++ = MakeRleStroke(open, pair);
			open = -1;
		}
	}
	*next++ = RleTerminator();
	return next;
}

void CScaleDownTwiceParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	archive.Serialize(minBlackPixels);
}

CPtr<IImage> CScaleDownTwiceTransformer::Transform(const IImage* image, const ZObj::IObject* params,
												   ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	const CPtr<IImageInfo> sourceInfo = image->GetImageInfo();
	CSize size;
	GetResultSize(ImageSize(image), params, size);
	switch (image->GetColorType()) {
	case CT_Gray:
	case CT_RGB: {
		const CPtr<IStretchParams> stretch = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
		stretch->SetSize(size, GetResultResolution(sourceInfo->GetHorizontalResolution()),
						 GetResultResolution(sourceInfo->GetVerticalResolution()));
		stretch->SetStretchMethod(0);
		return TransformImageByName("Image.StretchTransformer", image, stretch, converters);
	}
	case CT_BW: {
		const int minBlack = CastParams<IScaleDownTwiceParams>(params, __FILE__, __LINE__)->GetMinBlackPixels();
		CPtr<CImageInfo> halved(new CImageInfo(ResizedImageInfo(sourceInfo, size.cx, size.cy, false), true));
		halved->SetHorizontalResolution(GetResultResolution(sourceInfo->GetHorizontalResolution()));
		halved->SetVerticalResolution(GetResultResolution(sourceInfo->GetVerticalResolution()));
		const CPtr<CRleScaleDownTwice> fetcher(new CRleScaleDownTwice(image, size.cx, size.cy, minBlack));
		CPtr<IImage> result = CachedRLEImage(halved, fetcher);
		AppendOwnConverter(*this, image, params, converters);
		return result;
	}
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
}

CPtr<ICoordinatesConverter> CScaleDownTwiceTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																				   const ZObj::IObject* params) const
{
	CSize size;
	GetResultSize(sourceSize, params, size);
	return CreateConvertersCreator()->CreateStretchConverter(sourceSize, size);
}

bool CScaleDownTwiceTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	if (sourceSize.cx < 1 || sourceSize.cy < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"empty source", 0);
	}
	resultSize = CSize((sourceSize.cx + 1) / 2, (sourceSize.cy + 1) / 2);
	return true;
}

namespace {

const ZObj::CSerializableClassRegistration<CScaleDownTwiceParams> paramsRegistration("Image.ScaleDownTwiceParams");
const ZObj::CClassRegistration<CScaleDownTwiceTransformer> transformerRegistration("Image.ScaleDownTwiceTransformer");

} // namespace

} // namespace Image
