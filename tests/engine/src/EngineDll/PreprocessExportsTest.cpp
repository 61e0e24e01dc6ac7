#include "../../EngineTestSupport.h"

#include "../../ZREmbed/Image/FilterReference.h"

#include <Request/RecognitionRequest.h>
#include <Session/CallFrame.h>
#include <ZREmbed/Image/Binarizer/Binarizer.h>
#include <ZREmbed/Image/Deskew/Deskew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace EngineTest;

namespace {

struct TPage {
	std::vector<unsigned char> Pixels;
	CZeltImage Record{};

	TPage(int width, int height, int bits, int resolution)
	{
		Record.ImageWidth = width;
		Record.ImageHeight = height;
		Record.BitsPerPixel = bits;
		Record.ImageByteWidth = ((width * bits + 7) / 8 + 3) / 4 * 4;
		Record.Resolution = resolution;
		Pixels.assign(static_cast<size_t>(Record.ImageByteWidth) * height, bits == 1 ? 0xFF : 230);
		Record.Image = Pixels.data();
	}
};

// Word-like dark blocks along lines descending by `slope` (rows per column), on a grey page.
TPage skewedPage(double slope)
{
	TPage page(900, 1100, 8, 150);
	for (int line = 0; line < 30; line++) {
		for (int x = 40; x < 860; x++) {
			if ((x / 7) % 6 == 5 || (x / 53) % 5 == 4) {
				continue;
			}
			const int top = 60 + 32 * line + static_cast<int>(std::lround(slope * x));
			for (int y = top; y < top + 14 && y < 1100; y++) {
				if (y >= 0 && (x + y) % 5 != 0) {
					page.Pixels[static_cast<size_t>(y) * page.Record.ImageByteWidth + x] = 25;
				}
			}
		}
	}
	return page;
}

std::vector<std::vector<bool>> bitsOf(const CZeltImage& image)
{
	std::vector<std::vector<bool>> rows(image.ImageHeight, std::vector<bool>(image.ImageWidth));
	for (int y = 0; y < image.ImageHeight; y++) {
		const unsigned char* row =
			static_cast<const unsigned char*>(image.Image) + static_cast<size_t>(y) * image.ImageByteWidth;
		for (int x = 0; x < image.ImageWidth; x++) {
			rows[y][x] = (row[x / 8] >> (7 - x % 8) & 1) == 0;
		}
	}
	return rows;
}

std::vector<std::vector<bool>> bitsOf(const PAVO4::CRleImage& image)
{
	std::vector<std::vector<bool>> rows(image.Height(), std::vector<bool>(image.Width()));
	const PAVO4::TRleRun* run = image.Rows();
	for (int y = 0; y < image.Height(); y++) {
		for (; !PAVO4::IsRleTerminator(*run); run++) {
			for (int x = run->Start; x < run->End; x++) {
				rows[y][x] = true;
			}
		}
		run++;
	}
	return rows;
}

int cancelAt50(void*, int percent, int, void*)
{
	return percent >= 50 ? 0 : 1;
}

class PreprocessExportsTest : public ::testing::Test {
protected:
	void SetUp() override { ResetAllocator(); }
	void TearDown() override
	{
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << "every block taken from the caller goes back";
		EXPECT_EQ(0, Allocator().BadFrees);
	}
};

} // namespace

TEST_F(PreprocessExportsTest, ArgumentChecksComeFirst)
{
	CTestSession session;
	TPage grey(40, 30, 8, 300);
	TPage bilevel(40, 30, 1, 300);
	TPage colour32(40, 30, 32, 300);
	CZeltImage empty = grey.Record;
	empty.ImageWidth = 0;
	CZeltImage* out = reinterpret_cast<CZeltImage*>(&out);
	void* transformation = &transformation;
	struct TCase {
		const CZeltImage* Image;
		bool NullImageOut;
		bool NullTransformationOut;
		const wchar_t* Text;
	} cases[] = {
		{nullptr, false, false, L"`image` argument is null."},
		{&empty, false, false, L"Image size must be greater the zero"},
		{&grey.Record, true, false, L"`preprocessedImageBuff` argument is null."},
		{&grey.Record, false, true, L"`transformationInfo` argument is null."},
	};
	for (const TCase& c : cases) {
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
				  PavoPreprocessImage(session, c.Image, 0, c.NullImageOut ? nullptr : &out,
									  c.NullTransformationOut ? nullptr : &transformation, nullptr, nullptr));
		EXPECT_EQ(std::wstring(c.Text), session.LastError());
		EXPECT_EQ(reinterpret_cast<CZeltImage*>(&out), out) << "outputs stay untouched";
	}
	// The passport function takes grey and colour only.
	for (const CZeltImage* image : {&bilevel.Record, &colour32.Record}) {
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoPreprocessPassportImage(session, image, &out));
		EXPECT_EQ(std::wstring(L"B/W image is invalid for this function."), session.LastError());
	}
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoPreprocessPassportImage(session, &grey.Record, nullptr));
	EXPECT_EQ(std::wstring(L"`preprocessedImageBuff` argument is null."), session.LastError());
	// Every depth the validation accepts goes through the preprocessing.
	for (const CZeltImage* image : {&bilevel.Record, &colour32.Record}) {
		EXPECT_EQ(PAVO_RESULT_OK, PavoPreprocessImage(session, image, 0, &out, &transformation, nullptr, nullptr));
		EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, out));
		EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, transformation));
	}
}

