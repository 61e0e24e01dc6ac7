#include "ConnectedComponents.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using PAVO4::TRleRun;

namespace {

// Rows at most this wide fit the inline run buffers.
const int InlineWidthLimit = 4095;

const TLabelledRun LabelledRowEnd = {PAVO4::RleTerminatorStart, PAVO4::RleTerminatorEnd, nullptr};

// Records one row of `width` pixels can need: a run per two pixels and the terminator.
int recordsPerRow(int width)
{
	return (width + 3) / 2;
}

} // namespace

CRunComponentLabeller::CRunComponentLabeller()
	: ComponentCount(0), Target(nullptr), ExternalRuns(nullptr), CurrentRuns(nullptr), PreviousRuns(nullptr), Row(0),
	  UserValue(0), rowCapacity(0), mergedAny(false)
{}

CRunComponentLabeller::~CRunComponentLabeller()
{
	finish();
}

void CRunComponentLabeller::Init(CImageObject* target, int width, TLabelledRun* externalRuns, int userValue)
{
	ZOBJ_ASSERT(target != nullptr && width >= 0 && width <= PAVO4::RleMaxCoordinate + 1);
	Target = target;
	UserValue = userValue;
	ExternalRuns = externalRuns;
	rowCapacity = std::max(InlineRuns, recordsPerRow(width));
	if (width >= InlineWidthLimit) {
		rowCapacity = std::max(2 * InlineRuns, recordsPerRow(width));
		firstBuffer.SetBufferSize(rowCapacity);
		secondBuffer.SetBufferSize(rowCapacity);
	}
	firstBuffer.SetSize(rowCapacity);
	secondBuffer.SetSize(rowCapacity);
	CurrentRuns = externalRuns != nullptr ? externalRuns : firstBuffer.GetPtr();
	PreviousRuns = secondBuffer.GetPtr();
	PreviousRuns[0] = LabelledRowEnd;
	Row = 0;
	ComponentCount = 0;
	mergedAny = false;
}

const TRleRun* CRunComponentLabeller::LabelLine(const TRleRun* runs)
{
	const int y = Row;
	const TLabelledRun* above = PreviousRuns;
	TLabelledRun* out = CurrentRuns;
	bool merged = false;
	for (; !PAVO4::IsRleTerminator(*runs); runs++) {
		// A row with more runs than its width allows is malformed; refuse it before the buffer overflows.
		ZOBJ_ASSERT(out - CurrentRuns < rowCapacity - 1);
		const int s = runs->Start;
		const int e = runs->End;
		// Runs above that end before this one starts (not even touching at a corner) are done with.
		while (!IsLabelledRowEnd(*above) && above->End < s) {
			above++;
		}
		CConnectedComponent* component;
		int overlap = 0;
		if (IsLabelledRowEnd(*above) || above->Start > e) {
			component = new CConnectedComponent(ZObj::CRect(s, y, e, y + 1));
			Target->AddChildLast(component);
			ComponentCount++;
		} else {
			component = LiveComponent(above->Component);
			overlap = std::min<int>(above->End, e) - std::max<int>(above->Start, s);
			// The last touching run above may touch the next run of this row too, so `above` stays on it.
			for (const TLabelledRun* next = above + 1; !IsLabelledRowEnd(*next) && next->Start <= e; next++) {
				overlap += std::min<int>(next->End, e) - next->Start;
				CConnectedComponent* other = LiveComponent(next->Component);
				if (other == component) {
					component->HoleCount++;
				} else {
					other->UnionParent = component;
					merged = true;
				}
				above = next;
			}
			component->left = std::min(component->left, s);
			component->right = std::max(component->right, e);
			component->bottom = y + 1;
		}
		component->RunCount++;
		component->PixelCount += e - s;
		component->TopEdgePixelCount += e - s - overlap;
		component->MaxRunLength = std::max(component->MaxRunLength, e - s);
		*out++ = TLabelledRun{runs->Start, runs->End, component};
	}
	*out = LabelledRowEnd;
	if (merged) {
		for (TLabelledRun* run = CurrentRuns; run != out; run++) {
			run->Component = LiveComponent(run->Component);
		}
		parkMergedComponents();
		mergedAny = true;
	}
	if (ExternalRuns == nullptr) {
		Merged.DeleteAllChildren();
		std::swap(CurrentRuns, PreviousRuns);
	} else {
		PreviousRuns = CurrentRuns;
		CurrentRuns = out + 1;
	}
	Row++;
	return runs + 1;
}

void CRunComponentLabeller::parkMergedComponents()
{
	for (const TLabelledRun* run = PreviousRuns; !IsLabelledRowEnd(*run); run++) {
		CConnectedComponent* component = run->Component;
		if (component->UnionParent == nullptr || Merged.CListBase::Has(component)) {
			continue;
		}
		CConnectedComponent* live = LiveComponent(component);
		live->UnionRect(*live, *component);
		live->PixelCount += component->PixelCount;
		live->RunCount += component->RunCount;
		live->TopEdgePixelCount += component->TopEdgePixelCount;
		live->HoleCount += component->HoleCount;
		live->MaxRunLength = std::max(live->MaxRunLength, component->MaxRunLength);
		ComponentCount--;
		Merged.AddChildLast(component);
	}
}

void CRunComponentLabeller::finish()
{
	if (ExternalRuns != nullptr && mergedAny) {
		for (TLabelledRun* run = ExternalRuns; run != CurrentRuns; run++) {
			if (!IsLabelledRowEnd(*run)) {
				run->Component = LiveComponent(run->Component);
			}
		}
	}
	Merged.DeleteAllChildren();
}

void ExtractComponents(const TRleRun* rows, int height, int width, CImageObject* target, bool white)
{
	CRunComponentLabeller labeller;
	labeller.Init(target, width, nullptr, 0);
	if (!white) {
		for (int y = 0; y < height; y++) {
			rows = labeller.LabelLine(rows);
		}
		return;
	}
	ZObj::CFastArray<TRleRun, 1> complement;
	complement.SetSize(recordsPerRow(width));
	for (int y = 0; y < height; y++) {
		PAVO4::RleLinesComplement(rows, 1, width, complement.GetPtr());
		labeller.LabelLine(complement.GetPtr());
		rows = PAVO4::RleNextRow(rows);
	}
}

void ExtractComponents(const CHugeRLEImage& image, CImageObject* target, bool white)
{
	if (image.IsEmpty() || image.Height() == 0) {
		return;
	}
	// The lines follow each other in the run buffer from just after its leading sentinel.
	ExtractComponents(image.Line(0), image.Height(), image.Width(), target, white);
}

void ExtractComponents(const PAVO4::CRleImage& image, CImageObject* target, bool white)
{
	if (image.IsNull()) {
		return;
	}
	ExtractComponents(image.Rows(), image.Height(), image.Width(), target, white);
}

} // namespace DAEmbed_PAVO4
