#include <Barcode/Linear/Postnet.h>

#include "LinearTestSupport.h"

using namespace Barcodes_PAVO4;
using namespace LinearTest;

TEST(Postnet, DecodesZintSymbols)
{
	ASSERT_TRUE(HaveZint());
	const std::string cases[] = {"12345", "123456789", "00000", "55555123412"};
	for (const std::string& data : cases) {
		// zint's two rows: the first holds the upper part of the full bars, the second every bar.
		FILE* pipe = popen(("zint -b 40 --dump -d " + data).c_str(), "r");
		ASSERT_NE(pipe, nullptr);
		std::vector<std::string> rows(2);
		int c, row = 0;
		while ((c = fgetc(pipe)) != EOF && row < 2) {
			if (c == '\n')
				row++;
			else if (c != ' ')
				for (int b = 3; b >= 0; b--)
					rows[row] += ((std::stoi(std::string(1, static_cast<char>(c)), nullptr, 16) >> b) & 1) ? '1' : '0';
		}
		pclose(pipe);
		// Bars by the length of their columns (full 25, half 10), spaces by their width.
		std::vector<int> elements;
		const std::string& all = rows[1];
		for (size_t x = 0; x < all.size();) {
			size_t end = x;
			while (end < all.size() && all[end] == all[x])
				end++;
			if (all[x] == '1')
				elements.push_back(rows[0][x] == '1' ? 25 : 10);
			else if (!elements.empty())
				elements.push_back(static_cast<int>(end - x) * 12);
			x = end;
		}
		while (!elements.empty() && elements.size() % 2 == 0)
			elements.pop_back();
		const CScanLine line = MakeScanLine(elements, 1, 1, 3);
		CBarcodePostnet model;
		CBarcodeTextArray letters;
		ASSERT_EQ(model.Recognize(letters, line.Widths, line.Coordinates), MA_Recognized) << data;
		EXPECT_EQ(TextOf(letters), Wide(data));
	}
	// 62 elements fit no layout.
	CBarcodePostnet model;
	CBarcodeTextArray letters;
	const CScanLine odd = MakeScanLine(std::vector<int>(62, 10), 1);
	EXPECT_EQ(model.Recognize(letters, odd.Widths, odd.Coordinates), MA_LayoutMismatch);
}