TEST_F(PreprocessExportsTest, BinarizedAndDeskewedPages)
{
	CTestSession session;
	struct TCase {
		double Slope;
		int Flags;
		int Resolution;
	} cases[] = {{0.04, 0, 150}, {0.04, 0x1, 150}, {-0.03, 0x800, 0}, {0.0, 0x1000, 150}};
	for (const TCase& c : cases) {
		TPage page = skewedPage(c.Slope);
		page.Record.Resolution = c.Resolution;
		CZeltImage* out = nullptr;
		void* transformation = nullptr;
		ASSERT_EQ(PAVO_RESULT_OK,
				  PavoPreprocessImage(session, &page.Record, c.Flags, &out, &transformation, nullptr, nullptr))
			<< session.LastError().c_str();
		// The same steps made directly: binarize, then measure and straighten.
		PAVO4::CBinarizationParams params;
		params.SetFromProcessingFlags(static_cast<unsigned int>(c.Flags));
		PAVO4::CRleImage expected;
		const int resolution = c.Resolution > 0 ? c.Resolution : 900 / 5;
		PAVO4::BinarizeWithProgress(params, expected, page.Record, resolution, ZObj::CRect(0, 0, 900, 1100));
		ZObj::rational slope(0, 1);
		if ((c.Flags & 0x1) == 0) {
			PAVO4::DeskewImage(expected, nullptr, resolution, slope);
		}
		const int* record = static_cast<const int*>(transformation);
		EXPECT_EQ(slope.Numerator(), record[0]) << c.Slope;
		EXPECT_EQ(slope.Denominator(), record[1]) << c.Slope;
		if ((c.Flags & 0x1) != 0) {
			EXPECT_EQ(0, record[0]);
			EXPECT_EQ(1, record[1]);
		} else if (c.Slope != 0) {
			EXPECT_NEAR(c.Slope, record[0] / 2000.0, 0.004) << c.Slope;
		}
		EXPECT_EQ(1, out->BitsPerPixel);
		EXPECT_EQ(c.Resolution, out->Resolution) << "the caller's value, not the estimate";
		EXPECT_EQ(expected.Width(), out->ImageWidth);
		EXPECT_EQ(expected.Height(), out->ImageHeight);
		EXPECT_EQ(bitsOf(expected), bitsOf(*out));
		EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, out));
		EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, transformation));
	}
}

TEST_F(PreprocessExportsTest, FailuresFreeEverything)
{
	CTestSession session;
	TPage page = skewedPage(0.02);
	CZeltImage* out = nullptr;
	void* transformation = nullptr;
	// Cancelled by the progress callback (the grey-cluster binarizer reports per band).
	EXPECT_EQ(PAVO_RESULT_STOPPED_BY_CALLBACK,
			  PavoPreprocessImage(session, &page.Record, 0x800, &out, &transformation, nullptr, cancelAt50));
	EXPECT_EQ(nullptr, out);
	EXPECT_EQ(nullptr, transformation);
	// Refused result buffers, the first and the second.
	for (int failAt = 1; failAt <= 2; failAt++) {
		Allocator().FailAt = static_cast<int>(Allocator().Sizes.size()) + failAt;
		Allocator().FailFrom = Allocator().FailAt;
		EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY,
				  PavoPreprocessImage(session, &page.Record, 0x1, &out, &transformation, nullptr, nullptr))
			<< failAt;
		EXPECT_EQ(nullptr, out);
		EXPECT_EQ(nullptr, transformation);
		Allocator().FailAt = 0;
		Allocator().FailFrom = 0;
	}
	// An invalid record inside the request's validation.
	CZeltImage odd = page.Record;
	odd.BitsPerPixel = 7;
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  PavoPreprocessImage(session, &odd, 0, &out, &transformation, nullptr, nullptr));
	EXPECT_EQ(std::wstring(L"CZeltImage::BitsPerPixel is invalid."), session.LastError());
	// The passport chain refuses images too small to sharpen.
	TPage tiny(6, 100, 8, 300);
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, PavoPreprocessPassportImage(session, &tiny.Record, &out));
	EXPECT_EQ(nullptr, out);
}

