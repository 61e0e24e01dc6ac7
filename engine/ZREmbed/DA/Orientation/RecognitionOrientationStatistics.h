#pragma once
// How well the text of a page reads in one candidate orientation: up to four sample lines of a text
// layout are recognised, turned into that orientation, and the confidences of their characters (and, for
// CJK characters, the regularity of their boxes) make one number, about -1 to 1, high when the text reads
// well. Lines are recognised only when a statistic first needs them, each at most once; derived
// statistics read the sample lines of another orientation turned by quarter turns instead of choosing
// lines again.

#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/Recognizer/Manager/RecognizersManager.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <ZObj/UnicodeSet.h>

namespace DAEmbed_PAVO4 {

// One sample line and what its recognition gave.
class COrientationSampleLine {
public:
	COrientationSampleLine(const PAVO4::CTextLineImage& line, bool vertical, IRecognizersManager& manager,
						   CProgressStage* stage, const ZObj::CUnicodeSet& letters,
						   const ZObj::CUnicodeSet& cjkPunctuation);

	// Recognises the line once (`late` marks the third and later sample lines for the recognizer) and
	// keeps the four measures below.
	void Evaluate(bool late);

	PAVO4::CTextLineImage Line;
	// The text runs top to bottom.
	bool Vertical;
	bool Evaluated;
	// Weighted mean normalised confidence of the characters and its weight.
	double A;
	double B;
	// CJK regularity score and the number of CJK characters it covers.
	double C;
	double D;

private:
	IRecognizersManager& manager;
	CProgressStage* stage;
	const ZObj::CUnicodeSet& letters;
	const ZObj::CUnicodeSet& cjkPunctuation;
};

class CRecognitionOrientationStatistics {
public:
	// Primary statistics: chooses up to four sample lines of the layout. The layout, the manager and the
	// stage (may be null) must outlive the object.
	CRecognitionOrientationStatistics(const PAVO4::CTextLayout& layout, IRecognizersManager& manager,
									  CProgressStage* stage);
	// Derived statistics: the base's sample lines turned by `quarterTurns` (0 to 3) clockwise quarter turns.
	CRecognitionOrientationStatistics(const CRecognitionOrientationStatistics& base, int quarterTurns);
	~CRecognitionOrientationStatistics();
	CRecognitionOrientationStatistics(const CRecognitionOrientationStatistics&) = delete;
	CRecognitionOrientationStatistics& operator=(const CRecognitionOrientationStatistics&) = delete;

	// The statistic over the first n sample lines (n reduced to the number of lines). A request for fewer
	// lines than already aggregated gives the larger sample's value.
	double GetStatistic(int n);

	int SampleLineCount() const { return lines.Size(); }
	const COrientationSampleLine& SampleLine(int index) const { return *lines[index]; }
	int AggregatedLineCount() const { return aggregated; }

	// Letters whose shape tells the orientation apart.
	static const wchar_t* const OrientationLetters;

private:
	IRecognizersManager& manager;
	CProgressStage* stage;
	ZObj::CArray<COrientationSampleLine*> lines;
	int aggregated;
	double statistic;
	ZObj::CUnicodeSet letters;
	ZObj::CUnicodeSet cjkPunctuation;

	void chooseSampleLines(const PAVO4::CTextLayout& layout);
	void addLine(const PAVO4::CTextLineImage& line, bool vertical);
	double aggregate(int n);
};

} // namespace DAEmbed_PAVO4
