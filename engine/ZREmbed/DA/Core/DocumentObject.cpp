#include "DocumentObject.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

int32_t CDocumentObject::KindFromFlags(uint32_t kindFlags)
{
	if ((kindFlags & (IOF_VertWord | IOF_Word)) != 0) {
		return DOK_Text;
	}
	if ((kindFlags & IOF_Paragraph) != 0) {
		return DOK_Paragraph;
	}
	if ((kindFlags & IOF_Frame) != 0) {
		return DOK_Frame;
	}
	if ((kindFlags & IOF_Picture) != 0) {
		return DOK_Picture;
	}
	if ((kindFlags & IOF_Excluded) != 0) {
		return DOK_Excluded;
	}
	return DOK_Other;
}

CDocumentObject::CDocumentObject(int32_t kind) : Kind(kind), LineHeight(0), LinePitch(0)
{
	if (kind == DOK_Excluded) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: kind == DOK_Excluded", 0);
	}
}

CDocumentObject* CDocumentObject::InitFromImageObject(const CImageObject& source)
{
	CDocumentObject* object = new CDocumentObject(DOK_Container);
	object->SetRect(source.Rect());
	object->KindFlags = source.KindFlags;
	if ((source.KindFlags & IOF_Paragraph) == 0 || !source.GetLineMeasures(object->LineHeight, object->LinePitch)) {
		object->LineHeight = source.Height();
		object->LinePitch = 0;
	}
	object->Kind = KindFromFlags(source.KindFlags);
	return object;
}

CDocumentObject::~CDocumentObject()
{
	// The graph links go first, while both of their nodes still exist.
	CDocumentGraphNodeBase::DeleteAll();
}

void CDocumentObject::SumChildAreas(int32_t& textArea, int32_t& paragraphArea) const
{
	for (const CImageObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const CDocumentObject* document = child->GetConstDocumentObject();
		if (document == nullptr) {
			continue;
		}
		const int32_t area = document->Width() * document->Height();
		switch (document->Kind) {
		case DOK_Container:
			document->SumChildAreas(textArea, paragraphArea);
			break;
		case DOK_Paragraph:
			textArea += area;
			paragraphArea += area;
			break;
		case DOK_Text:
			textArea += area;
			break;
		default:
			break;
		}
	}
}

void CDocumentObject::AddChild(CDocumentObject* child)
{
	ZOBJ_ASSERT(child != nullptr && child != this);
	CRect united;
	united.UnionRect(Rect(), child->Rect());
	SetRect(united);
	if (child->Kind == DOK_Container || child->Kind == DOK_Paragraph || child->Kind == DOK_Text) {
		int32_t textArea = 0;
		int32_t paragraphArea = 0;
		SumChildAreas(textArea, paragraphArea);
		const int64_t c = static_cast<int64_t>(child->Width()) * child->Height();
		// Averages weighted by area; the + 1 keeps an empty object's divisor positive.
		if (child->LinePitch > 0) {
			LinePitch = static_cast<int32_t>((paragraphArea * static_cast<int64_t>(LinePitch) + child->LinePitch * c) /
											 (paragraphArea + c + 1));
		}
		LineHeight = static_cast<int32_t>((textArea * static_cast<int64_t>(LineHeight) + c * child->LineHeight) /
										  (textArea + c + 1));
	}
	AddChildLast(child);
}

void CDocumentObject::SplitAtRegionBreaks()
{
	while (Region.Size() >= 2) {
		int breakAt = 0;
		for (int i = 1; i < Region.Size(); i++) {
			const CRect& previous = Region[i - 1];
			const CRect& current = Region[i];
			if (current.top > previous.bottom || previous.right <= current.left || previous.left >= current.right) {
				breakAt = i;
				break;
			}
		}
		if (breakAt == 0) {
			return;
		}
		CImageObject* parent = GetParentObject();
		if (parent == nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: parent == nullptr", 0);
		}
		CDocumentObject* head = new CDocumentObject(Kind);
		head->PixelCount = PixelCount;
		head->RunCount = RunCount;
		head->TopEdgePixelCount = TopEdgePixelCount;
		head->MaxRunLength = MaxRunLength;
		head->HoleCount = HoleCount;
		head->KindFlags = KindFlags;
		head->LineHeight = LineHeight;
		head->LinePitch = LinePitch;
		for (int i = 0; i < breakAt; i++) {
			head->Region.AddRect(Region[0]);
			Region.Rects().DeleteAt(0);
		}
		for (CImageObject* object : {static_cast<CImageObject*>(head), static_cast<CImageObject*>(this)}) {
			const PAVO4::CRectRegion& region = object->Region;
			int32_t left = region[0].left;
			int32_t right = region[0].right;
			for (int k = 1; k < region.Size(); k++) {
				left = std::min(left, region[k].left);
				right = std::max(right, region[k].right);
			}
			object->SetRect(CRect(left, region[0].top, right, region[region.Size() - 1].bottom));
		}
		const int32_t remainingTop = Region[0].top;
		while (CImageObject* child = GetFirstChild()) {
			if (child->top >= remainingTop) {
				break;
			}
			head->AddChildLast(child);
		}
		parent->InsertChildBefore(this, head);
	}
}

} // namespace DAEmbed_PAVO4
