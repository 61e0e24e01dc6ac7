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
// the two walking directions along it.
struct CBBSide {
	bool Covered = false;
	bool Marked[2] = {false, false};
	bool Blocked[2] = {false, false};
};

// The part of a horizontal line between two neighbouring vertical lines; its first flags serve walks to
// the left.
struct CBBHorSide : CBBSide {
	static int FlagIndex(int direction) { return direction == D_Left ? 0 : 1; }
};

// The part of a vertical line between two neighbouring horizontal lines; its first flags serve walks up.
struct CBBVerSide : CBBSide {
	static int FlagIndex(int direction) { return direction == D_Up ? 0 : 1; }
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
	CBBSide* SideFrom(int r, int c, int direction, int& flag)
	{
		switch (direction) {
		case D_Down:
			flag = CBBVerSide::FlagIndex(direction);
			return r + 1 < rows ? &Ver(r, c) : nullptr;
		case D_Up:
			flag = CBBVerSide::FlagIndex(direction);
			return r > 0 ? &Ver(r - 1, c) : nullptr;
		case D_Right:
			flag = CBBHorSide::FlagIndex(direction);
			return c + 1 < columns ? &Hor(r, c) : nullptr;
		default:
			flag = CBBHorSide::FlagIndex(direction);
			return c > 0 ? &Hor(r, c - 1) : nullptr;
		}
	}
	bool IsAllowed(int r, int c, int direction)
	{
		int flag = 0;
		const CBBSide* side = SideFrom(r, c, direction, flag);
		return side != nullptr && side->Covered && !side->Marked[flag] && !side->Blocked[flag];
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

void mergeLines(CArray<CBBSeparatorLine>& lines)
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

void sortSegments(CArray<CBBSeparatorLine>& lines)
{
	for (CBBSeparatorLine& line : lines) {
		std::stable_sort(line.Segments.begin(), line.Segments.end(),
						 [](const CBBSeparatorRect& a, const CBBSeparatorRect& b) { return a.AlongMin < b.AlongMin; });
	}
}

void collectPositions(const CArray<CBBSeparatorLine>& lines, CArray<CBBPosition>& positions)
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
			int flag = 0;
			CBBSide* side = grid.SideFrom(row, column, from.Direction, flag);
			ZOBJ_ASSERT(side != nullptr);
			side->Blocked[flag] = true;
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
			grid.Hor(top, c).Marked[CBBHorSide::FlagIndex(D_Right)] = true;
			grid.Hor(bottom, c).Marked[CBBHorSide::FlagIndex(D_Left)] = true;
		}
		for (int r = top; r < bottom; r++) {
			grid.Ver(r, right).Marked[CBBVerSide::FlagIndex(D_Down)] = true;
			grid.Ver(r, left).Marked[CBBVerSide::FlagIndex(D_Up)] = true;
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

// Splits the found rectangles into boxes (touching nothing, or in groups below TableGroupSize) and the
// rectangles of larger touching groups.
void splitByGroups(const CArray<CRect>& found, CArray<CRect>& boxes, CArray<CRect>& groups)
{
	const int n = found.Size();
	// Touching pairs, as indexes into `found`; a rectangle inside the other never pairs.
	CArray<int> pairs;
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
	// Nodes: the distinct rectangles that appear in pairs, sorted; each found rectangle maps to its node.
	CArray<CRect> nodes;
	for (int index : pairs) {
		nodes.Add(found[index]);
	}
	std::sort(nodes.begin(), nodes.end(), rectLess);
	nodes.SetSize(static_cast<int>(std::unique(nodes.begin(), nodes.end(), rectEqual) - nodes.begin()));
	auto nodeOf = [&](const CRect& rect) {
		const CRect* at = std::lower_bound(nodes.begin(), nodes.end(), rect, rectLess);
		return at != nodes.end() && rectEqual(*at, rect) ? static_cast<int>(at - nodes.begin()) : -1;
	};
	CArray<int> multiplicity;
	multiplicity.Add(0, nodes.Size());
	for (const CRect& rect : found) {
		const int node = nodeOf(rect);
		if (node < 0) {
			boxes.Add(rect);
		} else {
			multiplicity[node]++;
		}
	}
	CArray<CArray<int>> neighbours;
	neighbours.SetSize(nodes.Size());
	for (int i = 0; i < pairs.Size(); i += 2) {
		const int a = nodeOf(found[pairs[i]]);
		const int b = nodeOf(found[pairs[i + 1]]);
		ZOBJ_ASSERT(a >= 0 && b >= 0);
		neighbours[a].Add(b);
		neighbours[b].Add(a);
	}
	CArray<int> component;
	component.Add(-1, nodes.Size());
	CArray<int> queue;
	for (int start = 0; start < nodes.Size(); start++) {
		if (component[start] >= 0) {
			continue;
		}
		queue.DeleteAll();
		queue.Add(start);
		component[start] = start;
		int members = 0;
		for (int head = 0; head < queue.Size(); head++) {
			members += multiplicity[queue[head]];
			for (int next : neighbours[queue[head]]) {
				if (component[next] < 0) {
					component[next] = start;
					queue.Add(next);
				}
			}
		}
		std::sort(queue.begin(), queue.end());
		CArray<CRect>& target = members < TableGroupSize ? boxes : groups;
		for (int node : queue) {
			for (int k = 0; k < multiplicity[node]; k++) {
				target.Add(nodes[node]);
			}
		}
	}
}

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

void ComputeGapCoverage(const CArray<CBBPosition>& positions, const CArray<CBBSeparatorRect>& segments,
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

void CBoxesBuilder::buildLines()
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
	buildLines();
	mergeLines(horizontalLines);
	mergeLines(verticalLines);
	sortSegments(horizontalLines);
	sortSegments(verticalLines);
	if (horizontalLines.Size() >= 2 && verticalLines.Size() >= 2) {
		findBoxes(boxes, groups);
	}
}

void CBoxesBuilder::findBoxes(CArray<CRect>& boxes, CArray<CRect>& groups)
{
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
	splitByGroups(found, boxes, groups);
	ZOBJ_ASSERT(boxes.Size() + groups.Size() == found.Size());
}

} // namespace DAEmbed_PAVO4
