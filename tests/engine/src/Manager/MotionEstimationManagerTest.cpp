#include <Manager/MotionEstimationManager.h>

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using namespace PAVO4;

namespace {

template <class TWork> bool raisesInternalError(TWork work)
{
	try {
		work();
	} catch (ZObj::CException* exception) {
		const bool internal = exception->Kind() == ZObj::EK_Internal;
		exception->Delete();
		return internal;
	}
	return false;
}

ZObj::CArray<int> profileOf(std::initializer_list<int> values)
{
	ZObj::CArray<int> profile;
	for (int value : values) {
		profile.Add(value);
	}
	return profile;
}

// A page seen by a camera, larger than the frames cut from it: overlapping rectangles of random grey levels
// and sizes, and over them lines of dark words of random lengths (what gives the profiles their shape).
class CScene {
public:
	CScene(int width, int height, unsigned seed) : width(width), height(height), pixels(size_t(width) * height, 128)
	{
		std::mt19937 random(seed);
		const int count = width * height / 900;
		for (int i = 0; i < count; i++) {
			const int w = 4 + static_cast<int>(random() % 40);
			const int h = 4 + static_cast<int>(random() % 40);
			const int left = static_cast<int>(random() % width);
			const int top = static_cast<int>(random() % height);
			const unsigned char level = static_cast<unsigned char>(random() % 256);
			for (int y = top; y < std::min(height, top + h); y++) {
				for (int x = left; x < std::min(width, left + w); x++) {
					pixels[size_t(y) * width + x] = level;
				}
			}
		}
		for (int top = 5; top + 9 < height; top += 16 + static_cast<int>(random() % 14)) {
			for (int left = static_cast<int>(random() % 20); left < width;) {
				const int length = 10 + static_cast<int>(random() % 60);
				for (int y = top; y < top + 9; y++) {
					for (int x = left; x < std::min(width, left + length); x++) {
						pixels[size_t(y) * width + x] = 30;
					}
				}
				left += length + 6 + static_cast<int>(random() % 12);
			}
		}
	}

	// Bilinear sample; outside the canvas the edge.
	double At(double x, double y) const
	{
		x = std::min(std::max(x, 0.0), width - 1.001);
		y = std::min(std::max(y, 0.0), height - 1.001);
		const int x0 = static_cast<int>(x);
		const int y0 = static_cast<int>(y);
		const double fx = x - x0;
		const double fy = y - y0;
		auto p = [this](int xx, int yy) { return double(pixels[size_t(yy) * width + xx]); };
		return (p(x0, y0) * (1 - fx) + p(x0 + 1, y0) * fx) * (1 - fy) +
			   (p(x0, y0 + 1) * (1 - fx) + p(x0 + 1, y0 + 1) * fx) * fy;
	}

	int width;
	int height;
	std::vector<unsigned char> pixels;
};

// A frame of the scene: frame point q shows the scene at map(q).
struct CFrame {
	std::vector<unsigned char> Pixels;
	CZeltImage Record{};

	template <class TMap> CFrame(const CScene& scene, int width, int height, TMap map)
	{
		Record.ImageWidth = width;
		Record.ImageHeight = height;
		Record.ImageByteWidth = (width + 3) / 4 * 4;
		Record.BitsPerPixel = 8;
		Pixels.assign(size_t(Record.ImageByteWidth) * height, 0);
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				double sx = 0;
				double sy = 0;
				map(x, y, sx, sy);
				Pixels[size_t(y) * Record.ImageByteWidth + x] = static_cast<unsigned char>(scene.At(sx, sy) + 0.5);
			}
		}
		Record.Image = Pixels.data();
	}
};

// The reference shows the scene from (margin, margin); the current frame shows it moved by (dx, dy).
struct CShiftedPair {
	static const int Margin = 260;
	CScene Scene;
	CFrame Reference;
	CFrame Current;

