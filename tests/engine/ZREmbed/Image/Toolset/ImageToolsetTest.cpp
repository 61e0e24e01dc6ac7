#include "../../ModelTestSupport.h"
#include "../../../EngineTestSupport.h"

#include <ZREmbed/Image/Toolset/Nv21Converters.h>
#include <ZREmbed/Image/Toolset/ProjectiveTransformation.h>

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace Image_PAVO4;
using ZObj::CPtr;

namespace {

CZeltImage recordOf(int width, int height, int byteWidth, int bits, void* pixels)
{
	CZeltImage image{};
	image.ImageWidth = width;
	image.ImageHeight = height;
	image.ImageByteWidth = byteWidth;
	image.BitsPerPixel = bits;
	image.Image = pixels;
	return image;
}

TEST(ImageViewTest, ChecksOfViews)
{
	unsigned char pixels[4 * 3] = {};
	CZeltImage grey = recordOf(3, 3, 4, 8, pixels);
	CPtr<IImage> view = CreateImageOverZeltImage(&grey);
	EXPECT_EQ(view->GetColorType(), ICT_Gray);
	EXPECT_INTERNAL_ERROR(view->GetGrayWriter());
	EXPECT_INTERNAL_ERROR(view->GetZeltImage());
	EXPECT_INTERNAL_ERROR(view->GetRGBReader());
	CPtr<IGrayImageReader> reader = view->GetGrayReader();
	EXPECT_EQ(reader->GetLine(2), pixels + 8);
	EXPECT_INTERNAL_ERROR(reader->GetLine(-1));
	EXPECT_INTERNAL_ERROR(reader->GetLine(3));
	reader.Release();

	grey.Resolution = 300;
	CPtr<IImageInfo> info = view->GetImageInfo();
	EXPECT_EQ(info->GetHorizontalResolution(), 300);
	EXPECT_EQ(info->GetVerticalResolution(), 300);
	EXPECT_EQ(info->GetWidth(), 3);
	info.Release();

	CZeltImage bw = recordOf(16, 3, 2, 1, pixels);
	CPtr<IImage> bwView = CreateWritableImageOverZeltImage(&bw);
	EXPECT_EQ(bwView->GetConstZeltImage(), &bw);
	EXPECT_INTERNAL_ERROR(bwView->GetColorType());
	EXPECT_INTERNAL_ERROR(bwView->GetGrayWriter());
	EXPECT_INTERNAL_ERROR(CreateImageOverZeltImage(nullptr));

	CZeltImage writable = recordOf(3, 3, 4, 8, pixels);
	CPtr<IImage> writableView = CreateWritableImageOverZeltImage(&writable);
	writableView->GetGrayWriter()->GetLine(1)[0] = 77;
	EXPECT_EQ(pixels[4], 77);
}

TEST(MemoryImageTest, RowsAndGreyTools)
{
	EXPECT_EQ(CPtr<CMemoryImage>(new CMemoryImage(5, 2, 8, 0))->GetConstZeltImage()->ImageByteWidth, 8);
	EXPECT_EQ(CPtr<CMemoryImage>(new CMemoryImage(5, 2, 24, 0))->GetConstZeltImage()->ImageByteWidth, 16);
	EXPECT_INTERNAL_ERROR(CMemoryImage(5, 2, 1, 0));
	EXPECT_INTERNAL_ERROR(CMemoryImage(5, 2, 32, 0));

	unsigned char deep[8] = {0, 0, 255, 255, 255, 255, 255, 0};
	const CZeltImage colour = recordOf(2, 1, 8, 32, deep);
	CZeltImage grey{};
	CByteArray greyPixels;
	ConvertToGray(colour, grey, greyPixels);
	EXPECT_EQ(greyPixels[0], 76);
	EXPECT_EQ(greyPixels[1], 255);
	EXPECT_EQ(grey.ImageByteWidth, 2);

	// a b c / d e f
	unsigned char abc[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
	struct TCase {
		int Code;
		int Width;
		const char* Pixels;
	};
	const TCase turns[] = {{1, 2, "daebfc"}, {3, 2, "cfbead"}, {2, 3, "fedcba"}, {0, 3, "abcdef"}};
	for (const TCase& t : turns) {
		CByteArray array;
		array.SetSize(6);
		std::memcpy(array.GetPtr(), abc, 6);
		CZeltImage record = recordOf(3, 2, 3, 8, array.GetPtr());
		RotateGrayImage(record, array, t.Code);
		EXPECT_EQ(record.ImageWidth, t.Width);
		EXPECT_EQ(std::string(reinterpret_cast<const char*>(array.GetPtr()), 6), t.Pixels);
	}
	CByteArray array;
	array.SetSize(6);
	std::memcpy(array.GetPtr(), abc, 6);
	CZeltImage record = recordOf(3, 2, 3, 8, array.GetPtr());
	TransposeGrayImage(record);
	EXPECT_EQ(record.ImageWidth, 2);
	EXPECT_EQ(record.ImageByteWidth, 3);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(array.GetPtr()), 6), "adbecf");
	TransposeGrayImage(record);
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(array.GetPtr()), 6), "abcdef");

	unsigned char square[25];
	for (int i = 0; i < 25; i++) {
		square[i] = 10;
	}
	const CZeltImage five = recordOf(5, 5, 5, 8, square);
	CZeltImage cut{};
	CByteArray cutPixels;
	CropGrayImage(five, cut, cutPixels, ZObj::CRect(0, 0, 0, 10), false);
	EXPECT_EQ(cut.ImageWidth, 0);
	EXPECT_EQ(cut.Image, nullptr);
	EXPECT_INTERNAL_ERROR(CropGrayImage(five, cut, cutPixels, ZObj::CRect(-1, 0, 2, 2), false));
	CropGrayImage(five, cut, cutPixels, ZObj::CRect(1, 1, 3, 4), true);
	EXPECT_EQ(cut.ImageHeight, 3);
	EXPECT_EQ(cutPixels[0], 245);

	struct TShift {
		int Shift;
		std::vector<unsigned char> Expected;
	};
	const TShift shifts[] = {{2, {0, 0, 1, 2, 3}}, {-2, {3, 4, 5, 0, 0}}, {5, {0, 0, 0, 0, 0}}, {0, {1, 2, 3, 4, 5}}};
	for (const TShift& s : shifts) {
		std::vector<unsigned char> row = {1, 2, 3, 4, 5};
		ShiftRowWithFill(row.data(), 5, s.Shift, 0);
		EXPECT_EQ(row, s.Expected);
	}
}

