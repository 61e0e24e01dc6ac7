#include "Pdf417BarReading.h"

#include <Barcode/Matrix/BarcodeUtils2D.h>

#include <algorithm>

namespace Barcodes_PAVO4 {

namespace {

// n / d rounded half away from zero, d > 0.
int roundedQuotient(int64 n, int64 d)
{
	return static_cast<int>(n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)));
}

// Black pixels of the profile's columns [from, to).
int64 blackIn(const CHistogram& profile, int from, int to)
{
	return from < to ? profile.SumRange(from, to - 1) : 0;
}

// The first column of [from, to] with a value above (or below) the threshold, to + 1 when none.
int firstAbove(const CHistogram& p, int from, int to, int t)
{
	for (int x = from; x <= to; x++) {
		if (p.Get(x) > t) {
			return x;
		}
	}
	return to + 1;
}

int firstBelow(const CHistogram& p, int from, int to, int t)
{
	for (int x = from; x <= to; x++) {
		if (p.Get(x) < t) {
			return x;
		}
	}
	return to + 1;
}

// The last column of [from, to] with a value below (above) the threshold, from - 1 when none.
int lastBelow(const CHistogram& p, int from, int to, int t)
{
	for (int x = to; x >= from; x--) {
		if (p.Get(x) < t) {
			return x;
		}
	}
	return from - 1;
}

int lastAbove(const CHistogram& p, int from, int to, int t)
{
	for (int x = to; x >= from; x--) {
		if (p.Get(x) > t) {
			return x;
		}
	}
	return from - 1;
}

} // namespace

void CPDF417BarReading::Clear()
{
	Centres.clear();
	Widths.clear();
	Edges.clear();
}

void FindPdf417BarEdges(const CHistogram& p, int from, int to, int lineCount, CPDF417BarReading& reading)
{
	reading.Clear();
	const int high = reading.High;
	const int low = reading.Low;
	const int64 lines = std::max(lineCount, 1);
	// 1. The first bar and its rising zone [z, a).
	int a = firstAbove(p, from, to, high);
	if (a > to) {
		return;
	}
	int z = std::max(lastBelow(p, from, a - 1, low), from);
	reading.Edges.push_back(a);
	for (;;) {
		// 2. The bar's falling zone [e, f).
		const int f = firstBelow(p, a + 1, to, low);
		if (f > to) {
			return;
		}
		const int e = 1 + lastAbove(p, a, f - 1, high);
		// A zone's width times its black share is its black count over the lines.
		const int64 rise = blackIn(p, z, a);
		const int64 fall = blackIn(p, e, f);
		reading.Centres.push_back((a + e) / 2);
		reading.Widths.push_back(roundedQuotient(16 * ((e - a) * lines + rise + fall), lines));
		reading.Edges.push_back(e);
		reading.Edges.push_back(f);
		// 3. The space up to the next bar's rising zone [z', a').
		int next = firstAbove(p, f + 1, to, high);
		const bool more = next <= to;
		int nextZ = next;
		if (more) {
			nextZ = 1 + lastBelow(p, f, next - 1, low);
		} else {
			next = to + 1;
			nextZ = next;
		}
		const int64 nextRise = blackIn(p, nextZ, next);
		reading.Centres.push_back((f + nextZ) / 2);
		reading.Widths.push_back(roundedQuotient(
			16 * ((nextZ - f) * lines + ((f - e) * lines - fall) + ((next - nextZ) * lines - nextRise)), lines));
		reading.Edges.push_back(nextZ);
		if (!more) {
			return;
		}
		reading.Edges.push_back(next);
		a = next;
		z = nextZ;
	}
}

bool MeasurePdf417Bars(const CRLEImageData& image, int expected, CPDF417BarReading& reading)
{
	if (image.Width <= 0 || image.LineCount <= 0) {
		return false;
	}
	// 1. Black pixels per column over all lines.
	CHistogram profile(0, image.Width - 1);
	const CRLEImageHolder transposed = CRLEImageData::Transpose(image);
	Barcode2D::CountBlackInCell(*transposed, 0, image.LineCount, profile);
	const int64 s =
		profile.Get(profile.FindMaximum(0, image.Width - 1)) + profile.Get(profile.FindMinimum(0, image.Width - 1));
	auto pass = [&](int high, int low) {
		reading.High = high;
		reading.Low = low;
		FindPdf417BarEdges(profile, 0, image.Width - 1, image.LineCount, reading);
		return static_cast<int>(reading.Widths.size());
	};
	// 2-4. Edges with a hysteresis at a third and two thirds of the sum of the profile's extremes; too many elements
	// widen it to a quarter and three quarters, too few narrow it to one threshold at half.
	int count = pass(roundedQuotient(2 * s, 3), roundedQuotient(s, 3));
	if (count > expected) {
		count = pass(roundedQuotient(3 * s, 4), roundedQuotient(s, 4));
		if (count > expected) {
			return false;
		}
	}
	if (count < expected) {
		const int half = roundedQuotient(s, 2);
		count = pass(half, half);
		if (count < expected) {
			return false;
		}
	}
	return true;
}

