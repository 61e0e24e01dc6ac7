#pragma once
// Free rotation of bitonal images by small angles without leaving the run-length form: each source run is a
// thin segment mapped into the target in Q15 fixed point and cut into per-row intervals; a target pixel is
// black when the intervals cover at least half of it.

#include <Image/Services/Transforms/src/TransformTools.h>

#include <vector>

namespace Image {

class CRLESmallAnglesRotator : public IRLEImageFetcher, public CStripFetcherBase {
public:
	// An angle that is not small is an internal error. The target is the bounding box of the rotated source.
	CRLESmallAnglesRotator(const IImage* source, const ZObj::rational& angle);
	// Everything outside the rotated source rectangle black instead of white.
	void SetFillOutsideBlack(bool black) { fillBlack = black; }
	void Fetch(int y, IRLEImageWriter* writer) override;

	// A covered stretch of a target row, in Q15 of a frame where pixel k spans [k, k + 1).
	struct CInterval {
		ZObj::int64 Start;
		ZObj::int64 End;
	};

private:
	struct CCorner {
		ZObj::int64 X;
		ZObj::int64 Y;
	};

	int sourceWidth;
	int sourceHeight;
	ZObj::int64 c;
	ZObj::int64 s;
	ZObj::int64 offX;
	ZObj::int64 offY;
	ZObj::int64 rowStep;
	CCorner leftmost;
	CCorner rightmost;
	CCorner topmost;
	CCorner bottommost;
	bool fillBlack;
	// The strip's rows, first row `stripStart`.
	std::vector<std::vector<CInterval>> rows;
	int stripStart;
	std::vector<CRleStroke> line;

	void addInterval(int row, ZObj::int64 start, ZObj::int64 end);
	void sourceLineRange(int start, int end, int& first, int& last) const;
	void addBorder(int start, int end, bool left);
	void addSourceRun(int a, int l, int t);
	CRleStroke* intervalsToRuns(std::vector<CInterval>& intervals, CRleStroke* out) const;
};

} // namespace Image
