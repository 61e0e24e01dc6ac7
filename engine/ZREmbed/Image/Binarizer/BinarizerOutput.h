#pragma once
// Sinks of the binarizers: rows of ink runs go either into a growable array of run words, from which the
// page's run-length image is assembled, or straight into a 1-bit image record as packed bits.

#include <Lectra/PavoRecords.h>
#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/FastArray.h>

namespace PAVO4 {

// A run word whose default construction leaves it unwritten: a row's room is reserved for the worst case
// (one run per two pixels) and clearing it would cost more than binarizing the row.
struct TRunWord {
	TRleRun Run;
	TRunWord() {}
};
static_assert(sizeof(TRunWord) == sizeof(TRleRun), "run words are plain runs");

// Run words of binarized rows (each row closed by the terminator); small areas need no heap block.
class CBinarizerRunArray : public ZObj::CFastArray<TRunWord, 1024> {
public:
	TRleRun* Runs() { return reinterpret_cast<TRleRun*>(GetPtr()); }
	const TRleRun* Runs() const { return reinterpret_cast<const TRleRun*>(GetPtr()); }
	TRleRun& RunAt(int index) { return Runs()[index]; }
};

// Room to reserve for the runs of a width x height area: one run per 16 pixels, the terminators and one
// row's worst case. Text pages stay below it, so that the array is not copied while it grows; untouched
// room of a large block costs no memory pages.
inline int InitialRunWords(int width, int height)
{
	const long long words = static_cast<long long>(width) * height / 16 + height + (width + 1) / 2 + 1;
	return words < 0x1FFFFFFF ? static_cast<int>(words) : 0x1FFFFFFF;
}

class CBinarizerOutput {
public:
	virtual ~CBinarizerOutput() {}
	// Room for the runs of the next row: at least (row width + 1) / 2 runs plus the terminator.
	virtual TRleRun* BeginLine() = 0;
	// The producer wrote `count` runs at the pointer BeginLine gave; the row is closed.
	virtual void EndLine(int count) = 0;
};

class CRleBinarizerOutput : public CBinarizerOutput {
public:
	CRleBinarizerOutput(CBinarizerRunArray& runs, int rowWidth);
	TRleRun* BeginLine() override;
	void EndLine(int count) override;

private:
	CBinarizerRunArray& runs;
	int reserve;
	int lineStart;
};

// Writes rows into a 1-bit record: ink 0 bits, background and padding 1 bits, most significant bit first.
class CZeltImageBinarizerOutput : public CBinarizerOutput {
public:
	explicit CZeltImageBinarizerOutput(CZeltImage& image);
	TRleRun* BeginLine() override;
	void EndLine(int count) override;

private:
	CZeltImage& image;
	CBinarizerRunArray buffer;
	int rowIndex;
};

// Renders one row of runs into packed bits (runs 0, the rest of `paddedBits` 1).
void RenderRunsToBits(const TRleRun* runs, int count, unsigned char* row, int paddedBits);

// Makes `output` a full-size image (imageWidth x imageHeight) whose rows top .. top + rowCount - 1 are the
// rows of `runs` moved right by `left`, every other row empty. The body comes from the current manager.
void AssembleBinarizedImage(CRleImage& output, const CBinarizerRunArray& runs, int imageWidth, int imageHeight,
							int left, int top, int rowCount);

} // namespace PAVO4
