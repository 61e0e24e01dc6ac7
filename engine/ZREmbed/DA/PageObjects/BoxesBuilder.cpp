#include "BoxesBuilder.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using ZObj::CArray;
using ZObj::CRect;

namespace {

// Lines are lengthened by this much at both ends, so that lines that almost meet still close a corner.
const int LineExtension = 10;
// Two line centres at most this far apart are a double line; a gap up to this long is short.
const int DoubleLineDistance = 10;
// Rectangles narrower or lower than this between line centres are not boxes.
const int MinimumBoxSize = 11;
// Rectangles whose edges continue each other within this many pixels touch.
const int TouchTolerance = 5;
// Touching groups of at least this many rectangles are tables, not boxes.
const int TableGroupSize = 4;

enum TDirection { D_Down = 0, D_Left = 1, D_Up = 2, D_Right = 3 };

// A grid side: covered by a line, and marked (part of a found box) or blocked (a dead end) separately for
// the two walking directions along it. `firstDirection` is the direction served by the first flag of each
// pair; every other direction uses the second.
class CBBSide {
public:
	bool Covered = false;

	bool IsMarked(int direction) const { return marked[flagIndex(direction)]; }
	void Mark(int direction) { marked[flagIndex(direction)] = true; }
	bool IsBlocked(int direction) const { return blocked[flagIndex(direction)]; }
	void Block(int direction) { blocked[flagIndex(direction)] = true; }

protected:
	explicit CBBSide(int firstDirection) : firstDirection(firstDirection) {}

private:
	int firstDirection;
	bool marked[2] = {false, false};
	bool blocked[2] = {false, false};

	int flagIndex(int direction) const { return direction == firstDirection ? 0 : 1; }
};

// The part of a horizontal line between two neighbouring vertical lines; its first flags serve walks to
// the left.
class CBBHorSide : public CBBSide {
public:
	CBBHorSide() : CBBSide(D_Left) {}
};

// The part of a vertical line between two neighbouring horizontal lines; its first flags serve walks up.
class CBBVerSide : public CBBSide {
public:
	CBBVerSide() : CBBSide(D_Up) {}
};

class CBBSideGrid {
public:
	CBBSideGrid(int rows, int columns) : rows(rows), columns(columns)
	{
		ZOBJ_ASSERT(rows >= 2 && columns >= 2);
		horizontal.SetSize(rows * (columns - 1));
		vertical.SetSize((rows - 1) * columns);
	}
	int Rows() const { return rows; }
	int Columns() const { return columns; }
	// Horizontal line r between vertical lines c and c + 1.
	CBBHorSide& Hor(int r, int c) { return horizontal[r * (columns - 1) + c]; }
	// Vertical line c between horizontal lines r and r + 1.
	CBBVerSide& Ver(int r, int c) { return vertical[r * columns + c]; }

	// The side leaving node (r, c) in a direction, or none when the step leaves the grid.
	CBBSide* SideFrom(int r, int c, int direction)
	{
		switch (direction) {
		case D_Down:
			return r + 1 < rows ? &Ver(r, c) : nullptr;
		case D_Up:
			return r > 0 ? &Ver(r - 1, c) : nullptr;
		case D_Right:
			return c + 1 < columns ? &Hor(r, c) : nullptr;
		default:
			return c > 0 ? &Hor(r, c - 1) : nullptr;
		}
	}
	bool IsAllowed(int r, int c, int direction)
	{
		const CBBSide* side = SideFrom(r, c, direction);
		return side != nullptr && side->Covered && !side->IsMarked(direction) && !side->IsBlocked(direction);
	}

private:
	int rows;
	int columns;
	CArray<CBBHorSide> horizontal;
	CArray<CBBVerSide> vertical;
};

void stepNode(int direction, int& r, int& c)
{
	switch (direction) {
	case D_Down:
		r++;
		break;
	case D_Left:
		c--;
		break;
	case D_Up:
		r--;
		break;
	default:
		c++;
		break;
	}
}

int intervalOverlap(int a0, int a1, int b0, int b1)
{
	return std::max(0, std::min(a1, b1) - std::max(a0, b0));
}

void collectPositions(const CBBSeparatorLineList& lines, CArray<CBBPosition>& positions)
{
	for (const CBBSeparatorLine& line : lines) {
		positions.Add(CBBPosition{line.AcrossMin, line.AcrossMax});
	}
}

// Double lines: where two lines lie at most DoubleLineDistance apart and the next line beyond them is
// farther, the short sides between the two take the coverage of the long sides next to them. `side(r, k)`
// is the side in gap k between lines k and k + 1 on crossing line r.
template <class TSide> void bridgeDoubleLines(const CArray<CBBPosition>& positions, int crossingLines, TSide side)
{
	const int n = positions.Size();
	if (n < 3) {
		return;
	}
	auto distance = [&](int k) { return positions[k + 1].Centre() - positions[k].Centre(); };
	for (int k = 0; k + 2 < n; k++) {
		if (distance(k) <= DoubleLineDistance && distance(k + 1) > DoubleLineDistance) {
			for (int r = 0; r < crossingLines; r++) {
				if (!side(r, k).Covered && side(r, k + 1).Covered) {
					side(r, k).Covered = true;
				}
			}
		}
	}
	for (int k = 1; k + 1 < n; k++) {
		if (distance(k) <= DoubleLineDistance && distance(k - 1) > DoubleLineDistance) {
			for (int r = 0; r < crossingLines; r++) {
				if (!side(r, k).Covered && side(r, k - 1).Covered) {
					side(r, k).Covered = true;
				}
			}
		}
	}
}

struct TCorner {
	int Row;
	int Column;
	int Direction;
};

// Follows covered sides clockwise from every node in row order and collects the closed rectangles.
class CContourWalk {
public:
	CContourWalk(CBBSideGrid& grid, const CArray<CBBPosition>& x, const CArray<CBBPosition>& y) : grid(grid), x(x), y(y)
	{}

