// Barcode reading through the C interface on typical camera-sized images, next to zxing-cpp on the same
// grey pixels when it is installed, so the ratio shows. Each benchmark reports "decoded" (1 when the
// expected text came back) beside its time.

#include <Lectra/PavoApi.h>

#include <benchmark/benchmark.h>

#ifdef LECTRA_BENCH_ZXING
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct CBenchImage {
	std::string Name;
	std::string Encoder;
	std::vector<std::string> Args;
	std::vector<std::string> Options;
	int CanvasWidth;
	int CanvasHeight;
	std::string Text;
};

// The rendered grey canvas of each image.
struct CRendered {
	std::vector<unsigned char> Pixels;
	int Width = 0;
	int Height = 0;
};

std::map<std::string, CRendered>& rendered()
{
	static std::map<std::string, CRendered> map;
	return map;
}

std::vector<CBenchImage>& images()
{
	static std::vector<CBenchImage> list = {
		{"Code128_photo",
		 "zint",
		 {"-b", "20", "--scale", "3", "-d", "PHOTO-0123456789"},
		 {"--rotate", "3", "--blur", "1"},
		 1280,
		 720,
		 "PHOTO-0123456789"},
		{"EAN13",
		 "zint",
		 {"-b", "13", "--scale", "3", "-d", "400638133393"},
		 {"--blur", "0.8"},
		 640,
		 480,
		 "4006381333931"},
		{"QRCode",
		 "qrencode",
		 {"-s", "6", "https://example.org/lectra?id=12345"},
		 {},
		 640,
		 480,
		 "https://example.org/lectra?id=12345"},
		{"DataMatrix", "dmtxwrite", {"-d", "6", "DATAMATRIX 2026"}, {}, 640, 480, "DATAMATRIX 2026"},
		{"PDF417",
		 "zint",
		 {"-b", "55", "--scale", "2", "-d", "PDF417 stacked symbol"},
		 {},
		 1280,
		 720,
		 "PDF417 stacked symbol"},
	};
	return list;
}

std::string quoted(const std::string& text)
{
	return "'" + text + "'";
}

// The encoder's image, black on light grey, centred on the canvas.
bool render(const CBenchImage& spec, CRendered& image)
{
	if (!image.Pixels.empty()) {
		return true;
	}
	const std::string path = "/tmp/lectra_bench_barcode.pbm";
	std::string command = "/usr/bin/python3 " LECTRA_SOURCE_DIR "/tests/engine/Barcode/make_barcode_image.py " + path +
						  " " + spec.Encoder;
	for (const std::string& option : spec.Options) {
		command += " " + quoted(option);
	}
	command += " --";
	for (const std::string& arg : spec.Args) {
		command += " " + quoted(arg);
	}
	if (std::system((command + " 2>/dev/null").c_str()) != 0) {
		return false;
	}
	std::ifstream in(path, std::ios::binary);
	std::string magic;
	int width = 0;
	int height = 0;
	in >> magic >> width >> height;
	in.get();
	const int stride = (width + 7) / 8;
	std::vector<unsigned char> bits(static_cast<size_t>(stride) * height);
	in.read(reinterpret_cast<char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
	image.Width = std::max(width, spec.CanvasWidth);
	image.Height = std::max(height, spec.CanvasHeight);
	image.Pixels.assign(static_cast<size_t>(image.Width) * image.Height, 200);
	const int left = (image.Width - width) / 2;
	const int top = (image.Height - height) / 2;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			if (bits[static_cast<size_t>(y) * stride + x / 8] & (0x80 >> (x % 8))) {
				image.Pixels[static_cast<size_t>(top + y) * image.Width + left + x] = 30;
			}
		}
	}
	std::remove(path.c_str());
	return true;
}

void* benchAlloc(int size)
{
	return std::malloc(static_cast<size_t>(size));
}

void benchFree(void* block)
{
	std::free(block);
}

void ours(benchmark::State& state, int index)
{
	const CBenchImage& spec = images()[static_cast<size_t>(index)];
	CRendered& image = rendered()[spec.Name];
	if (!render(spec, image)) {
		state.SkipWithError("encoder missing");
		return;
	}
	CEngineSession* session = nullptr;
	PavoCreateSession(benchAlloc, benchFree, nullptr, &session);
	CZeltImage record{image.Width, image.Height, image.Width, 8, 300, image.Pixels.data()};
	bool decoded = false;
	for (auto _ : state) {
		void* buffer = nullptr;
		PavoRecognizeBarcode(session, &record, 0xFFFFF, 15, 7, 0, 0, 1, 0, '?', &buffer, nullptr, nullptr);
		const TPavoBarcode* barcode = static_cast<const TPavoBarcode*>(buffer);
		std::string text;
		for (int i = 0; barcode != nullptr && i < barcode->Line.CharCount; i++) {
			text += static_cast<char>(barcode->Line.Chars[i].Code);
		}
		decoded = barcode != nullptr && barcode->Type != 0 && text == spec.Text;
		PavoFreeMemory(session, buffer);
	}
	state.counters["decoded"] = decoded ? 1 : 0;
	PavoDestroySession(&session);
}

#ifdef LECTRA_BENCH_ZXING
void zxing(benchmark::State& state, int index)
{
	const CBenchImage& spec = images()[static_cast<size_t>(index)];
	CRendered& image = rendered()[spec.Name];
	if (!render(spec, image)) {
		state.SkipWithError("encoder missing");
		return;
	}
	ZXing::DecodeHints hints;
	hints.setTryHarder(true);
	hints.setTryRotate(true);
	bool decoded = false;
	for (auto _ : state) {
		const ZXing::Result result = ZXing::ReadBarcode(
			ZXing::ImageView(image.Pixels.data(), image.Width, image.Height, ZXing::ImageFormat::Lum), hints);
		decoded = result.isValid() && result.text() == spec.Text;
		benchmark::DoNotOptimize(result);
	}
	state.counters["decoded"] = decoded ? 1 : 0;
}
#endif

int registerAll()
{
	for (size_t i = 0; i < images().size(); i++) {
		const std::string name = images()[i].Name;
		benchmark::RegisterBenchmark(("Barcode/Lectra/" + name).c_str(), ours, static_cast<int>(i))
			->Unit(benchmark::kMillisecond);
#ifdef LECTRA_BENCH_ZXING
		benchmark::RegisterBenchmark(("Barcode/ZXing/" + name).c_str(), zxing, static_cast<int>(i))
			->Unit(benchmark::kMillisecond);
#endif
	}
	return 0;
}

const int registered = registerAll();

} // namespace
