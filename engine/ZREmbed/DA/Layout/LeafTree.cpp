#include "LeafTree.h"

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

using ZObj::CTreeBase;

CTreeBase* CLeafTree::FirstLeaf(const CTreeBase* node)
{
	const CTreeBase* current = node;
	while (current->HasChildren()) {
		current = current->GetFirstChild();
	}
	return current == node ? nullptr : const_cast<CTreeBase*>(current);
}

CTreeBase* CLeafTree::NextLeaf(const CTreeBase* leaf, const CTreeBase* root)
{
	if (leaf->HasChildren()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"CLeafTree::NextLeaf: start node has children", 0);
	}
	const CTreeBase* current = leaf;
	for (;;) {
		CTreeBase* sibling = current->GetNextSibling();
		if (sibling != nullptr) {
			return sibling->HasChildren() ? FirstLeaf(sibling) : sibling;
		}
		current = current->GetParent();
		if (current == nullptr || current == root) {
			return nullptr;
		}
	}
}

int CLeafTree::ChildCount(const CTreeBase* node)
{
	int count = 0;
	for (const CTreeBase* child = node->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		count++;
	}
	return count;
}

} // namespace DAEmbed_PAVO4
