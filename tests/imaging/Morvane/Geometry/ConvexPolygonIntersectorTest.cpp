#include "Morvane/Geometry/ConvexPolygonIntersector.h"
#include "Morvane/Geometry/Line.h"
#include "GeometryTestTools.h"

#include <gtest/gtest.h>

#include <climits>

using Morvane::Geometry::CConvexPolygonIntersector;
using Morvane::Geometry::CFPoint;
using Morvane::Geometry::CFPolygon;
using Morvane::Geometry::CFSegment;

namespace {

const char* const Source = "Morvane/src/Geometry.ConvexPolygonIntersector";

// Square P with corners 0 ... 3 and triangle Q with corners 10 ... 12 (x is the corner's number).
CFPolygon SquareP()
{
	return GeometryTest::FloatPolygon({{0, 0}, {1, 0}, {2, 1}, {3, 1}});
}

CFPolygon TriangleQ()
{
	return GeometryTest::FloatPolygon({{10, 0}, {11, 0}, {12, 1}});
}

::testing::AssertionResult IsEdge(const CFSegment& edge, double start, double end)
{
	if (edge.start.x == start && edge.end.x == end) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << "edge from corner " << edge.start.x << " to " << edge.end.x;
}

TEST(ConvexPolygonIntersectorTest, StartsEmptySharingBothBodies)
{
	const CFPolygon p = SquareP();
	const CFPolygon q = TriangleQ();
	const CConvexPolygonIntersector walk(p, q);
	EXPECT_EQ(p.GetBodyRefCount(), 2);
	EXPECT_EQ(q.GetBodyRefCount(), 2);
	EXPECT_EQ(walk.P.GetVertices(), p.GetVertices());
	EXPECT_FALSE(walk.Exchanged);
	EXPECT_TRUE(walk.Output.IsEmpty());
	EXPECT_EQ(walk.StepP + walk.StepQ + walk.Inside + walk.WorkValues[0] + walk.WorkValues[1], 0);
	EXPECT_FALSE(walk.Finished || walk.WorkFlags[0] || walk.WorkFlags[1]);
	EXPECT_FALSE(walk.IsFinished());
}

TEST(ConvexPolygonIntersectorTest, AdvancingEmitsOnlyTheInnerChain)
{
	const struct {
		int inside;
		bool exchanged;
		bool emitsP;
		bool emitsQ;
	} cases[] = {
		{CConvexPolygonIntersector::I_Unknown, false, false, false},
		{CConvexPolygonIntersector::I_Unknown, true, false, false},
		{CConvexPolygonIntersector::I_QInner, false, false, true},
		{CConvexPolygonIntersector::I_PInner, false, true, false},
		{CConvexPolygonIntersector::I_QInner, true, true, false},
		{CConvexPolygonIntersector::I_PInner, true, false, true},
	};
	for (const auto& item : cases) {
		SCOPED_TRACE(::testing::Message() << "inside " << item.inside << " exchanged " << item.exchanged);
		CConvexPolygonIntersector walk(SquareP(), TriangleQ());
		walk.Inside = item.inside;
		walk.Exchanged = item.exchanged;
		walk.EdgeP = CFSegment(CFPoint(0, 0), CFPoint(1, 0));
		walk.EdgeQ = CFSegment(CFPoint(10, 0), CFPoint(11, 0));
		walk.AdvanceP();
		walk.AdvanceQ();
		walk.AdvanceQ();
		EXPECT_EQ(walk.StepP, 1);
		EXPECT_EQ(walk.StepQ, 2);
		const int expected = (item.emitsP ? 1 : 0) + (item.emitsQ ? 2 : 0);
		ASSERT_EQ(walk.Output.Size(), expected);
		// Each step emits the end of the current edge.
		for (int i = 0; i < expected; i++) {
			EXPECT_EQ(walk.Output[i].x, item.emitsP ? (i == 0 ? 1 : 11) : 11);
		}
	}
}

TEST(ConvexPolygonIntersectorTest, FinishesWhenTheOutlineCloses)
{
	CConvexPolygonIntersector walk(SquareP(), TriangleQ());
	walk.Output.Add(CFPoint(5, 5));
	EXPECT_FALSE(walk.IsFinished());
	walk.Output.Add(CFPoint(6, 5));
	EXPECT_FALSE(walk.IsFinished());
	// Closed within |dx| + |dy| <= 1e-8, not beyond.
	walk.Output.Add(CFPoint(5 + 6e-9, 5 - 3e-9));
	EXPECT_TRUE(walk.IsFinished());
	walk.Output.Last() = CFPoint(5 + 6e-9, 5 - 6e-9);
	EXPECT_FALSE(walk.IsFinished());
	walk.SetFinished();
	EXPECT_TRUE(walk.IsFinished());

	walk.Exchanged = true;
	walk.Inside = CConvexPolygonIntersector::I_PInner;
	walk.StepP = 7;
	walk.StepQ = 9;
	walk.WorkValues[0] = 4;
	walk.WorkFlags[1] = true;
	walk.EdgeP = CFSegment(CFPoint(1, 2), CFPoint(3, 4));
	const int buffer = walk.Output.BufferSize();
	walk.Restart();
	EXPECT_TRUE(walk.Output.IsEmpty());
	EXPECT_EQ(walk.Output.BufferSize(), buffer);
	EXPECT_FALSE(walk.IsFinished());
	EXPECT_EQ(walk.Inside, CConvexPolygonIntersector::I_Unknown);
	EXPECT_EQ(walk.StepP + walk.StepQ, 0);
	EXPECT_FALSE(walk.Finished || walk.WorkFlags[0] || walk.WorkFlags[1]);
	// What the walk set up outside its steps stays.
	EXPECT_TRUE(walk.Exchanged);
	EXPECT_EQ(walk.WorkValues[0], 4);
	EXPECT_EQ(walk.EdgeP.end.y, 4);

	walk.Output.Add(CFPoint(1, 1));
	walk.Output.Add(CFPoint(1, 1));
	EXPECT_TRUE(walk.IsFinished());
}

TEST(ConvexPolygonIntersectorTest, NextAndPreviousEdgesWrapAround)
{
	CConvexPolygonIntersector walk(SquareP(), TriangleQ());
	const struct {
		int step;
		double next[2];
		double previous[2];
	} cases[] = {
		{0, {1, 2}, {3, 0}},
		{1, {2, 3}, {0, 1}},
		{3, {0, 1}, {2, 3}},
		{5, {2, 3}, {0, 1}},
		{-1, {0, 1}, {2, 3}},
		// Counters at the ends of their range still name a vertex.
		{INT_MAX, {0, 1}, {2, 3}},
		{INT_MIN, {1, 2}, {3, 0}},
	};
	for (const auto& item : cases) {
		SCOPED_TRACE(item.step);
		walk.StepP = item.step;
		EXPECT_TRUE(IsEdge(walk.GetNextEdgeP(), item.next[0], item.next[1]));
		EXPECT_TRUE(IsEdge(walk.GetPreviousEdgeP(), item.previous[0], item.previous[1]));
	}
	walk.StepQ = 4;
	EXPECT_TRUE(IsEdge(walk.GetNextEdgeQ(), 12, 10));
	EXPECT_TRUE(IsEdge(walk.GetPreviousEdgeQ(), 10, 11));

	CConvexPolygonIntersector empty(CFPolygon(), TriangleQ());
	EXPECT_EQ(GeometryTest::InternalErrorSource([&] { empty.GetNextEdgeP(); }), Source);
	EXPECT_EQ(GeometryTest::InternalErrorSource([&] { empty.GetPreviousEdgeP(); }), Source);
	EXPECT_EQ(GeometryTest::InternalErrorSource([&] { empty.GetNextEdgeQ(); }), "");
}

// The unit vector and the placeholder line the walk's callers build on.
TEST(ConvexPolygonIntersectorTest, UnitVectorsAndTheEmptyLine)
{
	const Morvane::Geometry::CFloatVector unit = Morvane::Geometry::CFloatVector(-3, 4).Normalized();
	EXPECT_DOUBLE_EQ(unit.x, -0.6);
	EXPECT_DOUBLE_EQ(unit.y, 0.8);
	const Morvane::Geometry::CLine line;
	EXPECT_EQ(line.a, 0);
	EXPECT_EQ(line.b, 0);
	EXPECT_EQ(line.c, 0);
}

} // namespace