// BT.601 video range straight from its equations, in floating point.
void referencePixel(int y, int u, int v, int rgb[3])
{
	const double c = 1.164 * (std::max(y, 16) - 16);
	const double values[3] = {c + 1.596 * (v - 128), c - 0.813 * (v - 128) - 0.391 * (u - 128), c + 2.018 * (u - 128)};
	for (int k = 0; k < 3; k++) {
		rgb[k] = static_cast<int>(std::lround(std::min(255.0, std::max(0.0, values[k]))));
	}
}

struct TFrame {
	std::vector<unsigned char> Bytes;
	CNV21Image Record;
};

TFrame randomFrame(std::mt19937& random, int width, int height, int rotation)
{
	TFrame frame;
	frame.Bytes.resize(width * height + width * ((height + 1) / 2));
	std::uniform_int_distribution<int> byte(0, 255);
	for (unsigned char& b : frame.Bytes) {
		b = static_cast<unsigned char>(byte(random));
	}
	frame.Record = CNV21Image{width, height, 96, frame.Bytes.data(), rotation};
	return frame;
}

// Destination of source pixel (x, y) after the rotation code.
void turned(int code, int width, int height, int x, int y, int& dx, int& dy)
{
	switch (code) {
	case 1:
		dx = height - 1 - y;
		dy = x;
		break;
	case 2:
		dx = width - 1 - x;
		dy = height - 1 - y;
		break;
	case 3:
		dx = y;
		dy = width - 1 - x;
		break;
	default:
		dx = x;
		dy = y;
	}
}