	CShiftedPair(int width, int height, int dx, int dy, unsigned seed = 7)
		: Scene(width + 2 * Margin, height + 2 * Margin, seed), Reference(Scene, width, height,
																		  [](int x, int y, double& sx, double& sy) {
																			  sx = x + Margin;
																			  sy = y + Margin;
																		  }),
		  Current(Scene, width, height, [dx, dy](int x, int y, double& sx, double& sy) {
			  sx = x - dx + Margin;
			  sy = y - dy + Margin;
		  })
	{}
};

} // namespace

TEST(MotionEstimationManager, ProfileShiftTiesPenaltyAndErrors)
{
	ZObj::CArray<double> errors;
	// Equal errors at -1 and +1: the later shift wins.
	EXPECT_EQ(1, FindBestProfileShift(profileOf({0, 1, 1}), profileOf({1, 0}), 1, errors));
	// Flat profiles match at every shift: the largest shift of the range.
	EXPECT_EQ(3, FindBestProfileShift(profileOf({5, 5, 5, 5}), profileOf({5, 5, 5, 5}), 3, errors));
	// A step moved by two; the error of an exact match is 0.
	errors.DeleteAll();
	EXPECT_EQ(
		2, FindBestProfileShift(profileOf({0, 0, 0, 0, 9, 9, 9, 9}), profileOf({0, 0, 9, 9, 9, 9, 9, 9}), 4, errors));
	ASSERT_EQ(1, errors.Size());
	EXPECT_EQ(0.0, errors[0]);
	// Without a range there is no penalty and one candidate; the error is sqrt(E) / length of the current.
	EXPECT_EQ(0, FindBestProfileShift(profileOf({0, 3}), profileOf({4, 3}), 0, errors));
	EXPECT_DOUBLE_EQ(2.0, errors[1]);
	EXPECT_TRUE(raisesInternalError([&] { FindBestProfileShift(ZObj::CArray<int>(), profileOf({1}), 1, errors); }));
}

TEST(MotionEstimationManager, ProfilesClampToTheEdges)
{
	const unsigned char pixels[3 * 4] = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
	const CZeltImage image{3, 3, 4, 8, 0, const_cast<unsigned char*>(pixels)};
	auto at = [&](int x, int y) { return int(pixels[std::min(std::max(y, 0), 2) * 4 + std::min(std::max(x, 0), 2)]); };
	const ZObj::CRect rects[] = {{0, 0, 3, 3}, {-2, -1, 5, 4}, {1, 1, 2, 2}, {4, -3, 6, -1}};
	for (const ZObj::CRect& rect : rects) {
		for (bool rows : {true, false}) {
			ZObj::CArray<int> profile;
			ComputeProjectionProfile(image, rect, rows, profile);
			ASSERT_EQ(rows ? rect.Height() : rect.Width(), profile.Size());
			for (int i = 0; i < profile.Size(); i++) {
				int sum = 0;
				for (int j = 0; j < (rows ? rect.Width() : rect.Height()); j++) {
					sum += rows ? at(rect.left + j, rect.top + i) : at(rect.left + i, rect.top + j);
				}
				EXPECT_EQ(sum / (rows ? rect.Width() : rect.Height()), profile[i])
					<< rect.left << "," << rect.top << " " << rows << " " << i;
			}
		}
	}
}

