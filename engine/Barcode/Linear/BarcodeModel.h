#pragma once
// The base of every bar-width symbology model. It cuts one scan line's elements into one range per symbol
// position by the model's layout, lets the model recognise each range into a few weighted candidates,
// searches the cheapest chains of candidates through the line, lets the model verify its check character,
// and turns the chosen chain into graded text letters.
//
// A scan line is an array of element widths (bars at even indices, spaces at odd ones) and a companion
// coordinate array of two more entries from which the symbol ends' pixel positions are taken. A model
// object serves one recognition call and is then discarded.

#include "BarcodeRecVariants.h"
#include "SymbolRecognizer.h"

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>
#include <ZObj/UnicodeString.h>

namespace Barcodes_PAVO4 {

typedef ZObj::CArrayBody<int> CElementArray;

// One letter of a decoded line.
struct CBarcodeTextElement {
	ZObj::CUnicodeString Text;
	int Weight = 0;
	// Pixel coordinates of the symbol's start and end.
	int Left = 0;
	int Right = 0;
	// 0 .. 100.
	int Confidence = 0;
	bool IsStartStop = false;
};

// The letters of a decoded line and the weight of its symbols that gave no letter.
struct CBarcodeTextArray {
	ZObj::CArray<CBarcodeTextElement> Letters;
	int ExtraWeight = 0;

	void Clear()
	{
		Letters.DeleteAll();
		ExtraWeight = 0;
	}
	// The weight the driver compares between symbologies.
	int ErrorSum() const;
};

// The result of Recognize.
enum TModelAnswer { MA_NotRecognized = 0, MA_Recognized = 1, MA_LayoutMismatch = 2 };

class CBarcodeModel {
public:
	CBarcodeModel(const CBarcodeLayoutRow* layout, bool checkCharacter);
	virtual ~CBarcodeModel() = default;
	CBarcodeModel(const CBarcodeModel&) = delete;
	CBarcodeModel& operator=(const CBarcodeModel&) = delete;

	// The element count must fit the layout exactly (MA_LayoutMismatch otherwise).
	int Recognize(CBarcodeTextArray& letters, const CElementArray& widths, const CElementArray& coordinates);
	// Merges narrow elements away until the count fits the layout.
	bool RecognizeWithCorrection(CBarcodeTextArray& letters, const CElementArray& widths,
		const CElementArray& coordinates);

	virtual void GetRatioBounds(int& low, int& high) const;
	virtual bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) = 0;
	virtual bool VerifyCheckCharacter(int node) const = 0;
	virtual void BuildText(CBarcodeTextArray& letters, int node) const = 0;
	virtual bool CheckSymbolWidths() const { return true; }
	virtual bool OmitStartStop() const { return true; }
	virtual bool IsStartStopLetter(const CBarcodeTextElement&) const { return false; }
	virtual const wchar_t* GetName() const { return L""; }

	struct CPathNode {
		// Accumulated weight of the path ending here.
		int Cost;
		// The node of the preceding position, -1 for the first position.
		int Previous;
		int Position;
		// Index into the position's variant list.
		int Variant;
	};

	bool CheckCharacter;
	int PathLimit;
	CBarcodeRanges Ranges;
	ZObj::CObjectArray<CBarcodeSymbolVariants> Symbols;
	CBarcodeSplitter Splitter;
	ZObj::CFastArray<CPathNode, 256> Nodes;

protected:
	// The common recognition on Ranges as they are (filled by Recognize or by the model itself).
	int recognizeRanges(CBarcodeTextArray& letters, const CElementArray& widths, const CElementArray& coordinates);
	// Runs the recognizer on the range into `symbol` and sets its pixel ends; true when it found any.
	bool RecognizeSymbolAt(const CBarcodeSymbolRecognizer& recognizer, const CElementArray& widths,
		const CElementArray& coordinates, const CBarcodeElementRange& range, CBarcodeSymbolVariants& symbol);
	// A new variant list stored at the position.
	CBarcodeSymbolVariants& NewSymbol(int position);
	// Walks back from the node to the node of the given position.
	int FindPathNode(int node, int position) const;
	// The part of the node's cost that the transition from its predecessor added.
	int GetTransitionWeight(int node) const;
	const CBarcodeRecVariant& NodeVariant(int node) const;
	// The shared text builder: one letter per symbol, start/stop and check symbols left out as the model says.
	void BuildPathText(CBarcodeTextArray& letters, int node) const;
	// The widest inner symbol is at most 1.4 times as wide in pixels as the narrowest.
	bool HasUniformSymbolWidths() const;
	static bool IsUniformWidthSet(const int* widths, int count);
	// The symbols that BuildPathText leaves out: the start and stop when they are omitted, and the check
	// character.
	virtual bool GivesNoLetter(int position) const;

	static void InitLetter(CBarcodeTextElement& letter, const ZObj::CUnicodeString& text, int left, int right);
	static void InitLetterFromVariant(CBarcodeTextElement& letter, const CBarcodeSymbolVariants& symbol, int k);
	static void ClearLetter(CBarcodeTextElement& letter);
	static ZObj::CUnicodeString PatternText(const CBarcodeSymbolPattern& pattern);

private:
	int buildPaths();
	int transitionWeight(const CBarcodeRecVariant& left, const CBarcodeRecVariant& right) const;
	int pathIrregularity(int node) const;
	void gradeConfidences(CBarcodeTextArray& letters) const;
};

} // namespace Barcodes_PAVO4
