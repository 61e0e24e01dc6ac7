#include "SeparatorBuilder.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Layout/SourceObjects.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

bool contains(const CImageObject& outer, const CImageObject& inner)
{
	return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
		   inner.bottom <= outer.bottom;
}

bool agreeIn(const CImageObject& a, const CImageObject& b, uint32_t bit)
{
	return ((a.KindFlags ^ b.KindFlags) & bit) == 0;
}

// A segment joined with others lists the segments as its children: one without children gets a copy of
// itself first.
void keepAsSegment(CImageObject* segment)
{
	if (!segment->HasChildren()) {
		segment->AddChildFirst(segment->Clone());
	}
}

} // namespace

CSeparatorBuilderParams::CSeparatorBuilderParams()
	: AlignTolerance(ScaleByResolution(1, 50)), GapUnit(ScaleByResolution(1, 20)), MinLength(ScaleByResolution(1, 1))
{}

CSeparatorBuilder::CSeparatorBuilder(CImageObject* source, const CSeparatorBuilderParams* params,
									 const CImageObject* obstacles)
	: CAbstractLineBuilder(source), Obstacles(obstacles), Params(params)
{}

bool CSeparatorBuilder::IsNextInRange(CImageObject* current, CImageObject* next)
{
	return next->top < current->bottom + Params->AlignTolerance;
}

bool CSeparatorBuilder::IsPreviousInRange(CImageObject* current, CImageObject* previous)
{
	return current->top < previous->bottom + Params->AlignTolerance;
}

bool CSeparatorBuilder::isGapBridged(const CImageObject& c, const CImageObject& d) const
{
	const ZObj::CRect gap(std::min(c.right, d.right), std::min(c.top, d.top), std::max(c.left, d.left),
						  std::max(c.bottom, d.bottom));
	if (gap.IsEmpty()) {
		return false;
	}
	for (const CImageObject* o = Obstacles->GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		if (o->Height() <= o->Width() || !o->Rect().Intersects(gap)) {
			continue;
		}
		const int32_t m = o->Width() + Params->GapUnit;
		return d.left < c.right + m && c.left < d.right + m;
	}
	return false;
}

bool CSeparatorBuilder::TryAttach(CImageObject** current, CImageObject* candidate)
{
	CImageObject& c = **current;
	CImageObject& d = *candidate;
	const int32_t unit = Params->GapUnit;
	if (!agreeIn(c, d, IOF_Inverted) || !agreeIn(c, d, IOF_SeparatorMark)) {
		return false;
	}
	if (c.Width() < c.Height() || d.Width() < d.Height()) {
		return false;
	}
	if (c.Width() < Params->MinLength && d.Width() < Params->MinLength) {
		return false;
	}
	if (!(d.left < c.right + 7 * unit && c.left < d.right + 7 * unit)) {
		return false;
	}
	if (!contains(c, d) && !contains(d, c)) {
		const bool overhangs = (d.left < c.left && c.right < d.right) || (c.left < d.left && d.right < c.right);
		if (overhangs || std::max(std::abs(c.top - d.top), std::abs(c.bottom - d.bottom)) >= Params->AlignTolerance) {
			return false;
		}
	}
	const bool close = d.left < c.right + unit && c.left < d.right + unit;
	if (!close && (Obstacles == nullptr || !isGapBridged(c, d))) {
		return false;
	}
	if (!(agreeIn(c, d, IOF_SolidLine) && !c.HasChildren() && !d.HasChildren())) {
		keepAsSegment(&c);
		keepAsSegment(&d);
	}
	c.Absorb(&d);
	return true;
}

namespace {

bool isMarkedVerticalPiece(const CImageObject* object)
{
	const uint32_t marked = IOF_SeparatorMark | IOF_VertSeparator;
	return (object->KindFlags & marked) == marked;
}

// Tries to join one pair of marked pieces; true when one was absorbed.
bool joinOnePair(CSeparatorBuilder& builder, CImageObject* block)
{
	for (CImageObject* c = block->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (!isMarkedVerticalPiece(c)) {
			continue;
		}
		for (CImageObject* d = c->GetNextSibling(); d != nullptr; d = d->GetNextSibling()) {
			if (!isMarkedVerticalPiece(d)) {
				continue;
			}
			TransposeObjectTree(c);
			TransposeObjectTree(d);
			CImageObject* current = c;
			const bool joined = builder.TryAttach(&current, d);
			TransposeObjectTree(current);
			if (joined) {
				return true;
			}
			TransposeObjectTree(d);
		}
	}
	return false;
}

} // namespace

void RejoinMarkedChildren(CImageObject* block)
{
	ZOBJ_ASSERT(block != nullptr);
	const CSeparatorBuilderParams params;
	CSeparatorBuilder builder(block, &params, nullptr);
	while (joinOnePair(builder, block)) {
	}
}

} // namespace DAEmbed_PAVO4
