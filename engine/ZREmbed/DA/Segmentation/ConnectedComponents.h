#pragma once
// Connected components (8-connectivity) of a bilevel page, found row by row on its run-length rows without
// expanding them to pixels. Each component becomes a CConnectedComponent from the thread's component pool,
// appended to a target object, with its bounding rectangle and its five pixel counters.

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/FastArray.h>

namespace DAEmbed_PAVO4 {

// A run of a labelled row and the component it belongs to. A row is closed by a record whose start and end
// hold the row terminator.
struct TLabelledRun {
	int16_t Start;
	int16_t End;
	CConnectedComponent* Component;
};

inline bool IsLabelledRowEnd(const TLabelledRun& run)
{
	return run.Start == PAVO4::RleTerminatorStart && run.End == PAVO4::RleTerminatorEnd;
}

// The state of one labelling, fed one row at a time. Destroying it finishes the labelling: components
// merged away are deleted and, with an external buffer, every run of the buffer names its live component.
class CRunComponentLabeller {
public:
	CRunComponentLabeller();
	~CRunComponentLabeller();
	CRunComponentLabeller(const CRunComponentLabeller&) = delete;
	CRunComponentLabeller& operator=(const CRunComponentLabeller&) = delete;

	// Prepares for rows of `width` pixels. New components go to `target` as its last children. With
	// `externalRuns` the labelled runs of every row are kept there (one record per input run plus one per
	// row, the caller's to size); otherwise only the last two rows are kept.
	void Init(CImageObject* target, int width, TLabelledRun* externalRuns, int userValue);
	// Labels one row of input runs and returns the position just behind its terminator.
	const PAVO4::TRleRun* LabelLine(const PAVO4::TRleRun* runs);

	// Components created minus components merged away.
	int ComponentCount;
	CImageObject* Target;
	TLabelledRun* ExternalRuns;
	TLabelledRun* CurrentRuns;
	TLabelledRun* PreviousRuns;
	int Row;
	int UserValue;
	// Components merged away, waiting to be deleted.
	CImageObject Merged;

	// Room of the inline run buffers; wider rows grow them.
	static constexpr int InlineRuns = 2048;

private:
	ZObj::CFastArray<TLabelledRun, InlineRuns> firstBuffer;
	ZObj::CFastArray<TLabelledRun, InlineRuns> secondBuffer;
	// Records a row may hold, its terminator included.
	int rowCapacity;
	bool mergedAny;

	void parkMergedComponents();
	void finish();
};

// The live component of a labelled run: the end of its chain of merges.
inline CConnectedComponent* LiveComponent(CConnectedComponent* component)
{
	while (component->UnionParent != nullptr) {
		component = component->UnionParent;
	}
	return component;
}

// Labels every row of a run-length image into `target`: the black components, or with `white` the
// components of the background (each row replaced by its complement from 0 to the image width).
void ExtractComponents(const CHugeRLEImage& image, CImageObject* target, bool white);
void ExtractComponents(const PAVO4::CRleImage& image, CImageObject* target, bool white);
void ExtractComponents(const PAVO4::TRleRun* rows, int height, int width, CImageObject* target, bool white);

} // namespace DAEmbed_PAVO4
