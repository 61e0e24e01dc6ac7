#include "ImagePar.h"

#include <ZObj/Exceptions.h>

#include <cstdlib>

namespace DAEmbed_PAVO4 {

namespace {

int32_t heightOf(const CImageObject& object)
{
	return object.bottom - object.top;
}

// (sum + half) / count with the products in 64 bits.
int32_t roundedAverage(int64_t sum, int64_t count)
{
	return static_cast<int32_t>((sum + count / 2) / count);
}

} // namespace

CImageParagraph::CImageParagraph() : AverageLineHeight(0), LineSpacing(0), LineCount(0)
{
	KindFlags = ParagraphKind;
}

CImageParagraph::CImageParagraph(CImageObject* a, CImageObject* b) : CImageParagraph()
{
	ZOBJ_ASSERT(a != nullptr && b != nullptr);
	KindFlags = ParagraphKind | ((a->KindFlags | b->KindFlags) & ParagraphInheritedKinds);
	LineCount = 2;
	CImageObject* upper = a->top < b->top ? a : b;
	CImageObject* lower = upper == a ? b : a;
	for (CImageObject* line : {upper, lower}) {
		line->Detach();
		AddChildLast(line);
		Rect() |= line->Rect();
		AddCounters(*line);
	}
	AverageLineHeight = (heightOf(*a) + heightOf(*b)) / 2;
	LineSpacing = std::abs((a->top + a->bottom) - (b->top + b->bottom)) / 2;
}

CImageParagraph::CImageParagraph(CImageObject* a, CImageObject* b, int32_t spacing) : CImageParagraph()
{
	ZOBJ_ASSERT(a != nullptr && b != nullptr);
	LineSpacing = spacing;
	LineCount = 2;
	KindFlags = ParagraphKind | ((a->KindFlags | b->KindFlags) & ParagraphInheritedKinds);
	AbsorbLine(a);
	AbsorbLine(b);
	AverageLineHeight = (heightOf(*a) + heightOf(*b)) / 2;
}

void CImageParagraph::takeListPosition(CImageObject* other)
{
	CImageObject* parent = other->GetParentObject();
	if (parent == nullptr) {
		return;
	}
	Detach();
	parent->InsertChildBefore(other, this);
}

void CImageParagraph::takeLine(CImageObject* line)
{
	line->Detach();
	AddChildLast(line);
	Rect() |= line->Rect();
	KindFlags |= line->KindFlags & ParagraphInheritedKinds;
	AddCounters(*line);
}

void CImageParagraph::AbsorbLine(CImageObject* line)
{
	ZOBJ_ASSERT(line != nullptr && line != this && (line->KindFlags & ParagraphKind) == 0);
	if (line->GetParentObject() != nullptr && (line->top < top || GetParentObject() == nullptr)) {
		takeListPosition(line);
	}
	takeLine(line);
	if (LineCount == 0) {
		AverageLineHeight = heightOf(*line);
		LineCount = 1;
	}
}

void CImageParagraph::AppendLine(CImageObject* line)
{
	ZOBJ_ASSERT(line != nullptr && line != this);
	const CImageObject* last = GetLastChild();
	ZOBJ_ASSERT(last != nullptr);
	const int32_t lastCentre = (last->top + last->bottom) / 2;
	const int32_t lineCentre = (line->top + line->bottom) / 2;
	const int32_t twiceDistance = (line->top + line->bottom) - (last->top + last->bottom);
	const bool overlapping =
		(line->top < lastCentre && lastCentre < line->bottom) || (last->top < lineCentre && lineCentre < last->bottom);
	if (!overlapping && twiceDistance >= 2) {
		const int64_t n = LineCount;
		const int32_t distance = twiceDistance / 2;
		AverageLineHeight = roundedAverage(AverageLineHeight * n + heightOf(*line), n + 1);
		LineSpacing = n > 0 ? roundedAverage(LineSpacing * (n - 1) + distance, n) : (LineSpacing + distance + 1) / 2;
		LineCount++;
	}
	takeLine(line);
}

void CImageParagraph::AddLineWithSpacing(CImageObject* line, int32_t spacing)
{
	AbsorbLine(line);
	const int64_t n = LineCount;
	if (n < 1) {
		AverageLineHeight = heightOf(*line);
		LineSpacing = spacing;
	} else {
		AverageLineHeight = roundedAverage(AverageLineHeight * n + heightOf(*line), n + 1);
		LineSpacing = roundedAverage(LineSpacing * (n - 1) + spacing, n);
	}
	LineCount = static_cast<int32_t>(n + 1);
}

void CImageParagraph::AbsorbParagraph(CImageParagraph* other)
{
	ZOBJ_ASSERT(other != nullptr);
	if (other == this) {
		return;
	}
	ZOBJ_ASSERT((other->KindFlags & ParagraphKind) != 0);
	if (other->top < top || GetParentObject() == nullptr) {
		takeListPosition(other);
	}
	Rect() |= other->Rect();
	KindFlags |= other->KindFlags & ParagraphInheritedKinds;
	while (CImageObject* line = other->GetFirstChild()) {
		line->Detach();
		AddChildLast(line);
		AddCounters(*line);
	}
	const int64_t n = LineCount;
	const int64_t m = other->LineCount;
	if (n < 1) {
		AverageLineHeight = other->AverageLineHeight;
		LineSpacing = other->LineSpacing;
	} else {
		AverageLineHeight = n + m == 0 ? (AverageLineHeight + other->AverageLineHeight + 1) / 2
									   : roundedAverage(AverageLineHeight * n + other->AverageLineHeight * m, n + m);
		LineSpacing = n + m - 2 == 0 ? (LineSpacing + other->LineSpacing + 1) / 2
									 : roundedAverage(LineSpacing * (n - 1) + other->LineSpacing * (m - 1), n + m - 2);
	}
	LineCount = static_cast<int32_t>(n + m);
	delete other;
}

CImageObject* CImageParagraph::Clone() const
{
	if ((KindFlags & ParagraphKind) == 0) {
		return CImageObject::Clone();
	}
	CImageParagraph* copy = new CImageParagraph;
	copy->CopyAttributesFrom(*this);
	copy->Region = Region;
	copy->AverageLineHeight = AverageLineHeight;
	copy->LineSpacing = LineSpacing;
	copy->LineCount = LineCount;
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		copy->AddChildLast(child->Clone());
	}
	return copy;
}

} // namespace DAEmbed_PAVO4
