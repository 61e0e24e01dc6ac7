#include "../../EngineTestSupport.h"

#include <Manager/TextAreaOnPhoto.h>
#include <Session/CallFrame.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace EngineTest;

namespace {

TEST(TextAreaOnPhotoTest, Q15RoundsHalvesAwayFromZero)
{
	const struct {
		int32_t q15;
		int32_t pixels;
	} cases[] = {
		{0, 0},
		{16383, 0},
		{16384, 1},
		{-16384, -1},
		{-16383, 0},
		{49152, 2},
		{-49152, -2},
		{32768 * 100 + 16383, 100},
		{INT32_MAX, 65536},
		{INT32_MIN, -65536},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.pixels, Q15ToInt(c.q15)) << c.q15;
	}
}

class TextAreaExportTest : public ::testing::Test {
protected:
	void SetUp() override { ResetAllocator(); }
	void TearDown() override { EXPECT_EQ(Allocator().Allocs, Allocator().Frees); }

	// Exports the area alone into a buffer of its export size and hands the record to `check`.
	template <class TCheck> void ExportAndCheck(const CTextAreaOnPhoto& area, TCheck&& check)
	{
		CTestSession session;
		ASSERT_EQ(PAVO_RESULT_OK,
				  RunInCallFrame(session, "TextAreaTest",
								 [&] {
									 COutputBufferHolder holder;
									 const int size = area.GetExportSize();
									 std::memset(holder.Allocate(size), 0xAB, static_cast<size_t>(size));
									 int dataOffset = PAVO4::AlignFlatOffset(sizeof(TPavoTextAreaOnPhoto));
									 area.Export(holder, 0, dataOffset);
									 EXPECT_EQ(size, dataOffset) << "size and writer agree";
									 check(*static_cast<const TPavoTextAreaOnPhoto*>(holder.Buffer()),
										   static_cast<const char*>(holder.Buffer()), size);
								 }))
			<< session.LastError();
	}
};

TEST_F(TextAreaExportTest, BareRecordHasNoPointersOrCounts)
{
	CTextAreaOnPhoto area;
	EXPECT_EQ(PAVO4::AlignFlatOffset(sizeof(TPavoTextAreaOnPhoto)), area.GetExportSize());
	ExportAndCheck(area, [](const TPavoTextAreaOnPhoto& record, const char*, int) {
		EXPECT_EQ(nullptr, record.Image);
		EXPECT_EQ(nullptr, record.Line);
		EXPECT_EQ(0, record.LineCount);
		EXPECT_EQ(nullptr, record.CharQuadrangles);
		EXPECT_EQ(0, record.SegmentCount);
		EXPECT_EQ(nullptr, record.Segments);
		EXPECT_EQ(0, record.Reserved[0] | record.Reserved[1] | record.Reserved[2]);
		EXPECT_EQ(0, record.Quadrangle[3].Y);
	});
}

TEST_F(TextAreaExportTest, FullRecordWritesEveryPartInsideTheBuffer)
{
	CTextAreaOnPhoto area;
	const int32_t corners[8] = {16384, 32768, 10 * 32768, -16384, 10 * 32768, 5 * 32768 + 16383, 0, 5 * 32768};
	for (int32_t value : corners) {
		area.AreaQuadrangle.Add(value);
	}
	area.Lines[7] = 3 * 32768;
	area.Inverted = true;
	area.Value[0] = 0xDEADBEEF;
	area.Value[1] = 7;
	// A 3 x 2 grey image with 4-byte rows.
	const uint8_t pixels[8] = {1, 2, 3, 0, 4, 5, 6, 0};
	for (uint8_t p : pixels) {
		area.GreyPixels.Add(p);
	}
	area.GreyImage = CZeltImage{3, 2, 4, 8, 0, area.GreyPixels.GetPtr()};
	ZObj::CArray<PAVO4::CTextChar> chars;
	for (wchar_t code : {L'o', L'k'}) {
		PAVO4::CTextChar& c = chars.Append();
		c.Rect = ZObj::CRect(0, 0, 4, 6);
		c.Variants.Add(PAVO4::CCharVariant{static_cast<uint32_t>(code), 255});
	}
	area.SetLine(new PAVO4::CTextLine(chars, 5));
	for (int i = 0; i < 8; i++) {
		area.CharQuadrangles.Add(ZObj::CPoint(i, -i));
	}
	CTranslationSegment& named = area.Segments.Append();
	named.Text = L"Hallo";
	named.SmallLetterHeight = 9;
	named.Quadrangle[2] = ZObj::CPoint(12, 13);
	named.TextColor = 0x102030;
	area.Segments.Append(); // an empty text still gets its terminating zero

	ExportAndCheck(area, [&](const TPavoTextAreaOnPhoto& record, const char* buffer, int size) {
		auto inside = [&](const void* p) { return p >= buffer && p < buffer + size; };
		EXPECT_EQ(1, record.Quadrangle[0].X);
		EXPECT_EQ(1, record.Quadrangle[0].Y);
		EXPECT_EQ(-1, record.Quadrangle[1].Y);
		EXPECT_EQ(5, record.Quadrangle[2].Y);
		EXPECT_EQ(3, record.Lines[3].Y);
		EXPECT_EQ(1, record.Inverted);
		EXPECT_EQ(0, record.Vertical);
		EXPECT_EQ(0xDEADBEEFu, record.Value[0]);
		EXPECT_EQ(7u, record.Value[1]);

		ASSERT_TRUE(inside(record.Image));
		EXPECT_EQ(3, record.Image->ImageWidth);
		EXPECT_EQ(2, record.Image->ImageHeight);
		EXPECT_EQ(0, std::memcmp(record.Image->Image, pixels, sizeof(pixels)));

		ASSERT_TRUE(inside(record.Line));
		EXPECT_EQ(1, record.LineCount);
		EXPECT_EQ(2, record.Line->CharCount);
		ASSERT_TRUE(inside(record.CharQuadrangles));
		EXPECT_EQ(7, record.CharQuadrangles[7].X);
		EXPECT_EQ(-7, record.CharQuadrangles[7].Y);

		ASSERT_EQ(2, record.SegmentCount);
		ASSERT_TRUE(inside(record.Segments));
		const TPavoTranslationSegment& first = record.Segments[0];
		EXPECT_EQ(std::wstring(L"Hallo"), std::wstring(first.Text));
		EXPECT_EQ(6, first.TextLength);
		EXPECT_EQ(9, first.SmallLetterHeight);
		EXPECT_EQ(13, first.Quadrangle[2].Y);
		EXPECT_EQ(0x102030, first.TextColor);
		const TPavoTranslationSegment& second = record.Segments[1];
		ASSERT_TRUE(inside(second.Text));
		EXPECT_EQ(1, second.TextLength);
		EXPECT_EQ(0, second.Text[0]);
	});
}

} // namespace
