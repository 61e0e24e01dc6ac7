#pragma once
// Finds the single text line expected in a small binarized region (a text area on a camera frame, a field
// given by an adapter): a row profile of the region is cut into candidate lines at valleys, pieces of one
// line are merged, candidates that look like noise, borders or multi-line texture are dropped, and the
// best remaining candidate is kept.

#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>

#include <cstdint>

// True when the rows [first, end) hold on average three or more vertical black runs per column; a width of
// 0 is a check error.
bool IsDenseBand(const PAVO4::CRleImage& image, int width, int first, int end);

class CSimpleLineExtractor {
public:
	// `image` is the region (not owned); it must outlive the extractor.
	explicit CSimpleLineExtractor(const PAVO4::CRleImage& image);

	// True when exactly one candidate line remains.
	bool Extract();
	// The row after the line's last row, and the line's height; only after Extract answered true.
	int GetLineBottom() const;
	int GetLineHeight() const;
	int CandidateCount() const { return lines.Size(); }

private:
	struct CRowProfile {
		int16_t Runs;  // black runs of the row, smoothed by a three-row median
		int16_t Black; // black pixels of the row
	};
	struct CLine {
		int Top;
		int Bottom; // exclusive
		int SearchStart;
		int SearchEnd;
		int Peak;
		int PeakRow;
		int RunSum;
		int BlackMax;
		int Height() const { return Bottom - Top; }
	};

	const PAVO4::CRleImage& image;
	int height;
	int width;
	ZObj::CFastArray<CRowProfile, 128> profile;
	ZObj::CArray<CLine> lines;

	void buildProfile();
	void cutLines();
	CLine makeLine(int start, int end, int peak, int peakRow) const;
	void recomputeBand(CLine& line) const;
	void cleanUp();
	bool mergeAdjacent();
	void mergeLines(int a, int b, bool recompute);
	void dropBorderLines();
	bool isDarkBorder(const CLine& line) const;
	void keepBestLine();
	int runs(int row) const { return profile[row].Runs; }
	int black(int row) const { return profile[row].Black; }
};
