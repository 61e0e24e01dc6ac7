#include "TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/Services/Transforms/src/SweepLine.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

CPtr<IRegion> regionOf(std::initializer_list<CRect> rects)
{
	CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
	for (const CRect& rect : rects) {
		region->AddRect(rect);
	}
	return region;
}

struct CPaint {
	std::vector<CRect> Rects;
	ZObj::uint32 Packed;
	int Expansion;
};

CPtr<IImage> paint(const IImage* image, const std::vector<CPaint>& paints,
				   ICompoundCoordinatesConverter* chain = nullptr)
{
	CPtr<IPaintRegions> list = ZObj::CreateObject<IPaintRegions>("Image.PaintRegions");
	for (const CPaint& p : paints) {
		CPtr<IRegion> region = regionOf({});
		for (const CRect& rect : p.Rects) {
			region->AddRect(rect);
		}
		list->AddRegion(region, CColor::FromPacked(p.Packed));
	}
	CPtr<IPaintingParams> params = ZObj::CreateObject<IPaintingParams>("Image.PaintingParams");
	params->SetRegions(list);
	return TransformImageByName("Image.PaintingTransformer", image, params, chain);
}

CPtr<IImage> replace(const IImage* image, const IImage* mask, int maskColor, const std::vector<CPaint>& paints)
{
	CPtr<IReplacePaintRegions> list = ZObj::CreateObject<IReplacePaintRegions>("Image.ReplacePaintRegions");
	for (const CPaint& p : paints) {
		CPtr<IRegion> region = regionOf({});
		for (const CRect& rect : p.Rects) {
			region->AddRect(rect);
		}
		list->AddRegion(region, CColor::FromPacked(p.Packed), p.Expansion);
	}
	CPtr<IBWPixelReplacementParams> params =
		ZObj::CreateObject<IBWPixelReplacementParams>("Image.BWPixelReplacementParams");
	params->SetRegions(list);
	params->SetMask(const_cast<IImage*>(mask));
	params->SetMaskColor(maskColor);
	return TransformImageByName("Image.BWPixelReplacementTransformer", image, params, nullptr);
}

bool inside(const std::vector<CRect>& rects, int x, int y)
{
	for (const CRect& r : rects) {
		if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
			return true;
		}
	}
	return false;
}

void setPixel(CPixels& pixels, int x, int y, ZObj::uint32 packed)
{
	const CColor color = CColor::FromPacked(packed);
	unsigned char* p = &pixels.Bytes[(static_cast<std::size_t>(y) * pixels.Width + x) * pixels.Channels];
	if (pixels.Channels == 3) {
		p[0] = color.Blue;
		p[1] = color.Green;
		p[2] = color.Red;
	} else {
		*p = color.Gray;
	}
}

// Regions that overlap, reach outside the image and start above it; pure red among them.
const std::vector<CPaint> paints = {
	{{CRect(-5, -3, 20, 12)}, 0x0000FF, 0},
	{{CRect(10, 5, 40, 9), CRect(30, 9, 60, 30)}, 0xFFFFFF, 0},
	{{CRect(2, 20, 12, 26)}, 0x000000, 0},
	{{CRect(15, 7, 18, 28)}, 0x336699, 0},
};

} // namespace

// Every colour type, one region and many: each pixel takes the colour of the last region that covers it
// (written out pixel by pixel here), nothing outside the image is touched, and the chain gets an identity.
TEST(PaintingTransformerTest, LaterRegionsWin)
{
	for (int channels : {1, 3, 0}) {
		for (std::size_t count : {std::size_t(1), paints.size()}) {
			const std::vector<CPaint> used(paints.begin(), paints.begin() + count);
			const CPixels source = channels == 0 ? RandomBitonal(50, 27, 5) : RandomPixels(50, 27, channels, 5);
			const CPtr<IImage> image = channels == 0 ? MakeBitonal(source) : MakeImage(source);
			CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
			const CPixels result = PixelsOf(paint(image, used, chain));
			CPixels expected = source;
			for (int y = 0; y < source.Height; y++) {
				for (int x = 0; x < source.Width; x++) {
					for (const CPaint& p : used) {
						if (!inside(p.Rects, x, y)) {
							continue;
						}
						if (channels == 0) {
							expected.Bytes[static_cast<std::size_t>(y) * source.Width + x] =
								CColor::FromPacked(p.Packed).BW == 0 ? 1 : 0;
						} else {
							setPixel(expected, x, y, p.Packed);
						}
					}
				}
			}
			EXPECT_EQ(result.Bytes, expected.Bytes) << channels << " channels, " << count << " regions";
			EXPECT_EQ(chain->GetConverterCount(), 1);
		}
	}
	// Pure red: gray 179 (255 - 76), bitonal black.
	const CPixels gray = PixelsOf(paint(MakeImage(RandomPixels(4, 1, 1, 1)), {{{CRect(0, 0, 4, 1)}, 0x0000FF, 0}}));
	EXPECT_EQ(gray.At(2, 0), 179);
}

TEST(PaintingTransformerTest, EmptyListsGiveTheSource)
{
	const CPtr<IImage> image = MakeImage(RandomPixels(8, 8, 1, 2));
	EXPECT_EQ(paint(image, {}).Ptr(), image.Ptr());
	EXPECT_EQ(paint(image, {{{CRect(3, 3, 3, 9)}, 0, 0}, {{}, 0, 0}}).Ptr(), image.Ptr());
	EXPECT_EQ(replace(image, MakeBitonal(RandomBitonal(8, 8, 1)), 0, {}).Ptr(), image.Ptr());
	const CPtr<IImage> bitonal = MakeBitonal(RandomBitonal(8, 8, 1));
	EXPECT_EQ(replace(bitonal, bitonal, 0, {{{CRect(0, 0, 4, 4)}, 0, 0}}).Ptr(), bitonal.Ptr());
	CPtr<IPaintingParams> params = ZObj::CreateObject<IPaintingParams>("Image.PaintingParams");
	EXPECT_EQ("internal", ImageModelTest::Raised(
							  [&] { TransformImageByName("Image.PaintingTransformer", image, params, nullptr); }));
	EXPECT_EQ("internal", ImageModelTest::Raised([&] {
				  replace(image, MakeBitonal(RandomBitonal(9, 8, 1)), 0, {{{CRect(0, 0, 4, 4)}, 0, 0}});
			  }));
}

