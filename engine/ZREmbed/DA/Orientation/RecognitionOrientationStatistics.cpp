#include "RecognitionOrientationStatistics.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace DAEmbed_PAVO4 {

using PAVO4::CTextBlock;
using PAVO4::CTextLayout;
using PAVO4::CTextLineImage;
using ZObj::CRect;

namespace {

const int MaxSampleLines = 4;
// Recognition flags: the line mode of the sample lines, its late variant, and vertical text.
const int SampleLineFlag = 4;
const int LateSampleLineFlag = 8;
const int VerticalLineFlag = 2;
// Progress, in percent of what is left of the stage, per recognised sample line.
const int SampleLineProgress = 10;
// Bit of a block's attributes that marks vertical text.
const uint32_t VerticalTextAttribute = 0x1;
// Weights below this count as none.
const double NoWeight = 0.001;
// CJK characters that give the regularity score full weight.
const double FullCjkSample = 17;

bool IsCjkClass(uint32_t code, const ZObj::CUnicodeSet& punctuation)
{
	if (code <= 0xFFFF && punctuation.Has(static_cast<wchar_t>(code))) {
		return false;
	}
	return (code >= 0x2E80 && code <= 0xA4FF) || (code >= 0xAC00 && code <= 0xD7FF) ||
		   (code >= 0xF900 && code <= 0xFAFF);
}

// The penalty of a value outside [low, high]: its distance from the range.
double OutsidePenalty(double value, double low, double high)
{
	return value < low ? low - value : (value > high ? value - high : 0);
}

// The spread penalty of a coefficient of variation: twice its excess over 0.1.
double SpreadPenalty(double x)
{
	return x > 0.1 ? 2 * (x - 0.1) : (x < 0 ? 2 * (0 - x) : 0);
}

double RoundHalfAway(double value)
{
	return std::round(value);
}

struct TBlockExtent {
	long long Width;
	long long Height;
	long long Along; // extent along the text, 0 without region rectangles
};

TBlockExtent ExtentOf(const CTextBlock& block)
{
	const PAVO4::CRectRegion& region = block.Region;
	const bool vertical = (block.Attributes & VerticalTextAttribute) != 0;
	if (region.IsEmpty()) {
		return TBlockExtent{1, 1, 0};
	}
	long long left = region[0].left;
	long long right = region[0].right;
	for (int i = 1; i < region.Size(); i++) {
		left = std::min<long long>(left, region[i].left);
		right = std::max<long long>(right, region[i].right);
	}
	const long long height = static_cast<long long>(region.LastBottom()) - region.FirstTop();
	return TBlockExtent{std::max(1LL, right - left), std::max(1LL, height), vertical ? height : right - left};
}

long long AlongText(const CRect& rect, bool vertical)
{
	return vertical ? static_cast<long long>(rect.bottom) - rect.top : static_cast<long long>(rect.right) - rect.left;
}

} // namespace

const wchar_t* const CRecognitionOrientationStatistics::OrientationLetters =
	L"ABCDFGKLRTYabcefgkt267&?@АВГДЙКСТУФЦЩЮЯавгдйкстуфцщюя";

COrientationSampleLine::COrientationSampleLine(const CTextLineImage& line, bool vertical, IRecognizersManager& manager,
											   CProgressStage* stage, const ZObj::CUnicodeSet& letters,
											   const ZObj::CUnicodeSet& cjkPunctuation)
	: Line(line), Vertical(vertical), Evaluated(false), A(0), B(0), C(0), D(0), manager(manager), stage(stage),
	  letters(letters), cjkPunctuation(cjkPunctuation)
{}

