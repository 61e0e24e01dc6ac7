#pragma once
// Black connected areas of a run-length page, labelled row by row on runs (never on pixels). The texture
// analysis labels the page many times (whole page, candidate rectangles, cleaned areas); every labelling
// hands each area, once no run of the latest row touches it, to a processor that looks at it and deletes
// it. Areas are cells of the calling thread's area pool, so a page with tens of thousands of specks causes
// no general heap traffic: whoever labels installs a pool for the duration of its work
// (CSimpleConnAreaPoolScope).

#include <ZREmbed/Rle/RleLines.h>

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>
#include <ZObj/List.h>
#include <ZObj/MemoryManagers.h>
#include <ZObj/Rect.h>

#include <climits>
#include <cstdint>

namespace DAEmbed_PAVO4 {

using PAVO4::TRleRun;

// The rows of a run-length image (rows stored one after another, each closed by the terminator) with a
// table of row starts, so that any row is reached at once. The view does not own the rows.
class CRleRowsView {
public:
	CRleRowsView() : width(0) {}
	// `rows` holds `height` rows of an image `width` pixels wide.
	CRleRowsView(const TRleRun* rows, int height, int width);
	CRleRowsView(const CRleRowsView& other) : width(other.width) { other.starts.CopyTo(starts); }
	CRleRowsView& operator=(const CRleRowsView& other)
	{
		width = other.width;
		other.starts.CopyTo(starts);
		return *this;
	}

	int Width() const { return width; }
	int Height() const { return starts.Size() == 0 ? 0 : starts.Size() - 1; }
	// Row y, 0 <= y < Height().
	const TRleRun* Row(int y) const { return starts[y]; }
	// Runs stored over all rows (terminators not counted).
	int RunCount() const;

private:
	// Height + 1 entries: every row's start, then the position behind the last row.
	ZObj::CArray<const TRleRun*> starts;
	int width;
};

class CSimpleConnArea;

// The calling thread's current area pool (the allocation policy of CSimpleConnArea): the pool installed
// in the recognition-engine module's thread context. No pool installed is an internal error.
struct CSimpleConnAreaBlockManagerCreator {
	static ZObj::IMemoryManager* Manager();
};

// Installs a fresh area pool (4000 areas a page) as the thread's current one for its lifetime and puts
// the previous one back when it ends, also when an exception passes. Every area taken from it must be
// deleted before it ends.
class CSimpleConnAreaPoolScope {
public:
	CSimpleConnAreaPoolScope();
	~CSimpleConnAreaPoolScope();
	CSimpleConnAreaPoolScope(const CSimpleConnAreaPoolScope&) = delete;
	CSimpleConnAreaPoolScope& operator=(const CSimpleConnAreaPoolScope&) = delete;

	int AreasInUse() const { return pool.CellsInUse(); }

	static const int AreasPerPage = 4000;

private:
	ZObj::CBlockManager pool;
	void** slot;
	void* previous;
};

class CSimpleConnAreaList;

// One black connected area: its bounding rectangle (right and bottom exclusive), its black pixel count and,
// once merged into another area, the area it went into.
class CSimpleConnArea : public ZObj::CListNode<CSimpleConnArea, CSimpleConnAreaList>,
						public ZObj::CRect,
						public ZObj::CAllocatedOn<CSimpleConnAreaBlockManagerCreator> {
public:
	// The empty rectangle that every run's extent replaces.
	CSimpleConnArea() : ZObj::CRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN), MergedInto(nullptr), PixelCount(0) {}
	// A copy of the rectangle and pixel count, unlinked and unmerged.
	CSimpleConnArea(const ZObj::CRect& rect, int pixelCount)
		: ZObj::CRect(rect), MergedInto(nullptr), PixelCount(pixelCount)
	{}

	// The end of the MergedInto chain.
	CSimpleConnArea* Root()
	{
		CSimpleConnArea* area = this;
		while (area->MergedInto != nullptr) {
			area = area->MergedInto;
		}
		return area;
	}

	CSimpleConnArea* MergedInto;
	int PixelCount;
};

// Owns its areas: deleting the list deletes every area still in it.
class CSimpleConnAreaList : public ZObj::CList<CSimpleConnArea> {};

// Which runs of two neighbouring rows join. The tracker asks only about pairs that touch in the
// 8-neighbour sense (prev.End >= next.Start and prev.Start <= next.End).
class CConnectedChecker {
public:
	virtual ~CConnectedChecker() {}
	virtual bool AreConnected(const TRleRun& prev, const TRleRun& next) const = 0;
};

// The runs share a column.
class CConnected4Checker : public CConnectedChecker {
public:
	bool AreConnected(const TRleRun& prev, const TRleRun& next) const override
	{
		return prev.Start < next.End && next.Start < prev.End;
	}
};

