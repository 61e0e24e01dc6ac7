#include "PageFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace PageTest {

CZeltImage TGreyPage::Record(int resolution)
{
	CZeltImage record{};
	record.ImageWidth = Width;
	record.ImageHeight = Height;
	record.ImageByteWidth = Width;
	record.BitsPerPixel = 8;
	record.Resolution = resolution;
	record.Image = Pixels.data();
	return record;
}

std::string RenderPages(const std::string& arguments)
{
	char folder[] = "/tmp/lectra-pages-XXXXXX";
	if (mkdtemp(folder) == nullptr) {
		return std::string();
	}
	const std::string command = std::string("/usr/bin/python3 " LECTRA_TEST_DATA_DIR "/pages/render_pages.py ") +
								folder + " " + arguments + " >/dev/null 2>&1";
	if (std::system(command.c_str()) != 0) {
		return std::string();
	}
	return folder;
}

TGreyPage ReadPgm(const std::string& path)
{
	TGreyPage page;
	std::ifstream in(path, std::ios::binary);
	std::string magic;
	int maxValue = 0;
	in >> magic >> page.Width >> page.Height >> maxValue;
	in.get();
	if (magic != "P5" || maxValue != 255 || page.Width <= 0 || page.Height <= 0) {
		return TGreyPage();
	}
	page.Pixels.resize(static_cast<size_t>(page.Width) * page.Height);
	in.read(reinterpret_cast<char*>(page.Pixels.data()), static_cast<std::streamsize>(page.Pixels.size()));
	std::remove(path.c_str());
	return page;
}

std::vector<unsigned char> InkMask(const PAVO4::CRleImage& image)
{
	std::vector<unsigned char> mask(static_cast<size_t>(image.Width()) * image.Height(), 0);
	const PAVO4::TRleRun* run = image.Rows();
	for (int y = 0; y < image.Height(); y++) {
		for (; !PAVO4::IsRleTerminator(*run); run++) {
			for (int x = run->Start; x < run->End; x++) {
				mask[static_cast<size_t>(y) * image.Width() + x] = 1;
			}
		}
		run++;
	}
	return mask;
}

double FMeasure(const std::vector<unsigned char>& found, const std::vector<unsigned char>& truth)
{
	double both = 0;
	double foundCount = 0;
	double truthCount = 0;
	for (size_t i = 0; i < found.size() && i < truth.size(); i++) {
		both += found[i] && truth[i];
		foundCount += found[i] != 0;
		truthCount += truth[i] != 0;
	}
	if (foundCount == 0 || truthCount == 0) {
		return 0;
	}
	const double precision = both / foundCount;
	const double recall = both / truthCount;
	return precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
}

} // namespace PageTest
