#include "TextureTestSupport.h"

#include <ZREmbed/DA/Texture/TextureTests.h>

using namespace DAEmbed_PAVO4;
using namespace TextureTest;

namespace {

// A bitmap of `rows` rows, each holding runs of the given lengths separated by two white pixels.
TBitmap RunsRows(const std::vector<int>& lengths, int rows, int width = 200)
{
	std::vector<bool> row(width);
	int x = 1;
	for (const int length : lengths) {
		for (int k = 0; k < length; k++) {
			row[x + k] = true;
		}
		x += length + 2;
	}
	return TBitmap(rows, row);
}

TEST(TextureTestsTest, DominantRunLengthDecidesDottedness)
{
	const struct {
		std::vector<int> lengths;
		ZObj::CRect rect;
		int threshold;
		bool dotted;
	} cases[] = {
		{{2, 2, 2, 2}, ZObj::CRect(0, 0, 200, 3), 4, true}, // M 2, L 3: D = 2
		{{2, 2, 2, 2}, ZObj::CRect(0, 0, 200, 3), 2, false},
		{{3, 4, 3, 4, 3, 4}, ZObj::CRect(0, 0, 200, 2), 4, true}, // M 4, L 6: D = 3
		{{3, 4, 3, 4, 3, 4}, ZObj::CRect(0, 0, 200, 2), 3, false},
		{{1, 1, 1}, ZObj::CRect(0, 0, 200, 2), 1, true},	 // mean 1: L = 1, D = 0
		{{9, 9, 9}, ZObj::CRect(0, 0, 9, 2), 5, false},		 // runs as long as the rectangle is wide
		{{2, 2, 2}, ZObj::CRect(5, 0, 6, 2), 5, false},		 // a rectangle 1 wide counts nothing
		{{2, 2, 2}, ZObj::CRect(150, 0, 200, 2), 4, true},	 // runs outside its columns count too
		{{2, 2, 2}, ZObj::CRect(0, 5, 200, 5), 4, false},	 // no rows
		{{8, 8, 8, 2}, ZObj::CRect(0, 0, 200, 1), 4, false}, // the longer peak wins
	};
	for (const auto& c : cases) {
		const TBitmap bitmap = RunsRows(c.lengths, 3);
		const CPage page(bitmap);
		EXPECT_EQ(c.dotted, HasShortDominantRun(page.view, c.rect, c.threshold))
			<< c.lengths.size() << " runs, threshold " << c.threshold << ", rect left " << c.rect.left;
	}
}

} // namespace
