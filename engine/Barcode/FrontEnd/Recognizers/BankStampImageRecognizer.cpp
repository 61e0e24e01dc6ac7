#include "BankStampImageRecognizer.h"

#include <Barcode/FrontEnd/BarcodeModule.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

// A stamp has at least three rows.
const int MinStampRows = 3;
// Bands are widened by this many pixels on every side before they are read.
const int BandMargin = 2;
// Edges within this many pixels of the expected grid line are on the grid.
const int GridTolerance = 3;
// A Code 128 row of m units has m + 4 character boundaries: the left edges of the start character, the m
// units, the check character and the stop character, and the stop character's end.
const int GuideExtraEntries = 4;
// The letter flags byte of a decoded stamp's digits.
const ZObj::uint8 StampLetterFlags = 100;

// n / d rounded half away from zero, d > 0.
long long roundedQuotient(long long n, long long d)
{
	return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

} // namespace

// The rows of a stamp are Code 128, read upright only.
struct CBankStampImageRecognizer::CBandReader {
	CRLEImageHolder BandImage;
	ZObj::CPtr<IBarcodeBlock> Block;
	CBarcodeText Text;
	COneDimensionalImageRecognizer Reader;

	CBandReader(const CRLEImageHolder& image, const CRect& band, int resolution, int codePage,
				ZObj::IMemoryManager* outerManager)
		: BandImage(CRLEImageData::CopyRect(*image, band)), Block(newBlock(BandImage, resolution, codePage)),
		  Text(Block.Ptr(), band), Reader(Text, BandImage, outerManager, true, false)
	{}

	ZObj::CUnicodeString Read(const CElementList* guide)
	{
		if (guide != nullptr) {
			Reader.SetGuideList(*guide);
		}
		Reader.Recognize();
		return Text.GetText();
	}

	static IBarcodeBlock* newBlock(const CRLEImageHolder& image, int resolution, int codePage)
	{
		ZObj::CPtr<IBarcodeParameters> parameters(new CBarcodeParamsImpl());
		parameters->SetBarcodeTypes(BT_Code128);
		parameters->SetOrientations(OrientationForward);
		parameters->SetCodePage(codePage);
		return new CBarcodeBlock(parameters.Ptr(), image, resolution);
	}
};

wchar_t CBankStampImageRecognizer::unknownLetter() const
{
	return static_cast<wchar_t>(GetBarcodeContext().UnknownLetter);
}

bool CBankStampImageRecognizer::Recognize()
{
	// A type mask of zero or more asks for barcodes, not stamps.
	CRLEImageHolder image = Image;
	if (TypeMask >= 0 || image.IsNull()) {
		return false;
	}
	// Row bands of the stamp; too few rows is no stamp.
	FindRowBands(image);
	if (static_cast<int>(bands.size()) < MinStampRows) {
		return false;
	}
	CStampRowReadings readings;
	ZObj::CUnicodeString digits;
	auto readAll = [&] {
		readings.clear();
		for (const CRect& band : bands) {
			ReadRowBand(band, image, readings);
		}
	};
	// Rows read once, the deviating ones again on the others' character boundaries.
	readAll();
	NormalizeRowReadings(image, readings, false);
	bool decoded = DecodeStampRows(readings, unknownLetter(), digits);
	// Every row re-read.
	if (!decoded) {
		readAll();
		NormalizeRowReadings(image, readings, true);
		decoded = DecodeStampRows(readings, unknownLetter(), digits);
	}
	// Rows rebuilt on the grid of their bar edges.
	if (!decoded && RecoverRowsByGrid(image, readings)) {
		decoded = DecodeStampRows(readings, unknownLetter(), digits);
	}
	if (!decoded) {
		return false;
	}
	// The digits of every row, joined.
	StoreResult(digits);
	return true;
}

void CBankStampImageRecognizer::FindRowBands(const CRLEImageHolder& image)
{
	const int lines = image->LineCount;
	const int width = image->Width;
	// Line profiles and the thresholds of a dense line.
	std::vector<CRleLineProfile> profiles(static_cast<size_t>(lines));
	ComputeLineProfiles(image->Runs(), profiles.data(), width, lines);
	int runs = 0;
	int black = 0;
	for (const CRleLineProfile& profile : profiles) {
		runs = std::max(runs, static_cast<int>(profile.RunCount));
		black = std::max(black, static_cast<int>(profile.BlackLength));
	}
	auto dense = [&](int y) { return profiles[y].RunCount > runs / 2 && profiles[y].BlackLength > black / 3; };
	// Runs of dense lines; a band still open at the bottom is not a row.
	const CRect whole(0, 0, width, lines);
	int open = -1;
	for (int y = 0; y < lines; y++) {
		if (dense(y) && open < 0) {
			open = y;
		} else if (!dense(y) && open >= 0) {
			// Widened and kept inside the image.
			CRect band(0 - BandMargin, open - BandMargin, width + BandMargin, y + BandMargin);
			CRect clipped;
			clipped.IntersectRect(band, whole);
			bands.push_back(clipped);
			open = -1;
		}
	}
}