TEST(Nv21ConverterTest, ColourMatchesBt601Reference)
{
	std::mt19937 random(9);
	// The larger frame spans several conversion tiles in both directions.
	for (int width : {1, 7, 8, 131}) {
		for (int rotation = 0; rotation < 4; rotation++) {
			const int height = width > 100 ? 37 : 5;
			const TFrame frame = randomFrame(random, width, height, rotation);
			CPtr<IImage> image = CreateRGBImageFromNv21(&frame.Record, false);
			const CZeltImage* out = image->GetConstZeltImage();
			EXPECT_EQ(out->Resolution, 96);
			const unsigned char* chroma = frame.Bytes.data() + width * height;
			for (int y = 0; y < height; y++) {
				for (int x = 0; x < width; x++) {
					const unsigned char* row = chroma + (y / 2) * width;
					const int v = row[x & ~1];
					// The last column of an odd width borrows the U of the pair before it.
					const int u = (x | 1) < width ? row[x | 1] : (width >= 2 ? row[width - 2] : 128);
					int rgb[3];
					referencePixel(frame.Bytes[y * width + x], u, v, rgb);
					int dx = 0;
					int dy = 0;
					turned(rotation, width, height, x, y, dx, dy);
					const unsigned char* pixel =
						static_cast<const unsigned char*>(out->Image) + dy * out->ImageByteWidth + dx * 3;
					EXPECT_NEAR(pixel[2], rgb[0], 1);
					EXPECT_NEAR(pixel[1], rgb[1], 1);
					EXPECT_NEAR(pixel[0], rgb[2], 1);
				}
			}
		}
	}
}

// Every instruction set the build holds and the processor runs gives the plain formulas' bytes, on frame
// sizes that leave every kind of border to the plain code, into destinations with padded rows.
TEST(Nv21ConverterTest, VectorKernelsMatchPlainFormulas)
{
	std::mt19937 random(21);
	const int sizes[][2] = {{2, 1}, {16, 16}, {17, 33}, {33, 97}, {48, 64}, {67, 35}, {130, 70}};
	for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
		hwy::SetSupportedTargetsForTest(target);
		hwy::GetChosenTarget().Update(hwy::SupportedTargets());
		for (const auto& size : sizes) {
			for (int rotation = 0; rotation < 4; rotation++) {
				const TFrame frame = randomFrame(random, size[0], size[1], rotation);
				int width = 0;
				int height = 0;
				RotatedFrameSize(size[0], size[1], rotation, width, height);
				for (int bits : {8, 24}) {
					const int byteWidth = width * bits / 8 + 3;
					std::vector<unsigned char> fast(static_cast<size_t>(byteWidth) * height, 0xA5);
					std::vector<unsigned char> plain(fast);
					const CZeltImage fastRecord = recordOf(width, height, byteWidth, bits, fast.data());
					const CZeltImage plainRecord = recordOf(width, height, byteWidth, bits, plain.data());
					if (bits == 8) {
						RotateLumaInto(frame.Record, fastRecord);
						RotateLumaIntoReference(frame.Record, plainRecord);
					} else {
						ConvertNv21ToRGBInto(frame.Record, fastRecord);
						ConvertNv21ToRGBIntoReference(frame.Record, plainRecord);
					}
					ASSERT_EQ(fast, plain) << hwy::TargetName(target) << " " << size[0] << "x" << size[1] << " code "
										   << rotation << " bits " << bits;
				}
			}
		}
	}
	hwy::SetSupportedTargetsForTest(0);
	hwy::GetChosenTarget().Update(hwy::SupportedTargets());
}

