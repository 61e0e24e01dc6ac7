#include "AztecLayerWalker.h"

#include "AztecRecResult.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Barcodes_PAVO4 {

namespace {

const int ReferenceGridPeriod = 16;

int referenceLinesPerSide(int layers)
{
	return layers < 5 ? 0 : (layers < 12 ? 1 : (layers < 20 ? 2 : (layers < 27 ? 3 : 4)));
}

// Rings whose outer edge is followed by a reference line, so the next ring starts one module further out.
bool ringBeforeReferenceLine(int ring)
{
	return ring == 4 || ring == 11 || ring == 19 || ring == 26;
}

// Rings whose two module rows lie on both sides of a reference line.
bool ringAcrossReferenceLine(int ring)
{
	return ring == 12 || ring == 27;
}

// Rings whose corner meets a reference line on the inside.
bool ringAfterReferenceLine(int ring)
{
	return ring == 5 || ring == 20;
}

} // namespace

int GetAztecReferenceModulesInRing(int ring)
{
	if (ring <= 4) {
		return 8;
	}
	if (ring <= 11) {
		return 24;
	}
	if (ring == 12) {
		return 32;
	}
	if (ring <= 19) {
		return 40;
	}
	if (ring <= 26) {
		return 56;
	}
	return ring == 27 ? 64 : 72;
}

CAztecLayerWalker::CAztecLayerWalker(int layers_, bool full_, const CSquareBarcodeAztecRecResult& matrix_)
	: layers(layers_), full(full_), matrix(matrix_), corners(), position(), ring(1), secondModule(false), direction(0)
{
	ResetStart();
	ResetCorners();
	BuildReferenceLines();
}

void CAztecLayerWalker::ResetStart()
{
	const int g = full ? referenceLinesPerSide(layers) : 0;
	position = TPoint{2 * layers + g, 2 * layers - 1 + g};
}

void CAztecLayerWalker::ResetCorners()
{
	const int f = full ? 1 : 0;
	const int x = position.X, y = position.Y;
	corners[0] = TPoint{x - 2, y - 1};
	corners[1] = TPoint{x + 12 + 4 * f, y - 1};
	corners[2] = TPoint{x + 12 + 4 * f, y + 13 + 4 * f};
	corners[3] = TPoint{x - 2, y + 13 + 4 * f};
	ring = 1;
	secondModule = false;
	direction = 0;
}

void CAztecLayerWalker::BuildReferenceLines()
{
	referenceLines.clear();
	if (!full) {
		return;
	}
	const int c = position.X + 7;
	referenceLines.push_back(c);
	const int firstLayers[] = {5, 12, 20, 27};
	for (int k = 0; k < 4; k++) {
		if (layers >= firstLayers[k]) {
			referenceLines.push_back(c - ReferenceGridPeriod * (k + 1));
			referenceLines.push_back(c + ReferenceGridPeriod * (k + 1));
		}
	}
}

void CAztecLayerWalker::ExpandRing(int k)
{
	corners[0].X -= k;
	corners[0].Y -= k;
	corners[1].X += k;
	corners[1].Y -= k;
	corners[2].X += k;
	corners[2].Y += k;
	corners[3].X -= k;
	corners[3].Y += k;
}

void CAztecLayerWalker::Move(int a, int b)
{
	switch (direction) {
	case 0:
		position.X += a;
		position.Y += b;
		break;
	case 1:
		position.X -= b;
		position.Y += a;
		break;
	case 2:
		position.X -= a;
		position.Y -= b;
		break;
	case 3:
		position.X += b;
		position.Y -= a;
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"Aztec walk direction out of range", direction);
	}
}

bool CAztecLayerWalker::IsNextOnReferenceLine() const
{
	const int next[4] = {position.X + 1, position.Y + 1, position.X - 1, position.Y - 1};
	return std::find(referenceLines.begin(), referenceLines.end(), next[direction]) != referenceLines.end();
}

int CAztecLayerWalker::GetCodewordSize() const
{
	return layers < 3 ? 6 : (layers < 9 ? 8 : (layers < 23 ? 10 : 12));
}

int CAztecLayerWalker::GetCodewordCount() const
{
	// Ring r holds 72 + 32r data modules in a compact symbol and 96 + 32r in a full one, whose band is
	// wider by the reference-grid modules that cross it.
	long long modules = 0;
	for (int r = 1; r <= layers; r++) {
		modules += full ? 96 + 32 * r : 72 + 32 * r;
	}
	return static_cast<int>(modules / GetCodewordSize());
}

int CAztecLayerWalker::ReadNextCodeword()
{
	const int w = GetCodewordSize();
	int value = 0;
	for (int i = 0; i < w; i++) {
		const bool dark = matrix.IsDark(position.X, position.Y);
		Step();
		if (dark) {
			value |= 1 << i;
		}
	}
	return value;
}

void CAztecLayerWalker::Step()
{
	// Ring finished: one ring outwards, along its top band.
	if (At(corners[0])) {
		const int finished = ring;
		ExpandRing(full && ringBeforeReferenceLine(finished) ? 3 : 2);
		ring++;
		secondModule = false;
		const int h = finished == 4 || finished == 19 ? 2 : 1;
		Move(h, 0);
		TurnClockwise();
		return;
	}
	// Corner: into the next band, turning clockwise.
	if (At(corners[1]) || At(corners[2]) || At(corners[3])) {
		secondModule = false;
		if (ringAfterReferenceLine(ring)) {
			Move(-1, 3);
		} else if (ringAcrossReferenceLine(ring)) {
			Move(-2, 3);
		} else {
			Move(-1, 2);
		}
		TurnClockwise();
		return;
	}
	// Inner module read: cross the band outwards.
	if (!secondModule) {
		secondModule = true;
		Move(0, ringAcrossReferenceLine(ring) ? -2 : -1);
		return;
	}
	// Outer module read: the inner module of the next pair, over a reference line when one follows.
	secondModule = false;
	const bool overLine = IsNextOnReferenceLine();
	if (ringAcrossReferenceLine(ring)) {
		Move(overLine ? 2 : 1, 2);
	} else {
		Move(overLine ? 2 : 1, 1);
	}
}

} // namespace Barcodes_PAVO4
