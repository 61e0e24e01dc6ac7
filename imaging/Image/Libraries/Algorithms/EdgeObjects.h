#pragma once
// Edge objects: the connected components of the black pixels of a bitonal run-length image, with the
// running statistics the binarizers judge them by; their collection (objects, run records, row index); the
// extractor that labels the runs of an image in one pass; and the classifier that scores the objects of a
// page or of a text line.

#include "AlgorithmsApi.h"

#include <Image/Image.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>
#include <ZObj/Tree.h>

#include <vector>

namespace Image {

class CEdgeObjectsCollection;

// Classes of an edge object.
enum TEdgeObjectClass { EOC_Rejected = 0, EOC_Doubtful = 1, EOC_Accepted = 2, EOC_Undecided = 3 };

class IMAGEALG_API CEdgeObject : public ZObj::CTree<CEdgeObject, ZObj::CTreeBase, ZObj::CTreeBase> {
public:
	CEdgeObject* MergedInto = nullptr;
	ZObj::int32 Area = 0;
	ZObj::CRect Rect{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1};
	ZObj::int32 RunCount = 0;
	ZObj::int32 TopEdgeCount = 0;
	// Badness: the classifier's penalties; 100 or more rejects.
	ZObj::int32 Score = 0;
	ZObj::int32 Class = EOC_Undecided;
	bool Tiny = false;
	// 1 + the number of other objects inside; -1 when never counted.
	ZObj::int32 NestedCounter = -1;
	ZObj::int64 BrightnessSum = 0;
	// Fixed point with 12 fraction bits; -1 when not computed.
	ZObj::int32 MeanBrightness = -1;
	bool Separator = false;
	// 2 not judged, 1 balanced, 0 unbalanced.
	ZObj::int32 ContrastBalance = 2;
	// Samples with dx > 10, dx < -10, dy > 10, dy < -10.
	ZObj::int32 GradientCounters[4] = {0, 0, 0, 0};
	bool Small = false;
	bool Marked = false;
	ZObj::int32 CoreArea = 0;
	ZObj::int32 ValueSum = 0;
	ZObj::int32 MeanValue = -1;
	ZObj::int32 ContrastPenalty = 0;
	ZObj::int32 FrameBorderCount = 0;

	int Width() const { return Rect.right - Rect.left; }
	int Height() const { return Rect.bottom - Rect.top; }

	void AddRun(const CRleStroke& run, int overlap, int y);
	void Merge(const CEdgeObject& other);
	void AddScore(int value) { Score += value; }
	void SetClass(int value) { Class = value; }
	void IncrementNestedCount() { NestedCounter = NestedCounter == -1 ? 1 : NestedCounter + 1; }
	// The number of other objects inside.
	int GetNestedCount() const { return NestedCounter == -1 ? 0 : NestedCounter - 1; }
	int ComputeMeanBrightness();
	void AddCoreArea(int n) { CoreArea += n; }
	int GetCoreArea() const { return CoreArea; }
	void SetContrastPenalty(int value)
	{
		ContrastPenalty = value;
		Score += value;
	}
	void AddFrameArea(int n) { FrameBorderCount += n; }
	int GetFrameArea() const { return FrameBorderCount; }
	void AddGradientSample(int dx, int dy);
	void UpdateBalanceVerdict();
	bool IsLargeContainer() const;
	void SetBalanceVerdict(int value) { ContrastBalance = value; }
};

// A value with 12 fraction bits rounded to an integer.
inline int RoundFixed12(int value)
{
	return (value + 2048) >> 12;
}

// One run of the collection: the run and the object owning it. A row ends with a terminator record
// (start 0x7FFF, end -1, no object).
struct CEdgeRunRecord {
	ZObj::int16 Start;
	ZObj::int16 End;
	CEdgeObject* Object;
	bool IsTerminator() const { return Start == RleTerminatorStart && End == RleTerminatorEnd; }
};

// Storage comes from the foundation's memory manager, so a collection may be filled inside the library and
// released by its user.
class IMAGEALG_API CEdgeObjectsCollection : public ZObj::CTree<ZObj::CTreeBase, CEdgeObject, ZObj::CTreeBase> {
public:
	CEdgeObjectsCollection();
	~CEdgeObjectsCollection() override;
	CEdgeObjectsCollection(const CEdgeObjectsCollection&) = delete;
	CEdgeObjectsCollection& operator=(const CEdgeObjectsCollection&) = delete;