TEST(Nv21ConverterTest, ExactQ15Values)
{
	struct TCase {
		int Y;
		int U;
		int V;
		int R;
		int G;
		int B;
	};
	const TCase cases[] = {{16, 128, 128, 0, 0, 0},		   {235, 128, 128, 255, 255, 255},
						   {128, 128, 128, 130, 130, 130}, {128, 128, 255, 255, 27, 130},
						   {128, 255, 128, 130, 81, 255},  {3, 128, 128, 0, 0, 0}};
	for (const TCase& c : cases) {
		unsigned char bytes[4 + 2] = {static_cast<unsigned char>(c.Y), static_cast<unsigned char>(c.Y),
									  static_cast<unsigned char>(c.Y), static_cast<unsigned char>(c.Y),
									  static_cast<unsigned char>(c.V), static_cast<unsigned char>(c.U)};
		const CNV21Image frame{2, 2, 0, bytes, 0};
		CPtr<IImage> image = CreateRGBImageFromNv21(&frame, true);
		const unsigned char* pixel = static_cast<const unsigned char*>(image->GetConstZeltImage()->Image);
		EXPECT_EQ(pixel[2], c.R);
		EXPECT_EQ(pixel[1], c.G);
		EXPECT_EQ(pixel[0], c.B);
	}
}

TEST(Nv21ConverterTest, GreyViewsAndRotation)
{
	std::mt19937 random(2);
	for (int code = 1; code < 4; code++) {
		const TFrame big = randomFrame(random, 131, 37, code);
		CPtr<IImage> turnedImage = CreateImageFromNv21(&big.Record, true);
		const CZeltImage* record = turnedImage->GetConstZeltImage();
		for (int y = 0; y < 37; y++) {
			for (int x = 0; x < 131; x++) {
				int dx = 0;
				int dy = 0;
				turned(code, 131, 37, x, y, dx, dy);
				ASSERT_EQ(static_cast<const unsigned char*>(record->Image)[dy * record->ImageByteWidth + dx],
						  big.Bytes[y * 131 + x]);
			}
		}
	}
	const TFrame frame = randomFrame(random, 4, 2, 1);
	CPtr<IImage> plain = CreateImageFromNv21(&frame.Record, false);
	EXPECT_EQ(plain->GetConstZeltImage()->Image, frame.Bytes.data());
	EXPECT_INTERNAL_ERROR(plain->GetZeltImage());
	EXPECT_INTERNAL_ERROR(plain->GetGrayWriter());

	CPtr<IImage> rotated = CreateImageFromNv21(&frame.Record, true);
	const CZeltImage* record = rotated->GetConstZeltImage();
	EXPECT_EQ(record->ImageWidth, 2);
	EXPECT_EQ(record->ImageHeight, 4);
	EXPECT_EQ(record->ImageByteWidth, 4);
	for (int y = 0; y < 2; y++) {
		for (int x = 0; x < 4; x++) {
			const unsigned char* out = static_cast<const unsigned char*>(record->Image);
			EXPECT_EQ(out[x * 4 + (1 - y)], frame.Bytes[y * 4 + x]);
		}
	}
	CNV21Image upright = frame.Record;
	upright.Rotation = 0;
	EXPECT_EQ(CreateImageFromNv21(&upright, true)->GetConstZeltImage()->Image, frame.Bytes.data());
	CNV21Image bad = frame.Record;
	bad.Rotation = 4;
	EXPECT_INTERNAL_ERROR(CreateRGBImageFromNv21(&bad, true));
	CNV21Image half = frame.Record;
	half.Rotation = 2;
	CPtr<IImage> colour = CreateRGBImageFromNv21(&half, true);
	EXPECT_EQ(colour->GetConstZeltImage()->ImageWidth, 4);
	EXPECT_INTERNAL_ERROR(colour->GetZeltImage());
}

class CNv21ExportTest : public ::testing::Test {
protected:
	void SetUp() override { EngineTest::ResetAllocator(); }
};

