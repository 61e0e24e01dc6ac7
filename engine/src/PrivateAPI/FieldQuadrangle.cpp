#include "FieldQuadrangle.h"

#include <cmath>

namespace {

// Values this close to zero make the map numerically meaningless.
const double DegeneracyLimit = 2.220446049250313e-16; // 2^-52

struct CVector {
	double x;
	double y;
};

CVector difference(const ZObj::CPoint& a, const ZObj::CPoint& b)
{
	return CVector{static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y};
}

double cross(const CVector& p, const CVector& q)
{
	return p.x * q.y - p.y * q.x;
}

bool isDegenerate(const ZObj::CPoint& p0, const ZObj::CPoint& p1, const ZObj::CPoint& p2, const ZObj::CPoint& p3)
{
	const CVector u = difference(p1, p0);
	const CVector w = difference(p2, p0);
	const CVector v = difference(p3, p0);
	const double f = cross(w, u);
	if (f == 0) {
		return true;
	}
	const double g = cross(w, v);
	if (g == 0) {
		return true;
	}
	const double n = cross(u, v);
	const double m = -n / f;
	const double q = n / g;
	const double o = q * w.y - u.y;
	const double r = q * w.x - u.x;
	const double t = (m * w.x - v.x) * o - (m * w.y - v.y) * r;
	if (std::fabs(t) <= DegeneracyLimit) {
		return true;
	}
	const double turn = cross(difference(p2, p1), difference(p2, p3));
	return std::fabs(turn) <= DegeneracyLimit;
}

} // namespace

bool CalcFieldQuadrangle(CFieldQuadrangleMapping& mapping, const ZObj::CPoint& p0, const ZObj::CPoint& p1,
						 const ZObj::CPoint& p2, const ZObj::CPoint& p3, int width, int height)
{
	if (width <= 0 || height <= 0 || isDegenerate(p0, p1, p2, p3)) {
		return false;
	}
	mapping.X0 = p0.x;
	mapping.Y0 = p0.y;

	// The unit square onto the quadrangle relative to P0: (1, 0) -> P3, (1, 1) -> P2, (0, 1) -> P1.
	const CVector c1 = difference(p3, p0);
	const CVector c2 = difference(p2, p0);
	const CVector c3 = difference(p1, p0);
	const double sumX = -c1.x + c2.x - c3.x;
	const double sumY = -c1.y + c2.y - c3.y;
	const CVector d1{c1.x - c2.x, c1.y - c2.y};
	const CVector d2{c3.x - c2.x, c3.y - c2.y};
	const double denominator = cross(d1, d2);
	if (denominator == 0) {
		return false;
	}
	const double perspectiveU = (sumX * d2.y - d2.x * sumY) / denominator;
	const double perspectiveV = (d1.x * sumY - sumX * d1.y) / denominator;

	// Scaled from the unit square to W x H.
	const double forward[3][3] = {
		{(c1.x + perspectiveU * c1.x) / width, (c3.x + perspectiveV * c3.x) / height, 0},
		{(c1.y + perspectiveU * c1.y) / width, (c3.y + perspectiveV * c3.y) / height, 0},
		{perspectiveU / width, perspectiveV / height, 1},
	};
	mapping.G = forward[0][0];
	mapping.H = forward[0][1];
	mapping.I = forward[1][0];
	mapping.J = forward[1][1];
	mapping.K = forward[2][0];
	mapping.L = forward[2][1];

	// The inverse is the adjugate, normalised so that its constant term is 1. The forward map keeps the
	// origin, so the inverse's translation column is zero.
	const double normaliser = forward[0][0] * forward[1][1] - forward[0][1] * forward[1][0];
	if (normaliser == 0) {
		return false;
	}
	mapping.A = forward[1][1] / normaliser;
	mapping.B = -forward[0][1] / normaliser;
	mapping.C = -forward[1][0] / normaliser;
	mapping.D = forward[0][0] / normaliser;
	mapping.E = (forward[1][0] * forward[2][1] - forward[1][1] * forward[2][0]) / normaliser;
	mapping.F = (forward[0][1] * forward[2][0] - forward[0][0] * forward[2][1]) / normaliser;
	return true;
}

void MapImageToField(const CFieldQuadrangleMapping& mapping, double x, double y, double& s, double& t)
{
	const double dx = x - mapping.X0;
	const double dy = y - mapping.Y0;
	const double w = 1 + mapping.E * dx + mapping.F * dy;
	s = (mapping.A * dx + mapping.B * dy) / w;
	t = (mapping.C * dx + mapping.D * dy) / w;
}

void MapFieldToImage(const CFieldQuadrangleMapping& mapping, double s, double t, double& x, double& y)
{
	const double w = 1 + mapping.K * s + mapping.L * t;
	x = mapping.X0 + (mapping.G * s + mapping.H * t) / w;
	y = mapping.Y0 + (mapping.I * s + mapping.J * t) / w;
}