void COrientationSampleLine::Evaluate(bool late)
{
	if (Evaluated) {
		return;
	}
	PAVO4::CTextLine result;
	const int flags = SampleLineFlag | (Vertical ? VerticalLineFlag : 0) | (late ? LateSampleLineFlag : 0);
	manager.RecognizeLine(Line, 0, flags, result);
	if (stage != nullptr) {
		stage->AddPercent(SampleLineProgress);
		stage->Callback().CheckContinue(false);
	}

	double totalWeight = 0;
	double weightedConfidence = 0;
	double totalWidth = 0;
	int cjkCount = 0;
	double sumW = 0, sumH = 0, sumWW = 0, sumHH = 0, sumV = 0;
	for (int i = 0; i < result.Chars.Size(); i++) {
		const PAVO4::CTextChar& character = result.Chars[i];
		if (character.Variants.IsEmpty()) {
			continue;
		}
		const uint32_t code = character.Variants[0].Code;
		const double q = character.Variants[0].Confidence;
		const double w = static_cast<double>(character.Rect.right) - character.Rect.left;
		const long long h = static_cast<long long>(character.Rect.bottom) - character.Rect.top;
		const int size = character.SmallLetterHeight;
		const bool cjk = IsCjkClass(code, cjkPunctuation);
		const double threshold = cjk ? 60 : 70;
		const double v = q <= threshold ? (q - threshold) / threshold : (q - threshold) / (100 - threshold);
		double weight = 0;
		if (h > size / 2 && code != 0x20) {
			ZOBJ_ASSERT(h >= 1);
			const double ratio = std::max(0.2, std::min(w / static_cast<double>(h), 2.0));
			const bool letter = cjk || (code <= 0xFFFF && letters.Has(static_cast<wchar_t>(code)));
			const double s = std::max(1, size);
			const double relativeW = RoundHalfAway(100 * w / s);
			const double relativeH = RoundHalfAway(100 * static_cast<double>(h) / s);
			const bool regularBox = cjk && relativeW >= 81 && relativeW <= 119 && relativeH >= 81 && relativeH <= 119;
			weight = (0.5 * ratio + (letter ? 1 : 0) + (regularBox ? 1 : 0)) / 2;
		}
		totalWeight += weight;
		weightedConfidence += weight * v;
		totalWidth += w;
		if (cjk) {
			cjkCount++;
			sumW += w;
			sumH += static_cast<double>(h);
			sumWW += w * w;
			sumHH += static_cast<double>(h) * static_cast<double>(h);
			sumV += v;
		}
	}

	C = 0;
	D = 0;
	if (cjkCount > 0) {
		const double k = cjkCount;
		const double meanW = sumW / k;
		const double meanH = sumH / k;
		const double deviationW = std::sqrt(std::max(0.0, sumWW / k - meanW * meanW));
		const double deviationH = std::sqrt(std::max(0.0, sumHH / k - meanH * meanH));
		const double cover = sumW / std::max(1.0, totalWidth);
		const double aspect = meanW / std::max(1.0, meanH);
		C = sumV / k - OutsidePenalty(cover, 0.9, 1.1) - OutsidePenalty(aspect, 0.75, 1.25) -
			SpreadPenalty(deviationW / std::max(0.1, meanW)) - SpreadPenalty(deviationH / std::max(0.1, meanH));
		D = k;
	}
	if (totalWeight < NoWeight) {
		A = 0;
		B = 0;
	} else {
		B = 1 - std::pow(0.9, RoundHalfAway(totalWeight));
		A = weightedConfidence / totalWeight;
	}
	Evaluated = true;
}

CRecognitionOrientationStatistics::CRecognitionOrientationStatistics(const CTextLayout& layout,
																	 IRecognizersManager& manager,
																	 CProgressStage* stage)
	: manager(manager), stage(stage), aggregated(0), statistic(0), letters(OrientationLetters)
{
	cjkPunctuation.AddRange(0x3000, 0x303F);
	cjkPunctuation.Add(0x30FC);
	ZOBJ_ASSERT(lines.IsEmpty());
	chooseSampleLines(layout);
}

CRecognitionOrientationStatistics::CRecognitionOrientationStatistics(const CRecognitionOrientationStatistics& base,
																	 int quarterTurns)
	: manager(base.manager), stage(base.stage), aggregated(0), statistic(0), letters(base.letters),
	  cjkPunctuation(base.cjkPunctuation)
{
	ZOBJ_ASSERT(quarterTurns >= 0 && quarterTurns <= 3);
	for (int i = 0; i < base.lines.Size(); i++) {
		CTextLineImage line = base.lines[i]->Line;
		bool vertical = base.lines[i]->Vertical;
		if (quarterTurns != 0) {
			if (!line.Image.IsNull()) {
				if (quarterTurns == 1) {
					line.Image.RotateRight();
				} else if (quarterTurns == 2) {
					line.Image.Rotate180();
				} else {
					line.Image.RotateLeft();
				}
			}
			if (quarterTurns != 2) {
				line.Rect = CRect(line.Rect.top, line.Rect.left, line.Rect.bottom, line.Rect.right);
				vertical = !vertical;
			}
			line.Baseline = vertical ? line.Rect.right - line.Rect.left : line.Rect.bottom - line.Rect.top;
		}
		addLine(line, vertical);
	}
}

CRecognitionOrientationStatistics::~CRecognitionOrientationStatistics()
{
	for (int i = 0; i < lines.Size(); i++) {
		delete lines[i];
	}
}