TEST_F(CNv21ExportTest, ConvertsIntoOneResultBuffer)
{
	EngineTest::CTestSession session;
	std::mt19937 random(4);
	const TFrame frame = randomFrame(random, 5, 3, 3);
	CZeltImage* image = reinterpret_cast<CZeltImage*>(1);
	ASSERT_EQ(PavoConvertNV21ToZeltImage(session.Get(), &frame.Record, 1, &image), 0);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->ImageWidth, 3);
	EXPECT_EQ(image->ImageHeight, 5);
	EXPECT_EQ(image->BitsPerPixel, 24);
	EXPECT_EQ(image->ImageByteWidth, 12);
	EXPECT_EQ(static_cast<unsigned char*>(image->Image), reinterpret_cast<unsigned char*>(image) + sizeof(CZeltImage));
	CPtr<IImage> direct = CreateRGBImageFromNv21(&frame.Record, true);
	const CZeltImage* expected = direct->GetConstZeltImage();
	EXPECT_EQ(0, std::memcmp(image->Image, expected->Image, 12 * 5));
	PavoFreeMemory(session.Get(), image);

	ASSERT_EQ(PavoConvertNV21ToZeltImage(session.Get(), &frame.Record, 0, &image), 0);
	EXPECT_EQ(image->BitsPerPixel, 8);
	EXPECT_EQ(image->ImageByteWidth, 4);
	PavoFreeMemory(session.Get(), image);

	struct TCase {
		CNV21Image Frame;
		const wchar_t* Text;
	};
	const TCase refused[] = {
		{CNV21Image{0, 3, 0, frame.Bytes.data(), 0}, L"Image size must be greater the zero"},
		{CNV21Image{5, 3, 0, nullptr, 0}, L"`nv21image` data is null."},
		{CNV21Image{5, 3, 0, frame.Bytes.data(), 4}, L"`nv21image` rotation is invalid."},
	};
	for (const TCase& c : refused) {
		image = nullptr;
		EXPECT_EQ(PavoConvertNV21ToZeltImage(session.Get(), &c.Frame, 1, &image), 3);
		EXPECT_EQ(session.LastError(), c.Text);
		EXPECT_EQ(image, nullptr);
	}
	EXPECT_EQ(PavoConvertNV21ToZeltImage(session.Get(), nullptr, 1, &image), 3);
	EXPECT_EQ(session.LastError(), L"`nv21image` argument is null.");
	EXPECT_EQ(PavoConvertNV21ToZeltImage(session.Get(), &frame.Record, 1, nullptr), 3);
	EXPECT_EQ(session.LastError(), L"`imageBuff` argument is null.");
	const CNV21Image huge{0x7FFFFFF, 0x7FFFFFF, 0, frame.Bytes.data(), 0};
	EXPECT_EQ(PavoConvertNV21ToZeltImage(session.Get(), &huge, 1, &image), 5);
	EXPECT_EQ(PavoConvertNV21ToZeltImage(nullptr, &frame.Record, 1, &image), 1);
	EXPECT_EQ(ZeltConvertNV21ToZeltImage(&frame.Record, 1, &image), 1);
}