// Diagonal contact is enough.
class CConnected8Checker : public CConnectedChecker {
public:
	bool AreConnected(const TRleRun&, const TRleRun&) const override { return true; }
};

// The runs share a column and neither is a single pixel: dots and one-pixel strokes stay apart.
class CConnectedSinglePixelChecker : public CConnectedChecker {
public:
	bool AreConnected(const TRleRun& prev, const TRleRun& next) const override
	{
		return next.End - next.Start >= 2 && prev.End - prev.Start >= 2 && prev.Start < next.End &&
			   next.Start < prev.End;
	}
};

// Receiver of closed areas. ProcessObjects gets root areas that no later row can reach and must leave the
// list empty.
class CConnectedObjectsProcessor {
public:
	virtual ~CConnectedObjectsProcessor() {}
	virtual void ProcessObjects(CSimpleConnAreaList& areas) = 0;
	// Told after each stripe of rows (CSimpleConnAreaTracker::Run); nothing by default.
	virtual void OnStripeDone(int) {}
};

// A processor that deletes the areas it receives. Derived processors look at the areas first and then
// call this ProcessObjects to delete them.
class CConnectedObjectsDestructor : public CConnectedObjectsProcessor {
public:
	void ProcessObjects(CSimpleConnAreaList& areas) override { areas.DeleteAll(); }
};

// One run of a labelled row and the area that owns it; the terminator element has the pair (0x7FFF, -1).
struct TAreaLabelledRun {
	int16_t Start;
	int16_t End;
	CSimpleConnArea* Area;
};

inline bool IsLabelledTerminator(const TAreaLabelledRun& run)
{
	return run.Start == PAVO4::RleTerminatorStart && run.End == PAVO4::RleTerminatorEnd;
}

// Labels rows one after another. Internal mode keeps the last two labelled rows in two arrays; external
// mode writes all labelled rows one after another into the caller's buffer (Init).
class CSimpleConnAreaTracker {
public:
	CSimpleConnAreaTracker();
	CSimpleConnAreaTracker(const CSimpleConnAreaTracker&) = delete;
	CSimpleConnAreaTracker& operator=(const CSimpleConnAreaTracker&) = delete;

	// New areas go to the end of `collect`. With `externalRows` null the tracker works in internal mode;
	// otherwise the buffer must have room for one element per run and per row of everything added.
	void Init(CSimpleConnAreaList& collect, int width, TAreaLabelledRun* externalRows,
			  const CConnectedChecker& checker);
	// Labels `row` as row RowIndex into CurRow, folds merged areas into their roots and advances; gives the
	// position behind the row's terminator.
	const TRleRun* AddRow(const TRleRun* row);
	// Labels `row` against `previous` into `out` (terminator included). Gives whether two areas merged;
	// `behind` receives the position behind the input row's terminator.
	bool LabelRow(const TAreaLabelledRun* previous, const TRleRun* row, TAreaLabelledRun* out, int y,
				  const TRleRun** behind);
	// Hands the closed areas to the processor; called right after row y was added. Areas of the row just
	// added stay unless y is the rectangle's last row (y >= bottom - 1).
	void Flush(CConnectedObjectsProcessor& processor, int y, int bottom);
	// Labels the rows of `rect` (clipped to its columns), in stripes aligned to multiples of `cellSize`,
	// flushing every 32 rows and at every stripe end; gives LiveAreaCount.
	int Run(int cellSize, const CRleRowsView& image, const ZObj::CRect& rect, CConnectedObjectsProcessor& processor);
	// External mode: points every element stored in the buffer at its root area and deletes DeadAreas.
	void RepointExternalRows();

	int LiveAreaCount;
	CSimpleConnAreaList* CollectList;
	TAreaLabelledRun* ExternalRows;
	TAreaLabelledRun* CurRow;
	TAreaLabelledRun* PrevRow;
	int RowIndex;
	const CConnectedChecker* Checker;
	CSimpleConnAreaList DeadAreas;

private:
	static const int InlineRowRoom = 2048;
	ZObj::CFastArray<TAreaLabelledRun, InlineRowRoom> rowArrays[2];
	TAreaLabelledRun emptyRow;
};

// Labels the 4- (or 8-) connected black areas of `image` inside `rect` and hands them to the processor;
// gives the number of areas left alive (see CSimpleConnAreaTracker::Run). Areas that no processor took
// are deleted. Needs an installed area pool.
int LabelAreas4(int cellSize, const CRleRowsView& image, CConnectedObjectsProcessor& processor,
				const ZObj::CRect& rect);
int LabelAreas8(int cellSize, const CRleRowsView& image, CConnectedObjectsProcessor& processor,
				const ZObj::CRect& rect);

} // namespace DAEmbed_PAVO4
