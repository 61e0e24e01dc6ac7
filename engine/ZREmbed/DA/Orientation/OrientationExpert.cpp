#include "OrientationExpert.h"

#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

namespace {

// Combined statistics at or above this settle a code; above Promising the upright code is tried on more
// lines first.
const double Settled = 0.7;
const double Promising = 0.3;
// After one line: with a best value above Clear, codes more than Margin below it are ruled out.
const double Clear = 0.55;
const double Margin = 0.45;

} // namespace

int GetOppositeOrientation(int code)
{
	ZOBJ_ASSERT(code >= 0 && code <= 3);
	return (code + 2) % 4;
}

int GetTextDirection(int code)
{
	ZOBJ_ASSERT(code >= 0 && code <= 3);
	return code % 2;
}

int GetDirectionOrientation(int direction)
{
	ZOBJ_ASSERT(direction == 0 || direction == 1);
	return direction;
}

COrientationExpert::COrientationExpert(IOrientationLayouts& layouts, CRecognizersManager& manager,
									   CProgressStage* stage)
	: layouts(layouts), manager(manager), stage(stage), geometry{}, recognition{}, candidates{}, allowed{}
{
	for (bool& flag : allowed) {
		flag = true;
	}
}

COrientationExpert::~COrientationExpert()
{
	for (COrientationCandidate*& candidate : candidates) {
		delete candidate;
	}
	// Derived statistics go before the primary ones they were turned from (they only copied from them).
	for (int code = CodeCount - 1; code >= 0; code--) {
		delete recognition[code];
	}
	for (CGeometryOrientationStatistics*& statistics : geometry) {
		delete statistics;
	}
}

bool COrientationExpert::hasCjkLanguages() const
{
	return manager.Params() != nullptr && manager.Params()->HasCjkLanguages();
}

COrientationCandidate& COrientationExpert::GetCandidate(int code)
{
	ZOBJ_ASSERT(code >= 0 && code < CodeCount);
	if (candidates[code] == nullptr) {
		CGeometryOrientationStatistics& directionGeometry = GetDirectionGeometry(GetTextDirection(code));
		CRecognitionOrientationStatistics& statistics = GetRecognitionStatistics(code);
		candidates[code] = new COrientationCandidate(code, &directionGeometry, &statistics);
	}
	return *candidates[code];
}

CGeometryOrientationStatistics& COrientationExpert::GetDirectionGeometry(int direction)
{
	ZOBJ_ASSERT(direction == 0 || direction == 1);
	if (geometry[direction] == nullptr) {
		const PAVO4::CTextLayout& layout = layouts.GetLayout(direction);
		if (hasCjkLanguages()) {
			geometry[direction] = new CCjkGeometryOrientationStatistics(direction, layout);
		} else {
			geometry[direction] = new CEuroGeometryOrientationStatistics(layouts.GetPageImage(direction), layout);
		}
	}
	return *geometry[direction];
}

CRecognitionOrientationStatistics& COrientationExpert::GetRecognitionStatistics(int code)
{
	ZOBJ_ASSERT(code >= 0 && code < CodeCount);
	if (recognition[code] != nullptr) {
		return *recognition[code];
	}
	if (hasCjkLanguages()) {
		// Every code reads the upright page's sample lines, turned.
		if (code == 0) {
			recognition[0] = new CRecognitionOrientationStatistics(layouts.GetLayout(0), manager, stage);
		} else {
			recognition[code] = new CRecognitionOrientationStatistics(GetRecognitionStatistics(0), code);
		}
	} else if (code <= 1) {
		recognition[code] = new CRecognitionOrientationStatistics(layouts.GetLayout(code), manager, stage);
	} else {
		recognition[code] =
			new CRecognitionOrientationStatistics(GetRecognitionStatistics(GetOppositeOrientation(code)), 2);
	}
	return *recognition[code];
}

double COrientationExpert::combined(int code, int n)
{
	return GetCandidate(code).ComputeScore(n);
}

double COrientationExpert::last(int code) const
{
	ZOBJ_ASSERT(candidates[code] != nullptr);
	return candidates[code]->Score();
}

void COrientationExpert::UpdateCandidateStatistics(int n)
{
	for (int code = 0; code < CodeCount; code++) {
		if (allowed[code]) {
			combined(code, n);
		}
	}
}