void CBankStampImageRecognizer::ReadRowBand(const CRect& band, const CRLEImageHolder& image,
											CStampRowReadings& readings)
{
	CBandReader reader(image, band, Resolution, Parameters().GetCodePage(), OuterManager);
	readings.push_back(reader.Read(nullptr));
}

void CBankStampImageRecognizer::StoreResult(const ZObj::CUnicodeString& digits)
{
	CBarcodeLetterArray letters;
	for (int i = 0; i < digits.Length(); i++) {
		CBarcodeLetter letter = {};
		letter.Code = static_cast<ZObj::uint32>(digits[i]);
		letter.Flags = StampLetterFlags;
		letters.Add(letter);
	}
	AddResultLetters(letters);
	// The orientation is the only attribute: a stamp has no type bit of its own.
	Text.SetOrientation(OrientationForward);
}

// Row re-reading.

int CBankStampImageRecognizer::UnitCount(const ZObj::CUnicodeString& text, wchar_t unknownLetter)
{
	int count = 0;
	for (int p = 0; p < text.Length(); count++) {
		p += text[p] == unknownLetter || text[p] == StampSpecialCharacter ? 1 : 2;
	}
	return count;
}

std::vector<CBankStampImageRecognizer::CUnit>
CBankStampImageRecognizer::SplitIntoUnits(const ZObj::CUnicodeString& text, int m, wchar_t unknownLetter)
{
	std::vector<CUnit> units;
	for (int p = 0; p < text.Length();) {
		const wchar_t c = text[p];
		if (c >= L'0' && c <= L'9') {
			units.push_back({c, p + 1 < text.Length() ? text[p + 1] : L'\0'});
			p += 2;
		} else {
			units.push_back({c, L'\0'});
			p++;
		}
	}
	while (static_cast<int>(units.size()) < m) {
		units.push_back({unknownLetter, L'\0'});
	}
	return units;
}

void CBankStampImageRecognizer::NormalizeRowReadings(const CRLEImageHolder& image, CStampRowReadings& readings,
													 bool allRows)
{
	if (readings.empty()) {
		return;
	}
	// Units per row reading; rows that all agree need no second reading.
	const wchar_t unknown = unknownLetter();
	std::vector<int> counts;
	for (const ZObj::CUnicodeString& reading : readings) {
		counts.push_back(UnitCount(reading, unknown));
	}
	const int smallest = *std::min_element(counts.begin(), counts.end());
	const int largest = *std::max_element(counts.begin(), counts.end());
	if (smallest == largest && !allRows) {
		return;
	}
	// The most common count; a tie goes to the one that got there first.
	std::vector<int> rows(static_cast<size_t>(largest - smallest + 1), 0);
	int m = smallest;
	int best = 0;
	for (const int c : counts) {
		if (++rows[c - smallest] > best) {
			best = rows[c - smallest];
			m = c;
		}
	}
	// Unit boundaries from the rows that have the expected count.
	CElementList guide;
	if (!BuildBoundaryTemplate(image, m, counts, guide)) {
		return;
	}
	// Rows with another count (or every row) read again along those boundaries.
	for (size_t r = 0; r < readings.size() && r < bands.size(); r++) {
		if (allRows || counts[r] != m) {
			readings[r] = ReReadRow(bands[r], image, guide, m);
		}
	}
}

bool CBankStampImageRecognizer::BuildBoundaryTemplate(const CRLEImageHolder& image, int m,
													  const std::vector<int>& unitCounts, CElementList& guide)
{
	std::vector<long long> sums(static_cast<size_t>(m + GuideExtraEntries), 0);
	int contributing = 0;
	for (size_t r = 0; r < unitCounts.size() && r < bands.size(); r++) {
		if (unitCounts[r] != m) {
			continue;
		}
		CBandReader reader(image, bands[r], Resolution, Parameters().GetCodePage(), OuterManager);
		CElementList boundaries;
		reader.Reader.GetCharacterBoundaries(boundaries);
		if (boundaries.Size() != m + GuideExtraEntries) {
			continue;
		}
		for (int k = 0; k < m + GuideExtraEntries; k++) {
			sums[k] += boundaries[k];
		}
		contributing++;
	}
	if (contributing == 0) {
		return false;
	}
	guide.DeleteAll();
	for (const long long sum : sums) {
		guide.Add(static_cast<int>(roundedQuotient(sum, contributing)));
	}
	return true;
}

