#pragma once
// Decides how a page must be turned so that its text reads upright: the orientation code, the number of
// clockwise quarter turns (0 upright, 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn
// counter-clockwise). Each of the four candidates combines a geometry statistic of the page's lines in its
// text direction with a recognition statistic of sample lines turned into it. Everything expensive is
// built on first use, and the cheapest evidence is tried first: one recognised sample line, then two, then
// four; the page turned a quarter turn is analysed only when something of text direction 1 is needed.

#include "GeometryOrientationStatistics.h"
#include "RecognitionOrientationStatistics.h"

#include <ZREmbed/DA/Structure/OrientationScore.h>
#include <ZREmbed/EngineBase/ProgressCallback.h>
#include <ZREmbed/Recognizer/Manager/RecognizersManager.h>
#include <ZREmbed/Rle/RleImage.h>
#include <ZREmbed/TextLayout/TextLayout.h>

namespace DAEmbed_PAVO4 {

// The code of the half-turned page (2, 3, 0, 1); other codes are internal errors.
int GetOppositeOrientation(int code);
// 0 for codes whose lines run along the page's x axis (0 and 2), 1 for the others (1 and 3).
int GetTextDirection(int code);
// The code that stands for a text direction (0 -> 0, 1 -> 1).
int GetDirectionOrientation(int direction);

// The page and its text layout in text direction 0 (as given) and 1 (turned a quarter turn clockwise and
// analysed again, built on first request). Both stay valid while the source lives.
class IOrientationLayouts {
public:
	virtual ~IOrientationLayouts() {}
	virtual const PAVO4::CRleImage& GetPageImage(int direction) = 0;
	virtual const PAVO4::CTextLayout& GetLayout(int direction) = 0;
};

typedef COrientationScore<CGeometryOrientationStatistics, CRecognitionOrientationStatistics> COrientationCandidate;

class COrientationExpert {
public:
	// `layouts`, `manager` and `stage` (may be null) must outlive the expert.
	COrientationExpert(IOrientationLayouts& layouts, CRecognizersManager& manager, CProgressStage* stage);
	~COrientationExpert();
	COrientationExpert(const COrientationExpert&) = delete;
	COrientationExpert& operator=(const COrientationExpert&) = delete;

	// The orientation code of the page; call once.
	int Decide();

	static const int CodeCount = 4;

private:
	IOrientationLayouts& layouts;
	CRecognizersManager& manager;
	CProgressStage* stage;
	CGeometryOrientationStatistics* geometry[2];
	CRecognitionOrientationStatistics* recognition[CodeCount];
	COrientationCandidate* candidates[CodeCount];
	bool allowed[CodeCount];

	bool hasCjkLanguages() const;
	COrientationCandidate& GetCandidate(int code);
	CGeometryOrientationStatistics& GetDirectionGeometry(int direction);
	CRecognitionOrientationStatistics& GetRecognitionStatistics(int code);
	// The combined statistic of a code over n sample lines, kept as the candidate's last value.
	double combined(int code, int n);
	double last(int code) const;
	void UpdateCandidateStatistics(int n);
	int FindExtremeCandidate(bool strongest) const;
	int allowedCount() const;
	int DecideByRecognition();
	int DecideByGeometry();
	bool TrySampleOfOne(int& code);
	int Eliminate();
};

} // namespace DAEmbed_PAVO4