void CRecognitionOrientationStatistics::addLine(const CTextLineImage& line, bool vertical)
{
	lines.SetBufferSize(lines.Size() + 1);
	lines.Add(new COrientationSampleLine(line, vertical, manager, stage, letters, cjkPunctuation));
}

void CRecognitionOrientationStatistics::chooseSampleLines(const CTextLayout& layout)
{
	const int blockCount = layout.Blocks.Size();
	ZObj::CArray<double> weights;
	ZObj::CArray<ZObj::CArray<bool>> used;
	weights.SetSize(blockCount);
	used.SetSize(blockCount);
	for (int b = 0; b < blockCount; b++) {
		const CTextBlock& block = layout.Blocks[b];
		const long long n = block.LineImages.Size();
		const TBlockExtent extent = ExtentOf(block);
		const bool vertical = (block.Attributes & VerticalTextAttribute) != 0;
		const long long along = vertical ? extent.Height : extent.Width;
		const long long across = vertical ? extent.Width : extent.Height;
		weights[b] = static_cast<double>(along * n * n / across);
		used[b].SetSize(static_cast<int>(n));
		for (int i = 0; i < n; i++) {
			used[b][i] = false;
		}
	}
	for (int pick = 0; pick < MaxSampleLines; pick++) {
		// The heaviest block with an unused line.
		int best = -1;
		for (int b = 0; b < blockCount; b++) {
			const ZObj::CArray<bool>& marks = used[b];
			if (std::find(marks.begin(), marks.end(), false) == marks.end()) {
				continue;
			}
			if (best < 0 || weights[b] > weights[best]) {
				best = b;
			}
		}
		if (best < 0) {
			break;
		}
		const CTextBlock& block = layout.Blocks[best];
		const bool vertical = (block.Attributes & VerticalTextAttribute) != 0;
		// A layout read from a caller's buffer may hold a block with lines but no region: its extent then
		// counts as one pixel, so that the longest line wins.
		const long long blockAlong = std::max(1LL, ExtentOf(block).Along);
		// Its best line: long, and far from the block's ends and from the lines already taken.
		const ZObj::CArray<bool>& marks = used[best];
		const int n = marks.Size();
		int line = -1;
		double bestScore = 0;
		for (int i = 0; i < n; i++) {
			if (marks[i]) {
				continue;
			}
			long long distance = std::min(i + 1, n - i);
			for (int j = i - 1; j >= 0; j--) {
				if (marks[j]) {
					distance = std::min<long long>(distance, i - j);
					break;
				}
			}
			for (int j = i + 1; j < n; j++) {
				if (marks[j]) {
					distance = std::min<long long>(distance, j - i);
					break;
				}
			}
			ZOBJ_ASSERT(distance >= 1);
			const double score =
				1 - 1.0 / static_cast<double>(distance) +
				static_cast<double>(AlongText(block.LineImages[i].Rect, vertical)) / static_cast<double>(blockAlong);
			if (line < 0 || score > bestScore) {
				line = i;
				bestScore = score;
			}
		}
		ZOBJ_ASSERT(line >= 0 && !used[best][line]);
		addLine(block.LineImages[line], vertical);
		used[best][line] = true;
		weights[best] /= 2;
	}
}

double CRecognitionOrientationStatistics::aggregate(int n)
{
	double sumB = 0, sumAB = 0, sumD = 0, sumCD = 0;
	for (int i = 0; i < n; i++) {
		COrientationSampleLine& line = *lines[i];
		line.Evaluate(i >= 2);
		ZOBJ_ASSERT(line.Evaluated);
		sumB += line.B;
		sumAB += line.A * line.B;
		sumD += line.D;
		sumCD += line.C * line.D;
	}
	if (sumB < NoWeight) {
		return 0;
	}
	const double confidence = (1 - std::pow(0.93, RoundHalfAway(10 * sumB))) * sumAB / sumB;
	const double fraction = std::min(1.0, sumD / FullCjkSample);
	const double regularity = sumD < NoWeight ? -1 : sumCD / std::max(1.0, sumD);
	const double cjkScore = fraction * regularity;
	return regularity >= 0 && std::fabs(confidence) <= std::fabs(cjkScore) ? cjkScore : confidence;
}

double CRecognitionOrientationStatistics::GetStatistic(int n)
{
	n = std::min(n, lines.Size());
	if (n < 1) {
		aggregated = n;
		statistic = 0;
	} else if (n > aggregated) {
		statistic = aggregate(n);
		aggregated = n;
	}
	return statistic;
}

} // namespace DAEmbed_PAVO4