	void Run(CArray<CRect>& found)
	{
		int r = 0;
		int c = 0;
		bool skip = false;
		path.Add(TCorner{0, 0, D_Right});
		// Every iteration records a corner, moves, closes a loop or blocks sides for good; this bound only
		// guards against a hang on a grid the walk was not meant for.
		const long long sides = 2LL * grid.Rows() * grid.Columns();
		long long budget = 64 * (sides + 4) * (grid.Rows() + grid.Columns() + 4);
		while (budget-- > 0) {
			const TCorner last = path.Last();
			if (r == last.Row && c == last.Column) {
				if (!skip && path.Size() >= 5 && closeLoop(found, r, c, skip)) {
					continue;
				}
			} else if (!skip) {
				const int turn = (last.Direction + 1) % 4;
				if (grid.IsAllowed(r, c, turn)) {
					path.Add(TCorner{r, c, turn});
					continue;
				}
			}
			if (grid.IsAllowed(r, c, last.Direction)) {
				stepNode(last.Direction, r, c);
				skip = false;
				continue;
			}
			// Dead end: the run from the last corner is blocked for its direction only.
			blockRun(last, r, c);
			skip = false;
			if (path.Size() == 1) {
				if (c + 1 < grid.Columns()) {
					c++;
				} else {
					r++;
					c = 0;
				}
				if (r >= grid.Rows()) {
					return;
				}
				path.DeleteAll();
				path.Add(TCorner{r, c, D_Right});
			} else {
				path.DeleteLast();
				r = last.Row;
				c = last.Column;
			}
		}
	}

private:
	CBBSideGrid& grid;
	const CArray<CBBPosition>& x;
	const CArray<CBBPosition>& y;
	CArray<TCorner> path;

	void blockRun(const TCorner& from, int r, int c)
	{
		int row = from.Row;
		int column = from.Column;
		while (row != r || column != c) {
			CBBSide* side = grid.SideFrom(row, column, from.Direction);
			ZOBJ_ASSERT(side != nullptr);
			side->Block(from.Direction);
			stepNode(from.Direction, row, column);
		}
	}

	static bool isOnLineBeyond(const TCorner& f, const TCorner& l)
	{
		switch (f.Direction) {
		case D_Down:
			return l.Column == f.Column && f.Row <= l.Row;
		case D_Left:
			return l.Row == f.Row && f.Column >= l.Column;
		case D_Up:
			return l.Column == f.Column && f.Row >= l.Row;
		default:
			return l.Row == f.Row && f.Column <= l.Column;
		}
	}

	void markSides(int top, int left, int bottom, int right)
	{
		for (int c = left; c < right; c++) {
			grid.Hor(top, c).Mark(D_Right);
			grid.Hor(bottom, c).Mark(D_Left);
		}
		for (int r = top; r < bottom; r++) {
			grid.Ver(r, right).Mark(D_Down);
			grid.Ver(r, left).Mark(D_Up);
		}
	}

