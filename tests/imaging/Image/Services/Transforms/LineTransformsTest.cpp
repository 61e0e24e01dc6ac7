#include "TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

CPtr<IImage> gradient(const IImage* image, ICompoundCoordinatesConverter* chain = nullptr)
{
	return TransformImageByName("Image.GradientMagnitudeCalculator", image, nullptr, chain);
}

CPtr<IImage> hough(const IImage* image, int border)
{
	CPtr<IFastHoughTransformerParams> params =
		ZObj::CreateObject<IFastHoughTransformerParams>("Image.FastHoughTransformerParams");
	params->SetBorderWidth(border);
	return TransformImageByName("Image.FastHoughTransformerTransformer", image, params, nullptr);
}

// The dyadic line over `rows` rows from `top` that starts at column x and moves `shift` columns towards
// `direction` (-1 left, 1 right), written as the recursion of its definition: the upper half with half the
// shift, the lower half starting where the upper ends. Columns wrap around.
int dyadicLine(const CPixels& p, int top, int rows, int x, int shift, int direction)
{
	const int w = p.Width;
	const int column = ((x % w) + w) % w;
	if (rows == 1) {
		return p.At(column, top);
	}
	const int half = shift >> 1;
	const int upper = dyadicLine(p, top, rows / 2, column, half, direction);
	const int lower =
		dyadicLine(p, top + rows / 2, rows / 2, column + direction * (half + (shift & 1)), half, direction);
	return (upper + lower) >> 1;
}

} // namespace

// Gray and colour sources against OpenCV's Sobel with repeated edges; a colour source leaves two identities
// in the chain (the conversion's and the gradient's).
TEST(LineTransformsTest, GradientMagnitudeIsSobel)
{
	// One reference run for every size.
	std::vector<CPixels> sources;
	for (const CSize size : {CSize(37, 23), CSize(1, 1), CSize(1, 9), CSize(9, 1)}) {
		sources.push_back(RandomPixels(size.cx, size.cy, 1, 4));
	}
	std::vector<CReferenceJob> jobs;
	for (const CPixels& source : sources) {
		jobs.push_back({"sobel", &source, ""});
	}
	const std::vector<CPixels> expected = References(jobs);
	for (std::size_t i = 0; i < sources.size(); i++) {
		EXPECT_EQ(PixelsOf(gradient(MakeImage(sources[i]))).Bytes, expected[i].Bytes)
			<< sources[i].Width << "x" << sources[i].Height;
	}
	CPixels step = RandomPixels(6, 3, 1, 1);
	for (int y = 0; y < 3; y++) {
		for (int x = 0; x < 6; x++) {
			step.Bytes[static_cast<std::size_t>(y) * 6 + x] = x < 3 ? 0 : 255;
		}
	}
	const CPixels edges = PixelsOf(gradient(MakeImage(step)));
	EXPECT_EQ(edges.At(2, 0), 127);
	EXPECT_EQ(edges.At(3, 2), 127);
	EXPECT_EQ(edges.At(0, 1), 0);
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
	const CPixels colour = RandomPixels(20, 10, 3, 6);
	gradient(MakeImage(colour), chain);
	EXPECT_EQ(chain->GetConverterCount(), 2);
}

// Every line of the cyclic variant equals the recursive definition; the bordered variant agrees with it
// wherever the line stays inside the inner columns.
TEST(LineTransformsTest, FastHoughSumsDyadicLines)
{
	for (const CSize size : {CSize(13, 8), CSize(16, 16), CSize(5, 4), CSize(7, 1)}) {
		const CPixels source = RandomPixels(size.cx, size.cy, 1, 8);
		const CPixels result = PixelsOf(hough(MakeImage(source), 0));
		ASSERT_EQ(result.Width, size.cx);
		ASSERT_EQ(result.Height, 2 * size.cy - 1);
		for (int d = -(size.cy - 1); d < size.cy; d++) {
			for (int x = 0; x < size.cx; x++) {
				ASSERT_EQ(result.At(x, size.cy - 1 + d), dyadicLine(source, 0, size.cy, x, std::abs(d), d < 0 ? -1 : 1))
					<< size.cx << "x" << size.cy << " d=" << d << " x=" << x;
			}
		}
	}
	// Two rows: the three shifts written out.
	const CPixels two = RandomPixels(6, 2, 1, 9);
	const CPixels lines = PixelsOf(hough(MakeImage(two), 0));
	for (int x = 0; x < 6; x++) {
		EXPECT_EQ(lines.At(x, 0), (two.At(x, 0) + two.At((x + 5) % 6, 1)) >> 1);
		EXPECT_EQ(lines.At(x, 1), (two.At(x, 0) + two.At(x, 1)) >> 1);
		EXPECT_EQ(lines.At(x, 2), (two.At(x, 0) + two.At((x + 1) % 6, 1)) >> 1);
	}
	// Bordered: a gray picture padded with P = H / 2 zero columns each side; lines inside the inner part
	// are the cyclic ones.
	const int height = 8;
	const int border = 4;
	CPixels padded = RandomPixels(30 + 2 * border, height, 1, 10);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < padded.Width; x++) {
			if (x < border || x >= padded.Width - border) {
				padded.Bytes[static_cast<std::size_t>(y) * padded.Width + x] = 0;
			}
		}
	}
	const CPixels bordered = PixelsOf(hough(MakeImage(padded), border));
	for (int d = -(height - 1); d < height; d++) {
		for (int x = border + height; x < padded.Width - border - height; x++) {
			ASSERT_EQ(bordered.At(x, height - 1 + d), dyadicLine(padded, 0, height, x, std::abs(d), d < 0 ? -1 : 1))
				<< "d=" << d << " x=" << x;
		}
	}
	// Borders narrower than half the height or wider than the image, and heights not a power of two.
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { hough(MakeImage(RandomPixels(40, 16, 1, 1)), 7); }));
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { hough(MakeImage(RandomPixels(40, 16, 1, 1)), -1); }));
	EXPECT_EQ("none", ImageModelTest::Raised([&] { hough(MakeImage(RandomPixels(40, 16, 1, 1)), 8); }));
	EXPECT_EQ("none", ImageModelTest::Raised([&] { hough(MakeImage(RandomPixels(12, 16, 1, 1)), 9); }));
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { hough(MakeImage(RandomPixels(40, 12, 1, 1)), 0); }));
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { hough(MakeImage(RandomPixels(3, 16, 1, 1)), 0); }));
}
