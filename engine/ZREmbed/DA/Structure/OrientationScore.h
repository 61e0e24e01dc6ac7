#pragma once
// The combined score of one page orientation: the geometry statistic of the page and the statistic of the
// recognised lines, weighted 5 : 14, with a small prior for the upright orientation.
//
// The statistics objects belong to the orientation decision; the score only points at them. TGeometry
// offers `double GetStatistic()` (computed once, then cached) and TRecognition `double GetStatistic(int
// lineCount)` (over the first lineCount recognised lines).

namespace DAEmbed_PAVO4 {

template <class TGeometry, class TRecognition> class COrientationScore {
public:
	COrientationScore(int orientation, TGeometry* geometry, TRecognition* recognition)
		: orientation(orientation), geometry(geometry), recognition(recognition), score(0)
	{}

	int Orientation() const { return orientation; }
	double Score() const { return score; }

	// (5 G + 14 R + U) / 20 with U = 0.5 for the upright orientation and 0 for the rotations; stored and
	// returned.
	double ComputeScore(int lineCount)
	{
		const double upright = orientation == 0 ? 0.5 : 0.0;
		score = (5 * geometry->GetStatistic() + 14 * recognition->GetStatistic(lineCount) + upright) / 20;
		return score;
	}
	void Update(int lineCount) { ComputeScore(lineCount); }

private:
	int orientation;
	TGeometry* geometry;
	TRecognition* recognition;
	double score;
};

} // namespace DAEmbed_PAVO4