TEST(MotionEstimationManager, FastEstimateRecoversShifts)
{
	struct TCase {
		int Width, Height, Dx, Dy;
	} cases[] = {{320, 240, 7, -3},	  {320, 240, 0, 0},	   {400, 300, -37, 52}, {320, 240, 60, -45},
				 {640, 480, 0, -150}, {640, 480, 130, 10}, {240, 320, -3, 9}};
	for (const TCase& c : cases) {
		CShiftedPair pair(c.Width, c.Height, c.Dx, c.Dy);
		int dx = 1;
		int dy = 1;
		CMotionEstimationManager::FastMotionEstimation(&pair.Current.Record, &pair.Reference.Record, dx, dy);
		EXPECT_EQ(c.Dx, dx) << c.Dx << "," << c.Dy;
		EXPECT_EQ(c.Dy, dy) << c.Dx << "," << c.Dy;
	}
	// Frames lower than the minimum window cannot be compared.
	CShiftedPair low(200, 40, 1, 1);
	int dx = 0;
	int dy = 0;
	CMotionEstimationManager::FastMotionEstimation(&low.Current.Record, &low.Reference.Record, dx, dy);
	EXPECT_EQ(MotionNotMeasured, dx);
	EXPECT_EQ(MotionNotMeasured, dy);
	// Frames of different sizes or depths are internal errors.
	CShiftedPair other(200, 100, 0, 0);
	EXPECT_TRUE(raisesInternalError(
		[&] { CMotionEstimationManager::FastMotionEstimation(&other.Current.Record, &low.Reference.Record, dx, dy); }));
	CZeltImage colour = other.Current.Record;
	colour.BitsPerPixel = 24;
	EXPECT_TRUE(raisesInternalError(
		[&] { CMotionEstimationManager::FastMotionEstimation(&colour, &other.Reference.Record, dx, dy); }));
}

TEST(MotionEstimationManager, EstimateOnIdenticalAndShiftedFrames)
{
	TPavoQuadrangle lines[] = {{{{60, 60}, {260, 60}, {260, 80}, {60, 80}}},
							   {{{60, 160}, {260, 160}, {260, 180}, {60, 180}}}};
	const TPavoQuadrangleList list = {2, lines};
	CShiftedPair same(320, 240, 0, 0);
	CMotionTransformation t;
	EXPECT_TRUE(EstimateMotion(&same.Current.Record, &same.Reference.Record, t, list));
	EXPECT_EQ(0, t.dx);
	EXPECT_EQ(0, t.dy);
	ASSERT_EQ(10, t.errors.Size());
	for (double error : t.errors) {
		EXPECT_EQ(0.0, error);
	}
	for (const ZObj::CPoint p :
		 {ZObj::CPoint(110, 95), ZObj::CPoint(210, 95), ZObj::CPoint(110, 145), ZObj::CPoint(60, 180)}) {
		EXPECT_EQ(p, t.TransformPoint(p));
	}

	// An empty list: trusted, and the record maps every point to itself.
	const TPavoQuadrangleList empty = {0, nullptr};
	EXPECT_TRUE(EstimateMotion(&same.Current.Record, &same.Reference.Record, t, empty));
	EXPECT_EQ(ZObj::CPoint(-5, 1000), t.TransformPoint(ZObj::CPoint(-5, 1000)));

	CShiftedPair moved(320, 240, 11, -6);
	TPavoQuadrangle copy[2];
	std::copy(lines, lines + 2, copy);
	TPavoQuadrangleList corrected = {2, copy};
	EXPECT_TRUE(CMotionEstimationManager::MotionCorrection(&moved.Current.Record, &moved.Reference.Record, &corrected));
	for (int i = 0; i < 2; i++) {
		for (int k = 0; k < 4; k++) {
			EXPECT_NEAR(lines[i].Points[k].X + 11, copy[i].Points[k].X, 1);
			EXPECT_NEAR(lines[i].Points[k].Y - 6, copy[i].Points[k].Y, 1);
		}
	}
}

TEST(MotionEstimationManager, FailedEstimateLeavesGeometryInPlace)
{
	// One line 30 pixels high: the horizontal window keeps that height and is too low to measure.
	TPavoQuadrangle line = {{{40, 100}, {280, 100}, {280, 130}, {40, 130}}};
	const TPavoQuadrangle before = line;
	TPavoQuadrangleList list = {1, &line};
	CShiftedPair pair(320, 240, 5, 5);
	EXPECT_FALSE(CMotionEstimationManager::MotionCorrection(&pair.Current.Record, &pair.Reference.Record, &list));
	for (int k = 0; k < 4; k++) {
		EXPECT_EQ(before.Points[k].X, line.Points[k].X);
		EXPECT_EQ(before.Points[k].Y, line.Points[k].Y);
	}
	// Nothing to move: trusted, nothing touched, even with images of different sizes.
	TPavoQuadrangleList none = {0, nullptr};
	CShiftedPair other(200, 100, 0, 0);
	EXPECT_TRUE(CMotionEstimationManager::MotionCorrection(&pair.Current.Record, &other.Reference.Record, &none));
}

