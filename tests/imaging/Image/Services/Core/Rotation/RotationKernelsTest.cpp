#include "../../Transforms/TransformsTestTools.h"

#include <Image/Services/Core/Rotation/RotationKernels.h>
#include <Image/Services/Core/Rotation/RotationalImageTransformer.h>

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstring>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;

namespace {

// The plain pixel copy of a turn by `degrees` (90, 180 or 270, clockwise on screen).
CPixels plainTurn(const CPixels& source, int degrees)
{
	CPixels turned = source;
	const int w = source.Width;
	const int h = source.Height;
	if (degrees != 180) {
		std::swap(turned.Width, turned.Height);
	}
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			int tx = w - 1 - x;
			int ty = h - 1 - y;
			if (degrees == 90) {
				tx = h - 1 - y;
				ty = x;
			} else if (degrees == 270) {
				tx = y;
				ty = w - 1 - x;
			}
			std::memcpy(&turned.Bytes[(static_cast<std::size_t>(ty) * turned.Width + tx) * source.Channels],
						&source.Bytes[(static_cast<std::size_t>(y) * w + x) * source.Channels],
						static_cast<std::size_t>(source.Channels));
		}
	}
	return turned;
}

// Runs `check` once for every instruction set the build holds and the processor runs.
template <class TCheck> void forEveryTarget(const TCheck& check)
{
	for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
		hwy::SetSupportedTargetsForTest(target);
		hwy::GetChosenTarget().Update(hwy::SupportedTargets());
		check(hwy::TargetName(target));
	}
	hwy::SetSupportedTargetsForTest(0);
	hwy::GetChosenTarget().Update(hwy::SupportedTargets());
}

} // namespace

// Right-angle turns of gray and colour images give the plain pixel copy's bytes with every instruction
// set: odd sizes leave partial tiles on both sides, and the larger ones span several strips of the result.
TEST(RotationKernelsTest, TurnsMatchPlainCopy)
{
	const CPixels images[] = {RandomPixels(1, 1, 1, 1),		 RandomPixels(15, 17, 1, 2),   RandomPixels(67, 35, 3, 3),
							  RandomPixels(1001, 263, 1, 4), RandomPixels(401, 251, 3, 5), RandomPixels(33, 700, 3, 6)};
	forEveryTarget([&](const char* target) {
		for (const CPixels& pixels : images) {
			const CPtr<IImage> image = MakeImage(pixels);
			for (int degrees : {90, 180, 270}) {
				const CPixels turned = PixelsOf(RotateImage(image, ZObj::rational(degrees, 1), nullptr, nullptr));
				const CPixels expected = plainTurn(pixels, degrees);
				ASSERT_EQ(expected.Width, turned.Width);
				ASSERT_EQ(expected.Bytes, turned.Bytes) << target << " " << pixels.Width << "x" << pixels.Height << "x"
														<< pixels.Channels << " turned " << degrees;
			}
		}
	});
}

// The block turn itself, on rows scattered in memory, any first column and any offset in the target rows.
TEST(RotationKernelsTest, BlockTurnMatchesPlainCopy)
{
	std::mt19937 random(19);
	forEveryTarget([&](const char* target) {
		for (int round = 0; round < 60; round++) {
			const int rows = 1 + static_cast<int>(random() % 40);
			const int width = 1 + static_cast<int>(random() % 70);
			const int pixelBytes = random() % 2 == 0 ? 1 : 3;
			const int firstColumn = static_cast<int>(random() % width);
			const int columns = 1 + static_cast<int>(random() % (width - firstColumn));
			const bool clockwise = random() % 2 == 0;
			const int targetColumn = static_cast<int>(random() % 5);
			std::vector<std::vector<unsigned char>> source(rows);
			std::vector<const unsigned char*> sourceRows;
			for (std::vector<unsigned char>& row : source) {
				row.resize(static_cast<std::size_t>(width) * pixelBytes);
				for (unsigned char& byte : row) {
					byte = static_cast<unsigned char>(random());
				}
				sourceRows.push_back(row.data());
			}
			const std::size_t targetBytes = static_cast<std::size_t>(targetColumn + rows + 3) * pixelBytes;
			std::vector<std::vector<unsigned char>> fast(columns, std::vector<unsigned char>(targetBytes, 0xA5));
			std::vector<std::vector<unsigned char>> plain = fast;
			std::vector<unsigned char*> fastRows;
			for (std::vector<unsigned char>& row : fast) {
				fastRows.push_back(row.data());
			}
			// A block to fetch ahead, none or shorter than the turned one, changes nothing.
			const int nextCount = static_cast<int>(random() % (rows + 1));
			TurnRowBlock(sourceRows.data(), rows, nextCount > 0 ? sourceRows.data() : nullptr, nextCount, firstColumn,
						 columns, pixelBytes, clockwise, fastRows.data(), targetColumn);
			for (int c = 0; c < columns; c++) {
				for (int j = 0; j < rows; j++) {
					unsigned char* out =
						clockwise ? &plain[c][static_cast<std::size_t>(targetColumn + rows - 1 - j) * pixelBytes]
								  : &plain[columns - 1 - c][static_cast<std::size_t>(targetColumn + j) * pixelBytes];
					std::memcpy(out, sourceRows[j] + static_cast<std::size_t>(firstColumn + c) * pixelBytes,
								static_cast<std::size_t>(pixelBytes));
				}
			}
			ASSERT_EQ(plain, fast) << target << " rows " << rows << " columns " << firstColumn << "+" << columns
								   << " bytes " << pixelBytes << (clockwise ? " clockwise" : " counter-clockwise");
		}
	});
}
