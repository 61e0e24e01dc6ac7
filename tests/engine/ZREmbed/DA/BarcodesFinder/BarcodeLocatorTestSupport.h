#pragma once
// A hand-made analysed page for the locator tests: ten empty object containers, objects with given
// rectangles, counters and flags, and a page image drawn from text rows ('#' black) in object coordinates.

#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/BarcodeArea.h>

#include <memory>
#include <string>
#include <vector>

namespace LocatorTest {

using DAEmbed_PAVO4::CImageObject;

struct TCounters {
	int32_t Black = 0, Runs = 0, TopEdges = 0, Longest = 0, Holes = 0;
};

class CTestPage {
public:
	explicit CTestPage(int resolution, int width = 2000, int height = 2000)
	{
		for (int i = 0; i < DAEmbed_PAVO4::CBarcodePage::RootCount; i++) {
			roots[i].reset(new CImageObject());
			Page.Roots[i] = roots[i].get();
		}
		Page.Resolution = resolution;
		Page.Width = width;
		Page.Height = height;
	}

	// Appends an object to a root (or to another object).
	static CImageObject* Add(CImageObject& parent, const ZObj::CRect& rect, uint32_t flags = 0,
							 const TCounters& counters = TCounters())
	{
		CImageObject* object = new CImageObject(rect, flags);
		object->PixelCount = counters.Black;
		object->RunCount = counters.Runs;
		object->TopEdgePixelCount = counters.TopEdges;
		object->MaxRunLength = counters.Longest;
		object->HoleCount = counters.Holes;
		parent.AddChildLast(object);
		return object;
	}
	CImageObject& Root(int index) { return *roots[index]; }

	// The page image from rows of equal length.
	void SetRows(const std::vector<std::string>& rows)
	{
		image = DATest::PageImageOf(Bitmap(rows), rows.empty() ? 0 : static_cast<int>(rows[0].size()));
		Page.Image = &image;
	}

	// The full-size page image behind a working image reduced `factor` times.
	void SetFullRows(const std::vector<std::string>& rows, int factor)
	{
		fullImage = DATest::PageImageOf(Bitmap(rows), rows.empty() ? 0 : static_cast<int>(rows[0].size()));
		Page.FullImage = &fullImage;
		Page.Factor = factor;
	}

	DAEmbed_PAVO4::CBarcodePage Page;

private:
	std::unique_ptr<CImageObject> roots[DAEmbed_PAVO4::CBarcodePage::RootCount];
	DAEmbed_PAVO4::CHugeRLEImage image;
	DAEmbed_PAVO4::CHugeRLEImage fullImage;

	static RleTest::TBitmap Bitmap(const std::vector<std::string>& rows)
	{
		RleTest::TBitmap bitmap(rows.size(), std::vector<bool>(rows.empty() ? 0 : rows[0].size()));
		for (size_t y = 0; y < rows.size(); y++) {
			for (size_t x = 0; x < rows[y].size(); x++) {
				bitmap[y][x] = rows[y][x] == '#';
			}
		}
		return bitmap;
	}
};

} // namespace LocatorTest