TEST_F(PreprocessExportsTest, PassportChainMatchesTheFilters)
{
	CTestSession session;
	// A small colour photo (with padded rows) and a grey one, judged against the filters' definitions.
	for (int bits : {24, 8}) {
		TPage photo(61, 55, bits, 240);
		FilterReference::TGrey grey = FilterReference::Make(61, 55);
		for (int y = 0; y < 55; y++) {
			for (int x = 0; x < 61; x++) {
				const int b = (x * 7 + y * 3) % 256;
				const int g = ((x / 5 + y / 7) % 2) * 150 + 60;
				const int r = (x * y) % 200 + 30;
				unsigned char* p =
					photo.Pixels.data() + static_cast<size_t>(y) * photo.Record.ImageByteWidth + x * (bits / 8);
				if (bits == 24) {
					p[0] = static_cast<unsigned char>(b);
					p[1] = static_cast<unsigned char>(g);
					p[2] = static_cast<unsigned char>(r);
					grey.Ref(x, y) = (29 * b + 150 * g + 77 * r) >> 8;
				} else {
					p[0] = static_cast<unsigned char>(g);
					grey.Ref(x, y) = g;
				}
			}
		}
		const FilterReference::TGrey expected =
			FilterReference::Unsharp(FilterReference::LocalContrast(grey), 3, 200, 15);
		CZeltImage* out = nullptr;
		ASSERT_EQ(PAVO_RESULT_OK, PavoPreprocessPassportImage(session, &photo.Record, &out));
		EXPECT_EQ(8, out->BitsPerPixel);
		EXPECT_EQ(61, out->ImageWidth);
		EXPECT_EQ(55, out->ImageHeight);
		EXPECT_EQ(240, out->Resolution);
		FilterReference::TGrey got = FilterReference::Make(61, 55);
		for (int y = 0; y < 55; y++) {
			for (int x = 0; x < 61; x++) {
				got.Ref(x, y) =
					static_cast<const unsigned char*>(out->Image)[static_cast<size_t>(y) * out->ImageByteWidth + x];
			}
		}
		EXPECT_EQ(expected.P, got.P) << bits;
		EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, out));
	}
}

TEST_F(PreprocessExportsTest, GlobalSessionTwins)
{
	TPage page = skewedPage(0.0);
	CZeltImage* out = nullptr;
	void* transformation = nullptr;
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltPreprocessImage(&page.Record, 0, &out, &transformation, nullptr));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltPreprocessPassportImage(&page.Record, &out));
	ASSERT_EQ(PAVO_RESULT_OK, ZeltInitialize(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltPreprocessImage(&page.Record, 0x1, &out, &transformation, nullptr));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltFreeMemory(out));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltFreeMemory(transformation));
	struct TStop {
		static int At50(int percent, int, void*) { return percent >= 50 ? 0 : 1; }
	};
	EXPECT_EQ(PAVO_RESULT_STOPPED_BY_CALLBACK,
			  ZeltPreprocessImage(&page.Record, 0x800, &out, &transformation, TStop::At50));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltPreprocessPassportImage(&page.Record, &out));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltFreeMemory(out));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltDeinitialize());
}

TEST_F(PreprocessExportsTest, RequestRectanglesAndFlags)
{
	CTestSession session;
	TPage page(300, 200, 8, 300);
	struct TCase {
		std::vector<ZObj::CRect> Region;
		unsigned int Flags;
		ZObj::CRect Expected;
	} cases[] = {
		{{}, 0, ZObj::CRect(0, 0, 300, 200)},
		{{ZObj::CRect(50, 40, 120, 60), ZObj::CRect(30, 60, 100, 90)}, 0, ZObj::CRect(14, 24, 136, 106)},
		{{ZObj::CRect(5, 190, 295, 200)}, 0, ZObj::CRect(0, 174, 300, 200)},
		{{ZObj::CRect(50, 40, 120, 60)}, 0x1000, ZObj::CRect(0, 0, 300, 200)},
	};
	for (const TCase& c : cases) {
		// The request lives inside an export call, as it does for every page function.
		const int result = RunInCallFrame(session, "RequestTest", [&] {
			PAVO4::CRecognitionRequest request(nullptr, nullptr, nullptr, nullptr);
			request.SetImage(&page.Record, false);
			if (!c.Region.empty()) {
				request.SetRegion(static_cast<int>(c.Region.size()), c.Region.data());
			}
			request.SetProcessingFlags(c.Flags | 0x400);
			EXPECT_EQ(c.Flags, request.ProcessingFlags()) << "0x400 needs an event function";
			const ZObj::CRect rect = request.BinarizationRect(true);
			EXPECT_EQ(c.Expected.left, rect.left);
			EXPECT_EQ(c.Expected.top, rect.top);
			EXPECT_EQ(c.Expected.right, rect.right);
			EXPECT_EQ(c.Expected.bottom, rect.bottom);
			CProgressCallback callback;
			callback.Init(nullptr, nullptr);
			CProgressStage root;
			root.InitRoot(callback);
			request.Preprocess(root, 100, true);
			EXPECT_EQ((c.Flags & 0x1000) != 0, !request.ColourPageImage().IsNull());
			EXPECT_EQ(300, request.TransformationInfo().PageWidth);
			EXPECT_EQ(200, request.TransformationInfo().PageHeight);
			EXPECT_EQ(0, request.TransformationInfo().SkewNumerator) << "a blank page has no skew";
		});
		EXPECT_EQ(PAVO_RESULT_OK, result) << session.LastError().c_str();
	}
}