ZObj::CUnicodeString CBankStampImageRecognizer::ReReadRow(const CRect& band, const CRLEImageHolder& image,
														  const CElementList& guide, int m)
{
	// The whole band and its halves; the middle line belongs to neither half.
	const int mid = (band.top + band.bottom) / 2;
	const CRect parts[3] = {band, CRect(band.left, band.top, band.right, mid),
							CRect(band.left, mid + 1, band.right, band.bottom)};
	// Each part read with the guide; the units it gives.
	const wchar_t unknown = unknownLetter();
	std::vector<CUnit> units[3];
	for (int k = 0; k < 3; k++) {
		ZObj::CUnicodeString text;
		if (!parts[k].IsEmpty()) {
			CBandReader reader(image, parts[k], Resolution, Parameters().GetCodePage(), OuterManager);
			text = reader.Read(&guide);
		}
		units[k] = SplitIntoUnits(text, m, unknown);
		// A reading with more characters than the guide has room for is a misreading: it knows nothing.
		if (static_cast<int>(units[k].size()) > m) {
			units[k] = SplitIntoUnits(ZObj::CUnicodeString(), m, unknown);
		}
	}
	// Position by position, what the readings agree on.
	ZObj::CUnicodeString result;
	const CUnit unknownUnit = {unknown, L'\0'};
	for (int p = 0; p < m; p++) {
		const CUnit& w = units[0][p];
		const CUnit& u = units[1][p];
		const CUnit& l = units[2][p];
		const bool wKnown = w.First != unknown;
		const bool uKnown = u.First != unknown;
		const bool lKnown = l.First != unknown;
		CUnit taken = unknownUnit;
		if (w == u && u == l) {
			taken = w;
		} else if (!wKnown) {
			if (u == l || !uKnown) {
				taken = l;
			} else if (!lKnown) {
				taken = u;
			}
		} else if (!uKnown) {
			if (l == w || !lKnown) {
				taken = w;
			}
		} else if (!lKnown) {
			if (u == w) {
				taken = w;
			}
		}
		if (taken.First == unknown) {
			result += unknown;
			continue;
		}
		result += taken.First;
		if (taken.Second != L'\0') {
			result += taken.Second;
		}
	}
	return result;
}

bool CBankStampImageRecognizer::RecoverRowsByGrid(const CRLEImageHolder& image, CStampRowReadings& readings)
{
	const int rowCount = static_cast<int>(std::min(readings.size(), bands.size()));
	if (rowCount == 0) {
		return false;
	}
	// Every row's edges and the common pitch.
	std::vector<CElementList> edges(static_cast<size_t>(rowCount));
	long long pitchSum = 0;
	for (int r = 0; r < rowCount; r++) {
		CBandReader reader(image, bands[r], Resolution, Parameters().GetCodePage(), OuterManager);
		const int pitch = reader.Reader.GetElementEdges(edges[r]);
		if (pitch == -1) {
			return false;
		}
		pitchSum += pitch;
	}
	const int pitch = static_cast<int>(roundedQuotient(pitchSum, rowCount));
	if (pitch <= 0) {
		return false;
	}
	// Each row's edges snapped onto a grid of that pitch.
	std::vector<std::vector<int>> grids(static_cast<size_t>(rowCount));
	for (int r = 0; r < rowCount; r++) {
		const CElementList& p = edges[r];
		const int n = p.Size();
		std::vector<int>& g = grids[r];
		if (n == 0) {
			continue;
		}
		int expected = p[0];
		int i = 0;
		while (i < n) {
			int x = p[i];
			if (std::abs(x - expected) <= GridTolerance) {
				if (i < n - 2 && std::abs(p[i + 2] - expected) <= std::abs(x - expected)) {
					i += 2;
					x = p[i];
				}
				g.push_back(x);
				expected = x;
			} else if (x > expected) {
				g.push_back(expected);
			} else {
				// An edge well before the grid line: skipped; past the last edge the grid runs on to the row's end.
				i += 2;
				if (i >= n) {
					for (; expected < p[n - 1]; expected += pitch) {
						g.push_back(expected);
					}
				}
				continue;
			}
			expected += pitch;
			if (p[i] < expected) {
				i += 2;
			}
		}
	}
	// One length for all rows: theirs when they agree, else the one the rows' extent suggests.
	int k = static_cast<int>(grids[0].size());
	bool same = true;
	for (const std::vector<int>& g : grids) {
		same = same && static_cast<int>(g.size()) == k;
	}
	if (!same) {
		long long extent = 0;
		for (const std::vector<int>& g : grids) {
			if (!g.empty()) {
				extent += g.back() - g.front();
			}
		}
		k = static_cast<int>(roundedQuotient(extent, static_cast<long long>(rowCount) * pitch)) - 1;
		std::vector<long long> sums(static_cast<size_t>(std::max(k, 0)), 0);
		int matching = 0;
		for (const std::vector<int>& g : grids) {
			if (k > 0 && static_cast<int>(g.size()) == k) {
				for (int j = 0; j < k; j++) {
					sums[j] += g[j];
				}
				matching++;
			}
		}
		if (matching == 0) {
			return false;
		}
		std::vector<int> average;
		for (const long long sum : sums) {
			average.push_back(static_cast<int>(roundedQuotient(sum, matching)));
		}
		for (std::vector<int>& g : grids) {
			if (static_cast<int>(g.size()) != k) {
				g = average;
			}
		}
	}
	// At least one unit.
	if (k <= GuideExtraEntries) {
		return false;
	}
	// Every row read again along its own grid.
	for (int r = 0; r < rowCount; r++) {
		CElementList guide;
		for (const int x : grids[r]) {
			guide.Add(x);
		}
		readings[r] = ReReadRow(bands[r], image, guide, k - GuideExtraEntries);
	}
	return true;
}

} // namespace Barcodes_PAVO4