void ReadPdf417EntryBars(const CRLEImageData& image, int expected, CPDF417BarEntry& entry, int slot)
{
	if (entry.HasReading[slot]) {
		return;
	}
	CRect rect;
	rect.IntersectRect(entry.Rect, CRect(0, 0, image.Width, image.LineCount));
	if (rect.IsEmpty()) {
		return;
	}
	const CRLEImageHolder cell = CRLEImageData::CopyRect(image, rect);
	CPDF417BarReading reading;
	if (!MeasurePdf417Bars(*cell, expected, reading)) {
		return;
	}
	// Into image coordinates.
	for (int& edge : reading.Edges) {
		edge += rect.left;
	}
	for (int& centre : reading.Centres) {
		centre += rect.left;
	}
	entry.Reading[slot] = reading;
	entry.HasReading[slot] = true;
	entry.VariantCounters[slot] = 0;
}

void ReadAllPdf417EntryBars(const CRLEImageData& image, std::vector<CPDF417BarEntry>& entries, int slot)
{
	for (CPDF417BarEntry& entry : entries) {
		ReadPdf417EntryBars(image, Pdf417EntryElements, entry, slot);
	}
}

namespace {

void readEntryBlock(const CRLEImageData& image, std::vector<CPDF417BarEntry>& entries, int first, int last, int slot)
{
	if (first > last) {
		return;
	}
	// 1-2. One temporary entry over the union of the entries' rectangles.
	CPDF417BarEntry block;
	block.Rect = entries[first].Rect;
	for (int j = first + 1; j <= last; j++) {
		CRect united;
		united.UnionRect(block.Rect, entries[j].Rect);
		block.Rect = united;
	}
	if (block.Rect.IsEmpty()) {
		return;
	}
	const int count = last - first + 1;
	ReadPdf417EntryBars(image, Pdf417EntryElements * count, block, slot);
	if (!block.HasReading[slot]) {
		return;
	}
	// 3. Eight elements (sixteen edges) per entry.
	const CPDF417BarReading& reading = block.Reading[slot];
	for (int j = 0; j < count; j++) {
		const int w = j * Pdf417EntryElements;
		const int e = 2 * w;
		if (w + Pdf417EntryElements > static_cast<int>(reading.Widths.size()) ||
			e + 2 * Pdf417EntryElements > static_cast<int>(reading.Edges.size())) {
			return;
		}
		CPDF417BarEntry& entry = entries[first + j];
		CPDF417BarReading part;
		part.High = reading.High;
		part.Low = reading.Low;
		for (int k = 0; k < Pdf417EntryElements; k++) {
			part.Centres.push_back(reading.Centres[w + k]);
			part.Widths.push_back(reading.Widths[w + k]);
		}
		for (int k = 0; k < 2 * Pdf417EntryElements; k++) {
			part.Edges.push_back(reading.Edges[e + k]);
		}
		const CRect rect(part.Edges[0], block.Rect.top, part.Edges.back(), block.Rect.bottom);
		if (!(rect == entry.Rect)) {
			entry.Rect = rect;
			entry.VariantCounters[slot] = 0;
		}
		entry.Reading[slot] = part;
		entry.HasReading[slot] = true;
	}
}

} // namespace

void ReadMissingPdf417Entries(const CRLEImageData& image, std::vector<CPDF417BarEntry>& entries, int slot)
{
	int first = -1;
	for (int i = 0; i < static_cast<int>(entries.size()); i++) {
		if (entries[i].HasReading[slot]) {
			if (first >= 0) {
				readEntryBlock(image, entries, first, i - 1, slot);
			}
			first = -1;
		} else if (first < 0) {
			first = i;
		}
	}
	if (first >= 0) {
		readEntryBlock(image, entries, first, static_cast<int>(entries.size()) - 1, slot);
	}
}

} // namespace Barcodes_PAVO4