	// Loop test on the last corner's node; true when the path closed a loop (kept as a rectangle or not).
	bool closeLoop(CArray<CRect>& found, int& r, int& c, bool& skip)
	{
		const int n = path.Size();
		const TCorner l = path[n - 1];
		const TCorner f = path[n - 5];
		ZOBJ_ASSERT(f.Direction == l.Direction);
		if (!isOnLineBeyond(f, l)) {
			return false;
		}
		const TCorner opposite = path[n - 3];
		const int top = std::min(l.Row, opposite.Row);
		const int bottom = std::max(l.Row, opposite.Row);
		const int left = std::min(l.Column, opposite.Column);
		const int right = std::max(l.Column, opposite.Column);
		const CRect rect(x[left].Centre(), y[top].Centre(), x[right].Centre(), y[bottom].Centre());
		const bool kept = rect.Width() >= MinimumBoxSize && rect.Height() >= MinimumBoxSize;
		if (kept) {
			found.Add(rect);
			markSides(top, left, bottom, right);
		}
		// Back to the loop's second corner, heading on in the first corner's direction.
		const TCorner second = path[n - 4];
		path.SetSize(n - 4);
		r = second.Row;
		c = second.Column;
		skip = !kept;
		return true;
	}
};

bool touches(const CRect& a, const CRect& b)
{
	if ((a.right == b.left || a.left == b.right) && a.top < b.bottom && b.top < a.bottom) {
		return true;
	}
	if ((a.top == b.bottom || a.bottom == b.top) && a.left < b.right && b.left < a.right) {
		return true;
	}
	if ((a.left == b.left || a.right == b.right) && a.top - TouchTolerance < b.bottom + TouchTolerance &&
		b.top - TouchTolerance < a.bottom + TouchTolerance) {
		return true;
	}
	return (a.top == b.top || a.bottom == b.bottom) && a.right + TouchTolerance > b.left - TouchTolerance &&
		   a.left - TouchTolerance < b.right + TouchTolerance;
}

bool isInside(const CRect& inner, const CRect& outer)
{
	return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
		   inner.bottom <= outer.bottom;
}

bool rectLess(const CRect& a, const CRect& b)
{
	if (a.left != b.left) {
		return a.left < b.left;
	}
	if (a.top != b.top) {
		return a.top < b.top;
	}
	if (a.right != b.right) {
		return a.right < b.right;
	}
	return a.bottom < b.bottom;
}

bool rectEqual(const CRect& a, const CRect& b)
{
	return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The found rectangles as a graph whose edges join touching rectangles; its components tell boxes
// (touching nothing, or in groups below TableGroupSize) from the rectangles of tables.
class CBBRectGraph {
public:
	explicit CBBRectGraph(const CArray<CRect>& found) : found(found) {}

	void Split(CArray<CRect>& boxes, CArray<CRect>& groups)
	{
		FindTouchingPairs();
		BuildNodes();
		CollectIsolated(boxes);
		LinkNeighbours();
		NumberComponents();
		Output(boxes, groups);
	}

private:
	struct TNode {
		CRect Rect;
		// How many found rectangles this node stands for (equal rectangles share a node).
		int Count = 0;
		CArray<int> Neighbours;
		int Component = -1;
	};

	const CArray<CRect>& found;
	// Touching pairs, as indexes into `found`.
	CArray<int> pairs;
	// The distinct rectangles that appear in pairs, sorted, so that the map from rectangle to node is a
	// binary search.
	CArray<TNode> nodes;
	// Node indexes per component, in node order.
	CArray<CArray<int>> components;

	// A rectangle inside the other never pairs.
	void FindTouchingPairs()
	{
		const int n = found.Size();
		for (int a = 0; a < n; a++) {
			for (int b = a + 1; b < n; b++) {
				if (isInside(found[a], found[b]) || isInside(found[b], found[a])) {
					continue;
				}
				if (touches(found[a], found[b])) {
					pairs.Add(a);
					pairs.Add(b);
				}
			}
		}
	}

	void BuildNodes()
	{
		CArray<CRect> rects;
		for (int index : pairs) {
			rects.Add(found[index]);
		}
		std::sort(rects.begin(), rects.end(), rectLess);
		rects.SetSize(static_cast<int>(std::unique(rects.begin(), rects.end(), rectEqual) - rects.begin()));
		nodes.SetSize(rects.Size());
		for (int i = 0; i < rects.Size(); i++) {
			nodes[i].Rect = rects[i];
		}
	}

	int NodeOf(const CRect& rect) const
	{
		const TNode* at = std::lower_bound(nodes.begin(), nodes.end(), rect,
										   [](const TNode& node, const CRect& r) { return rectLess(node.Rect, r); });
		return at != nodes.end() && rectEqual(at->Rect, rect) ? static_cast<int>(at - nodes.begin()) : -1;
	}

	// Rectangles in no pair go to the boxes in their order; the others are counted on their nodes.
	void CollectIsolated(CArray<CRect>& boxes)
	{
		for (const CRect& rect : found) {
			const int node = NodeOf(rect);
			if (node < 0) {
				boxes.Add(rect);
			} else {
				nodes[node].Count++;
			}
		}
	}

	void LinkNeighbours()
	{
		for (int i = 0; i < pairs.Size(); i += 2) {
			const int a = NodeOf(found[pairs[i]]);
			const int b = NodeOf(found[pairs[i + 1]]);
			ZOBJ_ASSERT(a >= 0 && b >= 0);
			nodes[a].Neighbours.Add(b);
			nodes[b].Neighbours.Add(a);
		}
	}

	// Breadth-first over the neighbour lists from each node not yet numbered.
	void NumberComponents()
	{
		for (int start = 0; start < nodes.Size(); start++) {
			if (nodes[start].Component >= 0) {
				continue;
			}
			const int number = components.Size();
			components.SetSize(number + 1);
			CArray<int>& queue = components[number];
			queue.Add(start);
			nodes[start].Component = number;
			for (int head = 0; head < queue.Size(); head++) {
				for (int next : nodes[queue[head]].Neighbours) {
					if (nodes[next].Component < 0) {
						nodes[next].Component = number;
						queue.Add(next);
					}
				}
			}
			std::sort(queue.begin(), queue.end());
		}
	}

	void Output(CArray<CRect>& boxes, CArray<CRect>& groups) const
	{
		for (const CArray<int>& component : components) {
			int members = 0;
			for (int node : component) {
				members += nodes[node].Count;
			}
			CArray<CRect>& target = members < TableGroupSize ? boxes : groups;
			for (int node : component) {
				for (int k = 0; k < nodes[node].Count; k++) {
					target.Add(nodes[node].Rect);
				}
			}
		}
	}
};

} // namespace

CBBSeparatorLine::CBBSeparatorLine(const CRect& rect, bool horizontal)
{
	if (horizontal) {
		AcrossMin = rect.top;
		AcrossMax = rect.bottom;
		Segments.Add(CBBSeparatorRect{rect.top, rect.bottom, rect.left, rect.right});
	} else {
		AcrossMin = rect.left;
		AcrossMax = rect.right;
		Segments.Add(CBBSeparatorRect{rect.left, rect.right, rect.top, rect.bottom});
	}
}

void ComputeGapCoverage(const CArray<CBBPosition>& positions, const CBBSeparatorRectList& segments,
						CArray<bool>& covered)
{
	const int n = positions.Size();
	for (int k = 0; k + 1 < n; k++) {
		ZOBJ_ASSERT(positions[k + 1].Min >= positions[k].Max);
	}
	covered.DeleteAll();
	covered.Add(false, std::max(n - 1, 0));
	int length = 0;
	int i = 0;
	auto closeGap = [&]() {
		const int gap = positions[i + 1].Centre() - positions[i].Centre();
		covered[i] = gap <= DoubleLineDistance ? gap < 2 * length : 4 * gap < 5 * length;
		length = 0;
		i++;
	};
	for (const CBBSeparatorRect& segment : segments) {
		const int e = std::max(segment.AlongMin, 0);
		const int f = segment.AlongMax;
		if (e >= f) {
			continue;
		}
		while (i < n - 1) {
			if (f < positions[i].Centre()) {
				break;
			}
			if (positions[i + 1].Centre() < e) {
				closeGap();
				continue;
			}
			const int between = intervalOverlap(e, f, positions[i].Max, positions[i + 1].Min);
			const int onFirst = intervalOverlap(e, f, positions[i].Min, positions[i].Max);
			const int onSecond = intervalOverlap(e, f, positions[i + 1].Min, positions[i + 1].Max);
			length += (2 * between + onFirst + onSecond) / 2;
			if (positions[i + 1].Centre() >= f) {
				break;
			}
			closeGap();
		}
	}
	if (i < n - 1) {
		closeGap();
	}
}

CBoxesBuilder::CBoxesBuilder(const CArray<CRect>& horizontal, const CArray<CRect>& vertical)
	: horizontalInput(horizontal), verticalInput(vertical)
{}

void CBoxesBuilder::BuildLines()
{
	// A line without extent across its direction would sit inside a neighbour's range without overlapping
	// it strictly and break the grid's order; it draws nothing, so it is left out.
	for (const CRect& rect : horizontalInput) {
		if (rect.bottom > rect.top) {
			horizontalLines.Add(CBBSeparatorLine(
				CRect(rect.left - LineExtension, rect.top, rect.right + LineExtension, rect.bottom), true));
		}
	}
	for (const CRect& rect : verticalInput) {
		if (rect.right > rect.left) {
			verticalLines.Add(CBBSeparatorLine(
				CRect(rect.left, rect.top - LineExtension, rect.right, rect.bottom + LineExtension), false));
		}
	}
}

void CBoxesBuilder::Run(CArray<CRect>& boxes, CArray<CRect>& groups)
{
	ZOBJ_ASSERT(boxes.IsEmpty() && groups.IsEmpty());
	horizontalLines.DeleteAll();
	verticalLines.DeleteAll();
	BuildLines();
	MergeLines(horizontalLines);
	MergeLines(verticalLines);
	SortSegments(horizontalLines);
	SortSegments(verticalLines);
	if (horizontalLines.Size() >= 2 && verticalLines.Size() >= 2) {
		FindBoxes(boxes, groups);
	}
}

void CBoxesBuilder::MergeLines(CBBSeparatorLineList& lines)
{
	std::stable_sort(lines.begin(), lines.end(),
					 [](const CBBSeparatorLine& a, const CBBSeparatorLine& b) { return a.AcrossMin < b.AcrossMin; });
	for (int i = 0; i < lines.Size(); i++) {
		CBBSeparatorLine& current = lines[i];
		while (i + 1 < lines.Size() && current.AcrossMin < lines[i + 1].AcrossMax &&
			   lines[i + 1].AcrossMin < current.AcrossMax) {
			CBBSeparatorLine& next = lines[i + 1];
			current.Segments.AddArray(next.Segments);
			if (current.AcrossMin == current.AcrossMax) {
				current.AcrossMin = next.AcrossMin;
				current.AcrossMax = next.AcrossMax;
			} else if (next.AcrossMin != next.AcrossMax) {
				current.AcrossMin = std::min(current.AcrossMin, next.AcrossMin);
				current.AcrossMax = std::max(current.AcrossMax, next.AcrossMax);
			}
			lines.DeleteAt(i + 1);
		}
	}
}

void CBoxesBuilder::SortSegments(CBBSeparatorLineList& lines)
{
	for (CBBSeparatorLine& line : lines) {
		std::stable_sort(line.Segments.begin(), line.Segments.end(),
						 [](const CBBSeparatorRect& a, const CBBSeparatorRect& b) { return a.AlongMin < b.AlongMin; });
	}
}

void CBoxesBuilder::FindBoxes(CArray<CRect>& boxes, CArray<CRect>& groups)
{
	ZOBJ_ASSERT(boxes.IsEmpty() && groups.IsEmpty());
	// Positions of the grid lines.
	CArray<CBBPosition> y;
	CArray<CBBPosition> x;
	collectPositions(horizontalLines, y);
	collectPositions(verticalLines, x);
	const int rows = y.Size();
	const int columns = x.Size();
	CBBSideGrid grid(rows, columns);
	// Coverage of the grid sides.
	CArray<bool> covered;
	for (int r = 0; r < rows; r++) {
		ComputeGapCoverage(x, horizontalLines[r].Segments, covered);
		for (int c = 0; c + 1 < columns; c++) {
			grid.Hor(r, c).Covered = covered[c];
		}
	}
	for (int c = 0; c < columns; c++) {
		ComputeGapCoverage(y, verticalLines[c].Segments, covered);
		for (int r = 0; r + 1 < rows; r++) {
			grid.Ver(r, c).Covered = covered[r];
		}
	}
	// Double lines: the short sides between two close vertical lines lie on the horizontal lines, and
	// the other way round.
	bridgeDoubleLines(x, rows, [&](int r, int k) -> CBBSide& { return grid.Hor(r, k); });
	bridgeDoubleLines(y, columns, [&](int c, int k) -> CBBSide& { return grid.Ver(k, c); });
	// Contour walk.
	CArray<CRect> found;
	CContourWalk(grid, x, y).Run(found);
	// Rectangle graph.
	CBBRectGraph(found).Split(boxes, groups);
	ZOBJ_ASSERT(boxes.Size() + groups.Size() == found.Size());
}

} // namespace DAEmbed_PAVO4
