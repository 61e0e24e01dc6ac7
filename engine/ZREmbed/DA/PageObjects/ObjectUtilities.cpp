#include "ObjectUtilities.h"

namespace DAEmbed_PAVO4 {

namespace {

const uint32_t TextKinds = 0x41200;
const uint32_t PictureKind = 0x1;

int32_t centreX(const CImageObject& o)
{
	return (o.left + o.right) / 2;
}

} // namespace

bool IsPathClear(const CImageObject& a, const CImageObject& b)
{
	const CImageObject* container = b.GetParentObject();
	if (container == nullptr) {
		return true;
	}
	const int32_t ax = centreX(a);
	const int32_t ay = (a.top + a.bottom) / 2;
	const int32_t bx = centreX(b);
	for (const CImageObject* c = container->GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		if (c == &a || c == &b || (c->KindFlags & (TextKinds | PictureKind)) == 0) {
			continue;
		}
		if ((c->KindFlags & TextKinds) != 0 && c->left <= ax && ax < c->right && c->top <= ay && ay < c->bottom) {
			return false;
		}
		if ((c->KindFlags & PictureKind) != 0 && c->left < a.right && a.left < c->right && c->top < a.bottom &&
			a.top < c->bottom) {
			return false;
		}
		// Objects that share too few rows with a or b do not stand between them.
		const int32_t m = std::min(c->Height(), b.Height()) / 3;
		if (!(c->bottom - m > a.top && c->bottom - m > b.top && b.bottom - m > c->top && a.bottom - m > c->top)) {
			continue;
		}
		const int32_t cx = centreX(*c);
		if ((ax < cx && cx < bx) || (bx < cx && cx < ax)) {
			return false;
		}
	}
	return true;
}

void CollectTextObjects(ZObj::CArray<CImageObject*>& found, CDocumentObject* object)
{
	switch (object->Kind) {
	case DOK_Text:
		if ((object->KindFlags & TextKinds) != 0) {
			found.Add(object);
		}
		break;
	case DOK_Paragraph:
		for (CImageObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			if ((child->KindFlags & TextKinds) != 0) {
				found.Add(child);
			}
		}
		break;
	case DOK_Container:
		for (CImageObject* child = object->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
			if (CDocumentObject* document = child->GetDocumentObject()) {
				CollectTextObjects(found, document);
			}
		}
		break;
	default:
		break;
	}
}

} // namespace DAEmbed_PAVO4
