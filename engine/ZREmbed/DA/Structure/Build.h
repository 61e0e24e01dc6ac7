#pragma once
// The shared walk of every grouping step (letters, words, lines, separators, pictures). A builder says
// which children of a container may start a group, how far a sweep looks, and whether a neighbour joins;
// the walk only offers pairs (current object, candidate) and never creates objects itself.
//
// The walk takes seeds in list order and grows each one until a forward and a backward sweep in a row
// attach nothing; any change restarts with a forward sweep. Candidates are fetched one step ahead, so a
// candidate deleted by TryAttach does not break the sweep. A TryAttach that answers true must have changed
// the sibling list, or the same sweep would start again forever.

#include <ZREmbed/DA/Core/ImageObject.h>

namespace DAEmbed_PAVO4 {

// TObject: the grouped objects, children of a TContainer. Both offer the tree node operations
// GetFirstChild, GetNextSibling and GetPreviousSibling.
template <class TObject, class TContainer> class CAbstractObjectBuilder {
public:
	virtual ~CAbstractObjectBuilder() {}

	virtual void StartBuild(TContainer* /*container*/) {}
	virtual bool IsSeed(TObject* /*child*/) { return true; }
	// May replace *current (the replacement takes the old object's place in the list).
	virtual bool TryAttach(TObject** current, TObject* candidate) = 0;
	virtual bool IsNextInRange(TObject* current, TObject* candidate) { return current->bottom > candidate->top; }
	virtual bool IsPreviousInRange(TObject* current, TObject* candidate) { return candidate->bottom > current->top; }
	virtual void Build() = 0;

	void BuildFromChildren(TContainer* container);

private:
	static TObject* next(TObject* object) { return static_cast<TObject*>(object->GetNextSibling()); }
	static TObject* previous(TObject* object) { return static_cast<TObject*>(object->GetPreviousSibling()); }
	// One sweep from `candidate` on in one direction; true when an attach changed anything.
	bool sweep(TObject** current, TObject* candidate, bool forward);
};

template <class TObject, class TContainer>
void CAbstractObjectBuilder<TObject, TContainer>::BuildFromChildren(TContainer* container)
{
	StartBuild(container);
	TObject* current = static_cast<TObject*>(container->GetFirstChild());
	while (current != nullptr) {
		if (IsSeed(current)) {
			for (;;) {
				TObject* after = next(current);
				if (after != nullptr && IsNextInRange(current, after) && sweep(&current, after, true)) {
					continue;
				}
				TObject* before = previous(current);
				if (before != nullptr && IsPreviousInRange(current, before) && sweep(&current, before, false)) {
					continue;
				}
				break;
			}
		}
		current = next(current);
	}
}

template <class TObject, class TContainer>
bool CAbstractObjectBuilder<TObject, TContainer>::sweep(TObject** current, TObject* candidate, bool forward)
{
	bool changed = false;
	for (;;) {
		// Fetched before anything is called on the candidate: attaching may delete it.
		TObject* fetched = forward ? next(candidate) : previous(candidate);
		if (candidate != *current) {
			changed |= TryAttach(current, candidate);
		}
		if (fetched == nullptr) {
			break;
		}
		const bool inRange = forward ? IsNextInRange(*current, fetched) : IsPreviousInRange(*current, fetched);
		if (!inRange) {
			break;
		}
		candidate = fetched;
	}
	return changed;
}

// The base of every grouping step of the page analysis: the children of one container image object are
// grouped. Builders live on their caller's stack for one grouping run.
class CAbstractLineBuilder : public CAbstractObjectBuilder<CImageObject, CImageObject> {
public:
	// `source`: the container whose children are grouped; not owned; null is an internal error.
	explicit CAbstractLineBuilder(CImageObject* source);

	// The walk over the source's children; builders that sort or prepare first override it and call it.
	void Build() override { BuildFromChildren(source); }

	CImageObject* Source() const { return source; }

protected:
	CImageObject* source;
};

} // namespace DAEmbed_PAVO4
