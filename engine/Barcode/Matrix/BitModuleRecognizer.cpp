#include "BitModuleRecognizer.h"

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

// Sum of the weights 1 + min(x - left, right - x, dy) over x in [from, to), with dy the row's own distance
// to the top or bottom edge; the weights of a row are the smaller of a pyramid in x and the row's cap.
long long rowWeight(int from, int to, int left, int right, int cap)
{
	long long sum = 0;
	for (int x = from; x < to; x++) {
		int w = x - left;
		if (right - x < w) {
			w = right - x;
		}
		if (cap < w) {
			w = cap;
		}
		sum += 1 + w;
	}
	return sum;
}

} // namespace

CBitModuleRecognizer::CBitModuleRecognizer(const CRLEImageHolder& image_) : image(image_)
{
	if (image.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"bit module recognizer without an image", 0);
	}
	BuildLineIndex();
}

void CBitModuleRecognizer::BuildLineIndex()
{
	const TRunWord* line = image->Runs();
	const TRunWord* end = image->Runs() + image->RunWords;
	lineIndex.reserve(static_cast<size_t>(image->LineCount));
	for (int y = 0; y < image->LineCount; y++) {
		lineIndex.push_back(line);
		line = SkipRleLines(line, end, 1);
	}
}

int CBitModuleRecognizer::Recognize(int left, int top, int right, int bottom) const
{
	if (left < 0 || top < 0 || right > image->Width || bottom > image->LineCount || left >= right || top >= bottom) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"module cell outside the image", left);
	}
	long long total = 0, balance = 0;
	for (int y = top; y < bottom; y++) {
		const int cap = y - top < bottom - y ? y - top : bottom - y;
		const long long rowTotal = rowWeight(left, right, left, right, cap);
		long long black = 0;
		for (const TRunWord* run = lineIndex[y]; *run != RleLineEnd; run++) {
			const int from = RunStart(*run) > left ? RunStart(*run) : left;
			const int to = RunEnd(*run) < right ? RunEnd(*run) : right;
			if (from < to) {
				black += rowWeight(from, to, left, right, cap);
			}
		}
		total += rowTotal;
		balance += 2 * black - rowTotal;
	}
	// 100 * balance / total, rounded half away from zero.
	const long long scaled = 100 * balance;
	return static_cast<int>(scaled > 0 ? (scaled + total / 2) / total : (scaled - total / 2) / total);
}

} // namespace Barcodes_PAVO4
