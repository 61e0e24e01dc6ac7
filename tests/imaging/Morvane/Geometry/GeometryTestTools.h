#pragma once
// Helpers of the geometry tests: the source named by a raised internal error, vertex lists of polygons,
// and a seeded generator for the randomised comparisons with brute-force references.

#include "Morvane/Geometry/Polygon.h"

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace GeometryTest {

// "" when the call raised nothing; the source of an internal error; "other" for another exception.
inline std::string InternalErrorSource(const std::function<void()>& call)
{
	try {
		call();
	} catch (ZObj::CException* exception) {
		std::string result = "other";
		if (exception->Kind() == ZObj::EK_Internal) {
			result = static_cast<ZObj::CInternalError*>(exception)->SourceFile();
		}
		exception->Delete();
		return result;
	}
	return std::string();
}

typedef std::vector<std::pair<double, double>> TVertices;

template <class TPolygon> TVertices VerticesOf(const TPolygon& polygon)
{
	TVertices result;
	for (int i = 0; i < polygon.GetVertexCount(); i++) {
		result.emplace_back(polygon[i].x, polygon[i].y);
	}
	return result;
}

inline Morvane::Geometry::CFPolygon FloatPolygon(const TVertices& vertices)
{
	std::vector<Morvane::Geometry::CFPoint> points;
	for (const auto& vertex : vertices) {
		points.emplace_back(vertex.first, vertex.second);
	}
	return Morvane::Geometry::CFPolygon(points.data(), static_cast<int>(points.size()));
}

inline Morvane::Geometry::CPolygon IntegerPolygon(const std::vector<std::pair<int, int>>& vertices)
{
	std::vector<ZObj::CPoint> points;
	for (const auto& vertex : vertices) {
		points.emplace_back(vertex.first, vertex.second);
	}
	return Morvane::Geometry::CPolygon(points.data(), static_cast<int>(points.size()));
}

// Vertices equal within `tolerance`, in order.
inline ::testing::AssertionResult SameVertices(const TVertices& actual, const TVertices& expected,
											   double tolerance = 1e-9)
{
	bool same = actual.size() == expected.size();
	for (size_t i = 0; same && i < actual.size(); i++) {
		same = std::abs(actual[i].first - expected[i].first) <= tolerance &&
			   std::abs(actual[i].second - expected[i].second) <= tolerance;
	}
	if (same) {
		return ::testing::AssertionSuccess();
	}
	std::string text = "got";
	for (const auto& v : actual) {
		text += " (" + std::to_string(v.first) + ", " + std::to_string(v.second) + ")";
	}
	text += " expected";
	for (const auto& v : expected) {
		text += " (" + std::to_string(v.first) + ", " + std::to_string(v.second) + ")";
	}
	return ::testing::AssertionFailure() << text;
}

} // namespace GeometryTest
