#include "BarcodeTestSupport.h"

#include <cctype>
#include <fstream>
#include <iterator>

using namespace Barcodes_PAVO4;

namespace BarcodeTest {

CRLEImageHolder ImageFromRuns(int width, const std::vector<CRunList>& lines, int spareWords)
{
	int words = spareWords;
	for (const CRunList& line : lines) {
		words += static_cast<int>(line.size()) + 1;
	}
	CRleImageWriter writer(width, static_cast<int>(lines.size()), words);
	for (const CRunList& line : lines) {
		for (const auto& run : line) {
			writer.AddRun(run.first, run.second);
		}
		writer.EndLine();
	}
	return writer.Finish();
}

CRLEImageHolder ImageFromRows(const std::vector<std::string>& rows, int spareWords)
{
	std::vector<CRunList> lines;
	for (const std::string& row : rows) {
		CRunList runs;
		for (std::size_t x = 0; x < row.size();) {
			if (row[x] != '#') {
				x++;
				continue;
			}
			std::size_t e = x;
			while (e < row.size() && row[e] == '#') {
				e++;
			}
			runs.emplace_back(static_cast<int>(x), static_cast<int>(e));
			x = e;
		}
		lines.push_back(runs);
	}
	return ImageFromRuns(rows.empty() ? 1 : static_cast<int>(rows[0].size()), lines, spareWords);
}

std::vector<CRunList> RunsOf(const CRLEImageData& image)
{
	std::vector<CRunList> lines;
	const TRunWord* word = image.Runs();
	for (int y = 0; y < image.LineCount; y++) {
		CRunList runs;
		for (; *word != RleLineEnd; word++) {
			runs.emplace_back(RunStart(*word), RunEnd(*word));
		}
		word++;
		lines.push_back(runs);
	}
	return lines;
}

std::vector<std::string> RandomRows(std::mt19937& random, int width, int height)
{
	std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
	for (auto& row : rows) {
		for (auto& pixel : row) {
			pixel = random() % 3 == 0 ? '#' : '.';
		}
	}
	return rows;
}

std::vector<std::string> RowsOf(const CRLEImageData& image)
{
	std::vector<std::string> rows;
	for (const CRunList& runs : RunsOf(image)) {
		std::string row(static_cast<std::size_t>(image.Width), '.');
		for (const auto& run : runs) {
			for (int x = run.first; x < run.second && x < image.Width; x++) {
				row[static_cast<std::size_t>(x)] = '#';
			}
		}
		rows.push_back(row);
	}
	return rows;
}

namespace {

bool readNumber(std::istream& in, int& value)
{
	int ch = in.get();
	for (;;) {
		while (ch != EOF && std::isspace(ch)) {
			ch = in.get();
		}
		if (ch == '#') {
			while (ch != EOF && ch != '\n') {
				ch = in.get();
			}
			continue;
		}
		break;
	}
	if (ch == EOF || !std::isdigit(ch)) {
		return false;
	}
	value = 0;
	while (ch != EOF && std::isdigit(ch)) {
		value = value * 10 + (ch - '0');
		ch = in.get();
	}
	return true;
}

} // namespace

CRLEImageHolder ReadPbm(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	char magic[2] = {};
	if (!in.read(magic, 2) || magic[0] != 'P' || (magic[1] != '4' && magic[1] != '1')) {
		return CRLEImageHolder();
	}
	int width = 0;
	int height = 0;
	if (!readNumber(in, width) || !readNumber(in, height) || width < 1 || height < 1 || width > RleMaxSize ||
		height > RleMaxSize) {
		return CRLEImageHolder();
	}
	std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
	if (magic[1] == '4') {
		const int stride = (width + 7) / 8;
		std::vector<unsigned char> line(static_cast<std::size_t>(stride));
		for (int y = 0; y < height; y++) {
			if (!in.read(reinterpret_cast<char*>(line.data()), stride)) {
				return CRLEImageHolder();
			}
			for (int x = 0; x < width; x++) {
				if (line[x / 8] & (0x80 >> (x % 8))) {
					rows[y][x] = '#';
				}
			}
		}
	} else {
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				int v = 0;
				if (!readNumber(in, v)) {
					return CRLEImageHolder();
				}
				rows[y][x] = v ? '#' : '.';
			}
		}
	}
	return ImageFromRows(rows);
}

} // namespace BarcodeTest

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace BarcodeTest {

namespace {

std::string quoted(const std::string& text)
{
	std::string result = "'";
	for (char ch : text) {
		result += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
	}
	return result + "'";
}

} // namespace

CRLEImageHolder EncodeBarcode(const std::string& encoder, const std::vector<std::string>& encoderArgs,
							  const std::vector<std::string>& options)
{
	static std::atomic<int> counter(0);
	const std::string path = "/tmp/barcode_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".pbm";
	// The script lives beside this file; the data folder's parent is the tests folder.
	std::string tests = LECTRA_TEST_DATA_DIR;
	tests = tests.substr(0, tests.rfind('/'));
	std::string command = "/usr/bin/python3 " + quoted(tests + "/engine/Barcode/make_barcode_image.py") + " " +
						  quoted(path) + " " + quoted(encoder);
	for (const std::string& option : options) {
		command += " " + quoted(option);
	}
	command += " --";
	for (const std::string& arg : encoderArgs) {
		command += " " + quoted(arg);
	}
	command += " 2>/dev/null";
	if (std::system(command.c_str()) != 0) {
		return CRLEImageHolder();
	}
	CRLEImageHolder image = ReadPbm(path);
	std::remove(path.c_str());
	return image;
}

} // namespace BarcodeTest