int COrientationExpert::FindExtremeCandidate(bool strongest) const
{
	int choice = -1;
	for (int code = 0; code < CodeCount; code++) {
		if (!allowed[code]) {
			continue;
		}
		// Ties keep the lowest code for the strongest and take the highest for the weakest.
		if (choice < 0 || (strongest ? last(code) > last(choice) : !(last(code) > last(choice)))) {
			choice = code;
		}
	}
	ZOBJ_ASSERT(choice >= 0);
	return choice;
}

int COrientationExpert::allowedCount() const
{
	int count = 0;
	for (const bool flag : allowed) {
		count += flag ? 1 : 0;
	}
	return count;
}

int COrientationExpert::Decide()
{
	return hasCjkLanguages() ? DecideByRecognition() : DecideByGeometry();
}

int COrientationExpert::DecideByRecognition()
{
	int code = 0;
	if (!manager.ManagerFlag() && TrySampleOfOne(code)) {
		return code;
	}
	if (allowed[0]) {
		const double twoLines = combined(0, 2);
		if (twoLines > Promising && (twoLines >= Settled || combined(0, 4) >= Settled)) {
			return 0;
		}
	}
	return Eliminate();
}

int COrientationExpert::DecideByGeometry()
{
	const double g0 = GetDirectionGeometry(0).GetStatistic();
	if (g0 > Promising && (combined(0, 2) >= Settled || combined(0, 4) >= Settled)) {
		return 0;
	}
	if (g0 >= Settled) {
		const int across = GetDirectionOrientation(1);
		allowed[across] = false;
		allowed[GetOppositeOrientation(across)] = false;
	} else if (GetDirectionGeometry(1).GetStatistic() >= Settled && g0 <= Promising) {
		const int along = GetDirectionOrientation(0);
		allowed[along] = false;
		allowed[GetOppositeOrientation(along)] = false;
	}
	return Eliminate();
}

bool COrientationExpert::TrySampleOfOne(int& code)
{
	if (allowedCount() < CodeCount) {
		for (int c = 0; c < CodeCount; c++) {
			if (allowed[c] && combined(c, 1) >= Settled) {
				code = c;
				return true;
			}
		}
		return false;
	} else {
		static const int UprightFirst[] = {2, 3};
		static const int QuarterFirst[] = {3, 2};
		if (combined(0, 1) >= Settled) {
			code = 0;
			return true;
		}
		if (combined(1, 1) >= Settled) {
			code = 1;
			return true;
		}
		const int* order = combined(1, 1) > combined(0, 1) ? QuarterFirst : UprightFirst;
		for (int k = 0; k < 2; k++) {
			if (combined(order[k], 1) >= Settled) {
				code = order[k];
				return true;
			}
		}
	}
	// No code reached the mark: rule out the codes far below a clear best.
	int best = 0;
	double values[CodeCount];
	for (int c = 0; c < CodeCount; c++) {
		values[c] = combined(c, 1);
		if (values[c] > values[best]) {
			best = c;
		}
	}
	if (values[best] > Clear) {
		for (int c = 0; c < CodeCount; c++) {
			if (values[c] < values[best] - Margin) {
				allowed[c] = false;
			}
		}
	}
	const int count = allowedCount();
	ZOBJ_ASSERT(count > 0);
	if (count == 1) {
		for (int c = 0; c < CodeCount; c++) {
			if (allowed[c]) {
				code = c;
			}
		}
		return true;
	}
	if (count != 2) {
		return false;
	}
	int other = -1;
	for (int c = 0; c < CodeCount && other < 0; c++) {
		if (allowed[c] && c != best) {
			other = c;
		}
	}
	ZOBJ_ASSERT(other >= 0);
	if (combined(best, 2) > combined(other, 2) + Margin) {
		code = best;
		return true;
	}
	return false;
}

int COrientationExpert::Eliminate()
{
	if (allowedCount() <= 1) {
		for (int c = 0; c < CodeCount; c++) {
			if (allowed[c]) {
				return c;
			}
		}
		return -1;
	}
	UpdateCandidateStatistics(2);
	while (allowedCount() > 2) {
		allowed[FindExtremeCandidate(false)] = false;
	}
	ZOBJ_ASSERT(allowedCount() == 2);
	UpdateCandidateStatistics(4);
	return FindExtremeCandidate(true);
}

} // namespace DAEmbed_PAVO4
