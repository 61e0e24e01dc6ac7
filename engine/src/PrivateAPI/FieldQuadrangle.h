#pragma once
// The perspective mapping between a field's quadrangle on an image and an upright W x H rectangle, used
// by frame merging and data capture to carry field coordinates between frames.

#include <ZObj/Rect.h>

// With dx = x - X0 and dy = y - Y0, the inverse map takes an image point to rectangle coordinates:
//	s = (A dx + B dy) / (1 + E dx + F dy),	t = (C dx + D dy) / (1 + E dx + F dy);
// the forward map takes rectangle coordinates back to the image:
//	x = X0 + (G s + H t) / (1 + K s + L t),	y = Y0 + (I s + J t) / (1 + K s + L t).
struct CFieldQuadrangleMapping {
	int X0;
	int Y0;
	double A, B, C, D, E, F;
	double G, H, I, J, K, L;
};

// Every caller maps onto this square.
const int FieldQuadrangleSide = 4095;

// Fills the mapping that takes the rectangle corners (0, 0), (W, 0), (W, H), (0, H) to P0, P3, P2, P1 and
// returns true; false for a degenerate quadrangle (the mapping's contents are then unspecified).
bool CalcFieldQuadrangle(CFieldQuadrangleMapping& mapping, const ZObj::CPoint& p0, const ZObj::CPoint& p1,
						 const ZObj::CPoint& p2, const ZObj::CPoint& p3, int width, int height);

// The two maps applied to one point.
void MapImageToField(const CFieldQuadrangleMapping& mapping, double x, double y, double& s, double& t);
void MapFieldToImage(const CFieldQuadrangleMapping& mapping, double s, double t, double& x, double& y);