TEST(ProjectiveTransformationTest, PointsAndInversion)
{
	CProjectiveTransformation scale;
	scale.Matrix = TMatrix3x3{{{2, 0, 0}, {0, 2, 0}, {0, 0, 1}}};
	EXPECT_EQ(scale.TransformPoint(ZObj::CPoint(3, 4)), ZObj::CPoint(6, 8));
	CProjectiveTransformation half;
	half.Matrix = TMatrix3x3{{{0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 1}}};
	EXPECT_EQ(half.TransformPoint(ZObj::CPoint(5, -5)), ZObj::CPoint(3, -3));
	CProjectiveTransformation horizon;
	horizon.Matrix = TMatrix3x3{{{1e4, 0, 0}, {0, 1e4, 0}, {1, 0, -3}}};
	const ZObj::CPoint far = horizon.TransformPoint(ZObj::CPoint(3, 4));
	EXPECT_EQ(far.x, -2147483647 - 1);
	EXPECT_EQ(far.y, -2147483647 - 1);
	EXPECT_EQ(TransformPointToFraction(horizon, ZObj::CPoint(3, 4)), ZObj::CPoint(0x7FFF8000, 0x7FFF8000));
	EXPECT_EQ(TransformPointToFraction(half, ZObj::CPoint(1, 2)), ZObj::CPoint(16384, 32768));

	std::mt19937 random(1);
	std::uniform_real_distribution<double> element(-2, 2);
	for (int round = 0; round < 50; round++) {
		TMatrix3x3 m;
		for (auto& row : m.M) {
			for (double& e : row) {
				e = element(random);
			}
		}
		if (IsSingularMatrix3x3(m)) {
			continue;
		}
		const TMatrix3x3 inverse = InvertMatrix3x3(m);
		for (int r = 0; r < 3; r++) {
			for (int c = 0; c < 3; c++) {
				double sum = 0;
				for (int k = 0; k < 3; k++) {
					sum += m.M[r][k] * inverse.M[k][c];
				}
				EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-9);
			}
		}
		// Points mapped forth and back through the inverse come home.
		CProjectiveTransformation forth;
		forth.Matrix = m;
		const double x = 3;
		const double y = -2;
		const double w = m.M[2][0] * x + m.M[2][1] * y + m.M[2][2];
		if (std::fabs(w) < 0.1) {
			continue;
		}
		const double X = (m.M[0][0] * x + m.M[0][1] * y + m.M[0][2]) / w;
		const double Y = (m.M[1][0] * x + m.M[1][1] * y + m.M[1][2]) / w;
		const double w2 = inverse.M[2][0] * X + inverse.M[2][1] * Y + inverse.M[2][2];
		EXPECT_NEAR((inverse.M[0][0] * X + inverse.M[0][1] * Y + inverse.M[0][2]) / w2, x, 1e-6);
		EXPECT_NEAR((inverse.M[1][0] * X + inverse.M[1][1] * Y + inverse.M[1][2]) / w2, y, 1e-6);
	}
	CProjectiveTransformation singular;
	singular.Matrix = TMatrix3x3{{{1e-17, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
	EXPECT_TRUE(IsSingularMatrix3x3(singular.Matrix));
	EXPECT_INTERNAL_ERROR(singular.GetInverseMatrix());
	unsigned char grey[12] = {};
	const CZeltImage source = recordOf(4, 3, 4, 8, grey);
	CZeltImage destination{};
	CByteArray out;
	singular.ResultWidth = singular.ResultHeight = 2;
	EXPECT_INTERNAL_ERROR(WarpImageProjective(source, destination, out, singular));
}

TEST(ProjectiveTransformationTest, Warp)
{
	unsigned char grey[12];
	for (int i = 0; i < 12; i++) {
		grey[i] = static_cast<unsigned char>(10 * i);
	}
	const CZeltImage source = recordOf(4, 3, 4, 8, grey);
	CProjectiveTransformation identity;
	identity.Matrix = TMatrix3x3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
	identity.ResultWidth = 4;
	identity.ResultHeight = 3;
	CZeltImage destination{};
	CByteArray out;
	WarpImageProjective(source, destination, out, identity);
	ASSERT_EQ(destination.ImageByteWidth, 4);
	for (int y = 0; y < 3; y++) {
		for (int x = 0; x < 4; x++) {
			const int expected = (x == 3 || y == 2) ? 255 : grey[y * 4 + x];
			EXPECT_EQ(out[y * 4 + x], expected) << x << "," << y;
		}
	}
	identity.Background[0] = identity.Background[1] = identity.Background[2] = 255;
	WarpImageProjective(source, destination, out, identity);
	EXPECT_EQ(out[3], 0);

	unsigned char colour[2 * 2 * 3 + 4];
	std::memset(colour, 100, sizeof(colour));
	const CZeltImage rgb = recordOf(2, 2, 8, 24, colour);
	CProjectiveTransformation larger;
	larger.Matrix = TMatrix3x3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
	larger.ResultWidth = 3;
	larger.ResultHeight = 3;
	larger.Background[0] = larger.Background[1] = larger.Background[2] = 255;
	WarpImageProjective(rgb, destination, out, larger);
	EXPECT_EQ(destination.ImageByteWidth, 12);
	EXPECT_EQ(out[0], 100);
	EXPECT_EQ(out[3], 0);
	EXPECT_EQ(out[2 * 12 + 6], 0);

	// A shift by half a pixel interpolates between neighbours.
	CProjectiveTransformation shift;
	shift.Matrix = TMatrix3x3{{{1, 0, -0.5}, {0, 1, 0}, {0, 0, 1}}};
	shift.ResultWidth = 2;
	shift.ResultHeight = 1;
	WarpImageProjective(source, destination, out, shift);
	EXPECT_EQ(out[0], 5);
	EXPECT_EQ(out[1], 15);
}

} // namespace