// Pixels of the mask colour inside the regions take the region's colour, the mask grown by each region's
// expansion along lines and columns inside the region; the reference follows that definition pixel by pixel.
TEST(PaintingTransformerTest, ReplacesMaskPixels)
{
	const std::vector<std::vector<CPaint>> cases = {
		{{{CRect(3, 2, 30, 20)}, 0x00FF00, 0}, {{CRect(20, 10, 45, 30)}, 0x0000FF, 0}},
		{{{CRect(3, 2, 30, 20)}, 0x00FF00, 2}, {{CRect(20, 10, 45, 30), CRect(0, 24, 10, 31)}, 0x102030, 1}},
		{{{CRect(-4, -2, 60, 8)}, 0xFFFFFF, 3}},
	};
	for (int channels : {1, 3}) {
		for (int maskColor : {0, 1}) {
			for (const std::vector<CPaint>& regions : cases) {
				const CPixels source = RandomPixels(50, 31, channels, 7);
				const CPixels maskPixels = RandomBitonal(50, 31, 11);
				const CPixels result =
					PixelsOf(replace(MakeImage(source), MakeBitonal(maskPixels), maskColor, regions));
				// The replacement works on the band rectangles of each region.
				std::vector<CPaint> bands = regions;
				for (CPaint& p : bands) {
					CPtr<IRegion> region = regionOf({});
					for (const CRect& rect : p.Rects) {
						region->AddRect(rect);
					}
					ZObj::CArray<CRect> pieces;
					region->GetRects(pieces);
					p.Rects.clear();
					for (int k = 0; k < pieces.Size(); k++) {
						p.Rects.push_back(pieces[k]);
					}
				}
				auto masked = [&](int x, int y) { return maskPixels.At(x, y) == (maskColor == 0 ? 1 : 0); };
				bool grown = false;
				for (const CPaint& p : bands) {
					grown |= p.Expansion > 0;
				}
				// The mask grown up and down inside each rectangle.
				std::vector<unsigned char> v(maskPixels.Bytes.size());
				for (int y = 0; y < source.Height; y++) {
					for (int x = 0; x < source.Width; x++) {
						bool on = !grown && masked(x, y);
						for (const CPaint& p : bands) {
							for (const CRect& r : p.Rects) {
								if (grown && x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
									for (int k = std::max(r.top, y - p.Expansion);
										 k <= std::min(r.bottom - 1, y + p.Expansion); k++) {
										on |= k >= 0 && k < source.Height && masked(x, k);
									}
								}
							}
						}
						v[static_cast<std::size_t>(y) * source.Width + x] = on;
					}
				}
				CPixels expected = source;
				for (const CPaint& p : bands) {
					for (const CRect& r : p.Rects) {
						for (int y = std::max(0, r.top); y < std::min(source.Height, r.bottom); y++) {
							for (int x = std::max(0, r.left); x < std::min(source.Width, r.right); x++) {
								bool on = false;
								for (int k = std::max(r.left - 1, x - p.Expansion);
									 k <= std::min(r.right - 1, x + p.Expansion); k++) {
									on |=
										k >= 0 && k < source.Width && v[static_cast<std::size_t>(y) * source.Width + k];
								}
								if (on) {
									setPixel(expected, x, y, p.Packed);
								}
							}
						}
					}
				}
				std::size_t first = 0;
				while (first < expected.Bytes.size() && result.Bytes[first] == expected.Bytes[first]) {
					first++;
				}
				EXPECT_EQ(first, expected.Bytes.size())
					<< channels << " channels, mask colour " << maskColor << ", case " << (&regions - cases.data())
					<< ", pixel " << first / channels % source.Width << "," << first / channels / source.Width;
			}
		}
	}
}

namespace {

struct CItem {
	int Top;
	int Bottom;
	int Id;
};
struct CItemRows {
	int Top(const CItem& item) const { return item.Top; }
	int Bottom(const CItem& item) const { return item.Bottom; }
};

} // namespace

// Steps forward, jumps and restarts; items above row 0 are active from row 0; empty items never.
TEST(PaintingTransformerTest, SweepLineTracksCoveringItems)
{
	std::vector<CItem> active;
	CSweepLine<CItem, CItemRows> sweep({{2, 5, 0}, {4, 6, 1}, {-3, 2, 2}, {3, 3, 3}}, active);
	struct CStep {
		int Row;
		unsigned Change;
		std::vector<int> Ids;
	};
	const CStep steps[] = {{0, 2, {2}}, {1, 0, {2}}, {2, 3, {0}}, {4, 2, {0, 1}}, {5, 1, {1}},
						   {6, 1, {}},	{3, 3, {0}}, {3, 0, {0}}, {1, 2, {2}}};
	for (const CStep& step : steps) {
		EXPECT_EQ(sweep.MoveToLine(step.Row), step.Change) << step.Row;
		std::vector<int> ids;
		for (const CItem& item : active) {
			ids.push_back(item.Id);
		}
		EXPECT_EQ(ids, step.Ids) << step.Row;
	}
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { sweep.MoveToLine(-1); }));
}
