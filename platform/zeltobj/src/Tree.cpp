#include <ZObj/Tree.h>

namespace ZObj {

CTreeBase::~CTreeBase()
{
	CListBase::DeleteAll();
	CListNodeBase::Detach();
}

CTreeBase* CTreeBase::GetNextInSubtree(const CTreeBase* root) const
{
	if (HasChildren()) {
		return GetFirstChild();
	}
	for (const CTreeBase* node = this; node != nullptr && node != root; node = node->GetParent()) {
		CTreeBase* sibling = node->GetNextSibling();
		if (sibling != nullptr) {
			return sibling;
		}
	}
	return nullptr;
}

} // namespace ZObj
