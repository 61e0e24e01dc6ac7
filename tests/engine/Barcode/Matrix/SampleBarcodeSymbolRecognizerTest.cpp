#include "../BarcodeTestSupport.h"

#include <Barcode/Matrix/SampleBarcodeSymbolRecognizer.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

namespace {

// Samples of 4 elements and 8 modules: bar, space, bar, space.
const CBarcodeSymbolPattern Samples[] = {
	{{U'a'}, 0, {1, 1, 1, 5}, 0}, {{U'b'}, 1, {2, 2, 2, 2}, 0}, {{U'c'}, 2, {3, 1, 3, 1}, 0},
	{{U'd'}, 3, {1, 3, 1, 3}, 0}, {{U'e'}, 4, {4, 1, 1, 2}, 0},
};
const CBarcodeSymbolTable Table = {Samples, 5, 4};

// The sample drawn `scale` pixels per module, `lines` lines high, optionally with bars and spaces exchanged.
std::vector<std::string> draw(const CBarcodeSymbolPattern& sample, int scale, int lines, bool inverse)
{
	std::string row;
	for (int i = 0; i < 4; i++) {
		row += std::string(static_cast<size_t>(sample.Elements[i] * scale), (i % 2 == 0) != inverse ? '#' : '.');
	}
	return std::vector<std::string>(static_cast<size_t>(lines), row);
}

} // namespace

TEST(SampleBarcodeSymbolRecognizer, BestSamplesFirst)
{
	for (int s = 0; s < 5; s++) {
		for (int scale : {1, 3, 7}) {
			const CRLEImageHolder image = ImageFromRows(draw(Samples[s], scale, 4, false));
			CSampleBarcodeSymbolRecognizer recognizer(Table, false, image, true);
			CBarcodeRecVariants variants;
			ASSERT_GE(recognizer.Recognize(variants, CRect(0, 0, image->Width, image->LineCount)), 1);
			EXPECT_EQ(variants[0].Pattern, &Samples[s]);
			EXPECT_EQ(variants[0].Weight, 0);
			for (int i = 1; i < variants.Size(); i++) {
				EXPECT_GE(variants[i].Weight, variants[i - 1].Weight);
				EXPECT_LE(variants[i].Weight, 30);
			}
		}
	}
	// The inverse of a sample mismatches every pixel of it.
	const CRLEImageHolder inverse = ImageFromRows(draw(Samples[1], 2, 3, true));
	CSampleBarcodeSymbolRecognizer recognizer(Table, false, inverse, true);
	CBarcodeRecVariants variants;
	recognizer.Recognize(variants, CRect(0, 0, inverse->Width, inverse->LineCount));
	for (int i = 0; i < variants.Size(); i++) {
		EXPECT_NE(variants[i].Pattern, &Samples[1]);
	}
	// A sample read as beginning with a space matches the inverse picture.
	CSampleBarcodeSymbolRecognizer spaceFirst(Table, false, inverse, false);
	ASSERT_GE(spaceFirst.Recognize(variants, CRect(0, 0, inverse->Width, inverse->LineCount)), 1);
	EXPECT_EQ(variants[0].Pattern, &Samples[1]);
	EXPECT_EQ(spaceFirst.Recognize(variants, CRect(3, 0, 3, 2)), 0);
}
