#pragma once
// The bars of stacked-symbol code words read from the column profile of a rectangle of a run-length
// image, with two thresholds: edge columns, element centres and element widths in sixteenths of a pixel
// (a bar's partly black border columns count by their black share). Entries that cannot be read alone
// are read together with their unread neighbours and shared out eight elements per entry.

#include <Barcode/Common/Histogram.h>
#include <Barcode/Common/RleImage.h>

#include <vector>

namespace Barcodes_PAVO4 {

// Four bars and four spaces.
const int Pdf417EntryElements = 8;

struct CPDF417BarReading {
	int High = 0;
	int Low = 0;
	// Middle columns of bars and spaces.
	std::vector<int> Centres;
	// Widths of bars and spaces in sixteenths of a pixel.
	std::vector<int> Widths;
	// Columns where the zones of the bars start and end (two per element).
	std::vector<int> Edges;

	void Clear();
};

// One code word's place: its rectangle (right and bottom exclusive) and two reading slots.
struct CPDF417BarEntry {
	CRect Rect;
	bool HasReading[2] = {false, false};
	CPDF417BarReading Reading[2];
	// Readings of the slot's code word variants; cleared whenever the slot's reading or rectangle changes.
	int VariantCounters[2] = {0, 0};
};

// One pass over the profile's columns [from, to] with the reading's thresholds; `lineCount` lines of the
// image stand behind every profile value.
void FindPdf417BarEdges(const CHistogram& profile, int from, int to, int lineCount, CPDF417BarReading& reading);
// Thresholds at 1/3 and 2/3 of max + min of the profile, 1/4 and 3/4 against noise, one half for faint
// bars; false when the expected number of widths cannot be reached.
bool MeasurePdf417Bars(const CRLEImageData& image, int expected, CPDF417BarReading& reading);

// Reads the entry's rectangle into the slot unless the slot holds a reading; image coordinates.
void ReadPdf417EntryBars(const CRLEImageData& image, int expected, CPDF417BarEntry& entry, int slot);
void ReadAllPdf417EntryBars(const CRLEImageData& image, std::vector<CPDF417BarEntry>& entries, int slot);
// Every run of consecutive unread entries read as one block, then split eight elements per entry.
void ReadMissingPdf417Entries(const CRLEImageData& image, std::vector<CPDF417BarEntry>& entries, int slot);

} // namespace Barcodes_PAVO4
