#include "LetterBuilder.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

// The integer nearest to r / d, halves going up.
int32_t nearestFraction(int32_t r, int32_t d)
{
	ZOBJ_ASSERT(d > 0);
	return static_cast<int32_t>((static_cast<int64_t>(r) + d / 2) / d);
}

} // namespace

CLetterBuilder::CLetterBuilder(CImageObject* source, int32_t d0, int32_t d1)
	: CAbstractLineBuilder(source), maxLetterSize(0), passCount(0), currentPass(0)
{
	const int32_t r = CDAParameters::Current().Resolution;
	maxLetterSize = nearestFraction(r, d0);
	passCount = nearestFraction(r, d1);
}

void CLetterBuilder::Build()
{
	for (currentPass = 1; currentPass <= passCount; currentPass++) {
		BuildFromChildren(source);
	}
}

bool CLetterBuilder::IsSeed(CImageObject* object)
{
	return std::max(object->Width(), object->Height()) < maxLetterSize;
}

bool CLetterBuilder::TryAttach(CImageObject** current, CImageObject* candidate)
{
	CImageObject* c = *current;
	const int32_t p = currentPass;
	if (!(candidate->left < c->right + p && c->left < candidate->right + p && candidate->top < c->bottom + p &&
		  c->top < candidate->bottom + p)) {
		return false;
	}
	const ZObj::CRect united = c->Rect() | candidate->Rect();
	if (std::max(united.Width(), united.Height()) > maxLetterSize) {
		return false;
	}
	candidate->Detach();
	c->Absorb(candidate);
	return true;
}

bool CLetterBuilder::IsNextInRange(CImageObject* current, CImageObject* next)
{
	return next->top - current->bottom < passCount;
}

bool CLetterBuilder::IsPreviousInRange(CImageObject* current, CImageObject* previous)
{
	return current->top - previous->top < maxLetterSize + passCount;
}

} // namespace DAEmbed_PAVO4