	ZObj::CArray<CEdgeRunRecord>& Runs() { return runs; }
	const ZObj::CArray<CEdgeRunRecord>& Runs() const { return runs; }
	// Index of the first record of each row.
	const ZObj::CArray<int>& RowIndex() const { return rowIndex; }
	int RowCount() const { return rowIndex.Size(); }

	void BuildRowIndex();
	// Deletes every object and empties the run records and the row index.
	void Clear();

private:
	ZObj::CArray<CEdgeRunRecord> runs;
	ZObj::CArray<int> rowIndex;
};

// Labels the connected components of a bitonal run-length image, one pass over its rows.
class IMAGEALG_API CEdgeObjectsExtractor {
public:
	// A non-bitonal image is an internal error.
	explicit CEdgeObjectsExtractor(IImage* image);

	// Run records the image needs, terminators included.
	int GetRunCount();
	// Fills an empty collection with 8- or 4-connected components.
	void Extract(bool eightConnected, CEdgeObjectsCollection& collection);

private:
	ZObj::CPtr<IRLEImageReader> reader;
	int width;
	int height;
};

// The rectangles crossing the current row: items enter at their top and leave at their bottom.
class IMAGEALG_API CSweepLine {
public:
	explicit CSweepLine(const std::vector<ZObj::CRect>& rects);
	~CSweepLine();

	// Bit 0: an item left; bit 1: an item entered since the previous row. A negative row is an internal
	// error; a smaller row replays from row 0.
	int MoveTo(int row);
	// Indices of the active rectangles.
	std::vector<int>& Active() { return active; }
	void SortActiveByLeft();

private:
	struct CEvent {
		int Item;
		bool IsStart;
		int Key;
	};
	const std::vector<ZObj::CRect>& rects;
	std::vector<CEvent> events;
	std::vector<int> active;
	int current;
	std::size_t position;

	int step(int row);
};

class IMAGEALG_API CEdgeObjectsClassifier {
public:
	static constexpr int MinimumArea = 20;
	static constexpr int FullSizeArea = 102;
	static constexpr int RatioPenalty = 70;

	// width, height: the size of the image whose objects are classified; largeOnly: the sparse-shape
	// penalties apply only to objects longer than 32.
	CEdgeObjectsClassifier(const ZObj::CSize& imageSize, bool largeOnly);

	void Classify(CEdgeObjectsCollection& collection, bool checkLines, bool elongatedAreSeparators);
	void CountNestedObjects(CEdgeObjectsCollection& collection, int minimumArea);
	bool IsLineLike(const CEdgeObject& object, const CEdgeObjectsCollection& collection) const;
	// A text line: core rectangle all zeros means the line less a tenth on each side.
	void ClassifyLineObjects(CEdgeObjectsCollection& collection, const ZObj::CRect& core, bool useBrightness);
	void MeasureFrameBorders(CEdgeObjectsCollection& collection);

	// Penalties shared by both classifications.
	static int AreaPenalty(int area);
	static int RatioShapePenalty(double ratio);

private:
	int width;
	int height;
	bool largeOnly;
	int gridColumns;
	int gridRows;

	void score(CEdgeObjectsCollection& collection, bool checkLines, bool elongatedAreSeparators);
	void decideByNeighbourhood(CEdgeObjectsCollection& collection);
};

} // namespace Image
