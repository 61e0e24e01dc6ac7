#include "CJKLineImageObject.h"

#include "StructureErrors.h"

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

const wchar_t* const CjkLineUnit = L"ZREmbed/DA/Src/CJKLineImageObject";

const uint32_t NewLineFlags = IOF_HorzLine | IOF_VertLine;

} // namespace

CCJKLineImageObject::CCJKLineImageObject(bool vertical) : Value(-1, 1), vertical(vertical)
{
	KindFlags = NewLineFlags;
}

CCJKLineImageObject* CCJKLineImageObject::Create(bool vertical, CImageObject* letter)
{
	DA_STRUCT_CHECK(letter != nullptr, CjkLineUnit);
	CCJKLineImageObject* line = new CCJKLineImageObject(vertical);
	line->SetRect(letter->Rect());
	line->PixelCount = letter->PixelCount;
	line->RunCount = letter->RunCount;
	line->TopEdgePixelCount = letter->TopEdgePixelCount;
	line->MaxRunLength = letter->MaxRunLength;
	line->HoleCount = letter->HoleCount;
	line->KindFlags = NewLineFlags | (letter->KindFlags & IOF_Inverted);
	line->letters.Add(letter);
	return line;
}

CImageObject* CCJKLineImageObject::Clone() const
{
	CCJKLineImageObject* copy = new CCJKLineImageObject(vertical);
	if (GetFirstChild() != nullptr) {
		CopyChildrenTo(copy);
	}
	copy->letters.AddArray(letters);
	return copy;
}

void CCJKLineImageObject::Absorb(CImageObject* other)
{
	DA_STRUCT_CHECK(other != nullptr && (other->KindFlags & (IOF_HorzLine | IOF_VertLine)) != 0, CjkLineUnit);
	CCJKLineImageObject* line = dynamic_cast<CCJKLineImageObject*>(other);
	DA_STRUCT_CHECK(line != nullptr && line != this, CjkLineUnit);
	letters.AddArray(line->letters);
	if (line->GetFirstChild() != nullptr) {
		MergeSortedChildren(line);
	}
	CRect united;
	united.UnionRect(Rect(), line->Rect());
	SetRect(united);
	AddCounters(*line);
	KindFlags |= line->KindFlags;
	delete line;
}

int CCJKLineImageObject::LettersEnd() const
{
	const int limit = vertical ? right : bottom;
	int end = -1;
	for (int i = 0; i < letters.Size(); i++) {
		end = std::max(end, vertical ? letters[i]->right : letters[i]->bottom);
	}
	return end == -1 ? limit : std::min(end, limit);
}

int CCJKLineImageObject::LettersStart() const
{
	const int limit = vertical ? left : top;
	int start = -1;
	for (int i = 0; i < letters.Size(); i++) {
		const int edge = vertical ? letters[i]->left : letters[i]->top;
		start = start == -1 ? edge : std::min(start, edge);
	}
	return start == -1 ? limit : std::max(start, limit);
}

} // namespace DAEmbed_PAVO4