TEST(MotionEstimationManager, EstimateFollowsARotation)
{
	// The camera turns by 1.5 degrees about the frame centre and moves by (6, 4).
	const int width = 480;
	const int height = 360;
	const double angle = 1.5 * M_PI / 180;
	const double cx = width / 2.0;
	const double cy = height / 2.0;
	const int m = CShiftedPair::Margin;
	CScene scene(width + 2 * m, height + 2 * m, 11);
	CFrame reference(scene, width, height, [&](int x, int y, double& sx, double& sy) {
		sx = x + m;
		sy = y + m;
	});
	// Current point q shows the reference point R^-1 (q - c - t) + c.
	CFrame current(scene, width, height, [&](int x, int y, double& sx, double& sy) {
		const double qx = x - cx - 6;
		const double qy = y - cy - 4;
		sx = std::cos(angle) * qx + std::sin(angle) * qy + cx + m;
		sy = -std::sin(angle) * qx + std::cos(angle) * qy + cy + m;
	});
	TPavoQuadrangle areas[] = {{{{80, 70}, {400, 70}, {400, 100}, {80, 100}}},
							   {{{80, 250}, {400, 250}, {400, 290}, {80, 290}}}};
	TPavoQuadrangle moved[2];
	std::copy(areas, areas + 2, moved);
	TPavoQuadrangleList list = {2, moved};
	// Turned text lines blur the quarters' row profiles beyond the error limit, so the verdict may be false;
	// the geometry follows the turn all the same.
	CMotionEstimationManager::MotionCorrection(&current.Record, &reference.Record, &list);
	for (int i = 0; i < 2; i++) {
		for (int k = 0; k < 4; k++) {
			const double px = areas[i].Points[k].X - cx;
			const double py = areas[i].Points[k].Y - cy;
			const double ex = std::cos(angle) * px - std::sin(angle) * py + cx + 6;
			const double ey = std::sin(angle) * px + std::cos(angle) * py + cy + 4;
			EXPECT_NEAR(ex, moved[i].Points[k].X, 2.5) << i << "/" << k;
			EXPECT_NEAR(ey, moved[i].Points[k].Y, 2.5) << i << "/" << k;
		}
	}
}

TEST(MotionEstimationManager, PictureAndSensorCoordinates)
{
	// Orientation 1 on a 640 x 480 frame: the picture's top-left is the sensor's bottom-left.
	EXPECT_EQ(ZObj::CPoint(0, 479), PictureToSensor(ZObj::CPoint(0, 0), 1, 640, 480));
	CMotionTransformation none;
	for (int orientation = 0; orientation < 4; orientation++) {
		for (const ZObj::CPoint p : {ZObj::CPoint(0, 0), ZObj::CPoint(17, 300), ZObj::CPoint(479, 639)}) {
			EXPECT_EQ(p, SensorToPicture(PictureToSensor(p, orientation, 640, 480), orientation, 640, 480));
			EXPECT_EQ(p, none.TransformOrientedPoint(p, orientation, 640, 480));
		}
	}
	// A sensor shift of (+10, 0) seen on a picture turned a quarter clockwise moves it down by 10.
	CMotionTransformation shift;
	shift.transformation.Matrix.M[0][2] = 10;
	EXPECT_EQ(ZObj::CPoint(100, 110), shift.TransformOrientedPoint(ZObj::CPoint(100, 100), 1, 640, 480));
	EXPECT_TRUE(raisesInternalError([] { PictureToSensor(ZObj::CPoint(0, 0), 4, 640, 480); }));
}
