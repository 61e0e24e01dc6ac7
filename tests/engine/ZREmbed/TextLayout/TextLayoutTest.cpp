#include "../ModelTestSupport.h"
#include "../../EngineTestSupport.h"

#include <Session/CallFrame.h>
#include <Session/OutputBufferHolder.h>
#include <ZREmbed/Image/Manager/ImageTransformationInfo.h>
#include <ZREmbed/TextLayout/PrebuiltLayoutInfo.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace PAVO4;
using ZObj::CPoint;
using ZObj::CRect;

namespace {

const int Align = FlatRecordAlignment;
int padded(int bytes)
{
	return (bytes + Align - 1) / Align * Align;
}

CTextChar makeChar(uint32_t code, const CRect& rect, std::initializer_list<CCharVariant> extra = {})
{
	CTextChar c;
	c.Rect = rect;
	c.SmallLetterHeight = 10;
	c.Attributes = 0x40;
	c.TextColor = 0x102030;
	c.Variants.Add(CCharVariant{code, 200});
	for (const CCharVariant& v : extra) {
		c.Variants.Add(v);
	}
	return c;
}

// A layout with every kind of element.
void fillLayout(CTextLayout& layout)
{
	CTextBlock& block = layout.Blocks.Add(new CTextBlock());
	block.Region.AddRect(CRect(0, 0, 100, 20));
	block.Region.AddRect(CRect(0, 20, 50, 40));
	block.Attributes = CTextBlock::InvertedAttribute | 0x80;
	CTextLine& line = block.Lines.Add(new CTextLine(CRect(1, 2, 60, 18), 15));
	line.RightToLeft = 1;
	line.Chars.Add(makeChar(L'a', CRect(1, 2, 10, 18), {{L'o', 90}, {L'e', 30}}));
	line.Chars.Add(makeChar(L'b', CRect(11, 2, 20, 18)));
	CTextWord word;
	word.AddChar(line.Chars[0]);
	word.AddChar(line.Chars[1]);
	CWordVariant variant;
	variant.Text = L"ab";
	variant.Type = 3;
	variant.Languages.Add(15);
	word.Variants.Add(variant);
	CWordVariant bare;
	bare.Text = L"x";
	word.Variants.Add(bare);
	line.Words.Add(word);
	block.Lines.Add(new CTextLine(CRect(0, 22, 5, 30), 28));

	CTextBlock& empty = layout.Blocks.Add(new CTextBlock());
	empty.Region.AddRect(CRect(3, 3, 4, 4));

	TPavoChar record{};
	record.Code = '7';
	record.Rect = TPavoRect{200, 200, 210, 220};
	layout.Barcodes.Add(new CBarcodeTextLine(CRect(190, 195, 205, 215), 0x8, &record, 1));
	layout.Barcodes.Add(new CBarcodeTextLine(CRect(0, 0, 1, 1), 0, nullptr, 0));
}

class CTextLayoutTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		EngineTest::ResetAllocator();
		owned.reset(new EngineTest::CTestSession());
	}
	void TearDown() override
	{
		owned.reset();
		EXPECT_EQ(EngineTest::Allocator().Live.size(), 0u);
	}

	template <class TWrite> int run(TWrite write) { return RunInCallFrame(session(), "Test", write); }
	CEngineSession* session() const { return owned->Get(); }

	std::unique_ptr<EngineTest::CTestSession> owned;
};

TEST_F(CTextLayoutTest, SizesOfSmallElements)
{
	CTextLayout layout;
	EXPECT_EQ(layout.GetExportSize(), padded(sizeof(TPavoLayout)));
	CTextChar one = makeChar('a', CRect());
	EXPECT_EQ(one.GetExportSize(), static_cast<int>(sizeof(TPavoChar)));
	CTextChar three = makeChar('a', CRect(), {{'b', 1}, {'c', 2}});
	EXPECT_EQ(three.GetExportSize(), static_cast<int>(sizeof(TPavoChar)) + 16);
	CWordVariant variant;
	variant.Text = L"ab";
	EXPECT_EQ(variant.GetExportSize(), static_cast<int>(sizeof(TPavoWordVariant)) + padded(12));
	CTextChar none;
	EXPECT_INTERNAL_ERROR(none.GetUnicode());
	if (sizeof(void*) == 4) {
		EXPECT_EQ(sizeof(TPavoChar), 84u);
		EXPECT_EQ(sizeof(TPavoTextLine), 72u);
	}
}

TEST_F(CTextLayoutTest, ExportWritesRecordsInPlace)
{
	CTextLayout layout;
	fillLayout(layout);
	void* buffer = nullptr;
	int size = 0;
	ASSERT_EQ(run([&] {
				  COutputBufferHolder holder;
				  layout.ExportToBuffer(holder);
				  size = holder.Size();
				  buffer = holder.Detach();
			  }),
			  0);
	EXPECT_EQ(size, layout.GetExportSize());
	const char* base = static_cast<const char*>(buffer);
	auto inside = [&](const void* p) { return p >= buffer && static_cast<const char*>(p) <= base + size; };
	const TPavoLayout* header = static_cast<const TPavoLayout*>(buffer);
	ASSERT_EQ(header->BlockCount, 2);
	ASSERT_EQ(header->BarcodeCount, 2);
	ASSERT_TRUE(inside(header->Blocks) && inside(header->Barcodes));
	// The first block's region rectangles follow the array of block records.
	EXPECT_EQ(reinterpret_cast<const char*>(header->Blocks[0].RegionRects),
			  reinterpret_cast<const char*>(header->Blocks) + 2 * sizeof(TPavoTextBlock));
	const TPavoTextBlock& block = header->Blocks[0];
	EXPECT_EQ(block.Attributes, 0x82);
	EXPECT_EQ(block.RegionRectCount, 2);
	ASSERT_EQ(block.LineCount, 2);
	const TPavoTextLine& line = block.Lines[0];
	EXPECT_EQ(line.Flags, PAVO_LINE_RIGHT_TO_LEFT);
	EXPECT_EQ(line.Baseline, 15);
	ASSERT_EQ(line.CharCount, 2);
	ASSERT_EQ(line.WordCount, 1);
	EXPECT_EQ(line.Chars[0].Code, static_cast<unsigned>('a'));
	EXPECT_EQ(line.Chars[0].Confidence, 200);
	ASSERT_EQ(line.Chars[0].ExtraVariantCount, 2);
	EXPECT_EQ(line.Chars[0].ExtraVariants[1].Code, static_cast<unsigned>('e'));
	EXPECT_EQ(line.Chars[1].ExtraVariants, nullptr);
	const TPavoWord& word = line.Words[0];
	EXPECT_EQ(word.SmallLetterHeight, 10);
	ASSERT_EQ(word.VariantCount, 2);
	EXPECT_EQ(word.Variants[0].TextLength, 3);
	EXPECT_EQ(std::wstring(word.Variants[0].Text), L"ab");
	ASSERT_EQ(word.Variants[0].LanguageCount, 1);
	EXPECT_EQ(word.Variants[0].Languages[0], 15);
	EXPECT_EQ(word.Variants[1].Languages, nullptr);
	EXPECT_EQ(block.Lines[1].Chars, nullptr);
	EXPECT_EQ(block.Lines[1].Words, nullptr);
	EXPECT_EQ(header->Blocks[1].Lines, nullptr);
	const TPavoBarcode& barcode = header->Barcodes[0];
	EXPECT_EQ(barcode.Type, 0x8);
	EXPECT_EQ(barcode.Rect.Left, 190);
	EXPECT_EQ(barcode.Rect.Bottom, 220);
	EXPECT_EQ(barcode.Line.Rect.Bottom, 220);
	EXPECT_EQ(barcode.Line.Chars[0].Code, static_cast<unsigned>('7'));
	EXPECT_NE(header->Barcodes[1].Line.Chars, nullptr) << "barcode characters pointer is always set";
	EXPECT_EQ(header->Barcodes[1].Line.CharCount, 0);
	PavoFreeMemory(session(), buffer);
}

TEST_F(CTextLayoutTest, RoundTripThroughFlatBuffer)
{
	CTextLayout layout;
	fillLayout(layout);
	CImageTransformationInfo identity;
	layout.Transform(identity);
	std::vector<char> first;
	std::vector<char> second;
	ASSERT_EQ(run([&] {
				  COutputBufferHolder holder;
				  layout.ExportToBuffer(holder);
				  CTextLayout imported;
				  imported.ImportFromBuffer(holder.Buffer(), holder.Size());
				  EXPECT_EQ(imported.Blocks.Size(), 2);
				  EXPECT_EQ(imported.Barcodes.Size(), 2);
				  EXPECT_EQ(imported.Blocks[0].Attributes, 0u);
				  EXPECT_EQ(imported.Blocks[0].Lines[0].Words.Size(), 0);
				  EXPECT_EQ(imported.GetText(), layout.GetText());
				  COutputBufferHolder again;
				  imported.ExportToBuffer(again);
				  const TPavoLayout* a = static_cast<const TPavoLayout*>(holder.Buffer());
				  const TPavoLayout* b = static_cast<const TPavoLayout*>(again.Buffer());
				  for (int i = 0; i < a->BlockCount; i++) {
					  ASSERT_EQ(a->Blocks[i].LineCount, b->Blocks[i].LineCount);
					  ASSERT_EQ(a->Blocks[i].RegionRectCount, b->Blocks[i].RegionRectCount);
					  EXPECT_EQ(0, std::memcmp(a->Blocks[i].RegionRects, b->Blocks[i].RegionRects,
											   sizeof(TPavoRect) * a->Blocks[i].RegionRectCount));
					  for (int l = 0; l < a->Blocks[i].LineCount; l++) {
						  const TPavoTextLine& x = a->Blocks[i].Lines[l];
						  const TPavoTextLine& y = b->Blocks[i].Lines[l];
						  EXPECT_EQ(0, std::memcmp(&x.Rect, &y.Rect, sizeof(TPavoRect)));
						  EXPECT_EQ(x.Baseline, y.Baseline);
						  ASSERT_EQ(x.CharCount, y.CharCount);
						  EXPECT_EQ(y.TopLeft.X, 0) << "quadrangles are not imported";
						  for (int c = 0; c < x.CharCount; c++) {
							  EXPECT_EQ(x.Chars[c].Code, y.Chars[c].Code);
							  EXPECT_EQ(x.Chars[c].Confidence, y.Chars[c].Confidence);
							  EXPECT_EQ(x.Chars[c].TextColor, y.Chars[c].TextColor);
							  EXPECT_EQ(x.Chars[c].BackgroundColor, y.Chars[c].BackgroundColor);
							  EXPECT_EQ(0, std::memcmp(&x.Chars[c].Rect, &y.Chars[c].Rect, sizeof(TPavoRect)));
							  ASSERT_EQ(x.Chars[c].ExtraVariantCount, y.Chars[c].ExtraVariantCount);
							  for (int v = 0; v < x.Chars[c].ExtraVariantCount; v++) {
								  EXPECT_EQ(x.Chars[c].ExtraVariants[v].Code, y.Chars[c].ExtraVariants[v].Code);
							  }
						  }
					  }
				  }
				  EXPECT_EQ(0, std::memcmp(a->Barcodes[0].Line.Chars, b->Barcodes[0].Line.Chars, sizeof(TPavoChar)));
			  }),
			  0);
}

TEST_F(CTextLayoutTest, ImportChecksEveryRecordAgainstTheBuffer)
{
	CTextLayout layout;
	fillLayout(layout);
	run([&] {
		COutputBufferHolder holder;
		layout.ExportToBuffer(holder);
		const int size = holder.Size();
		std::vector<char> pristine(static_cast<const char*>(holder.Buffer()),
								   static_cast<const char*>(holder.Buffer()) + size);
		char* buffer = static_cast<char*>(holder.Buffer());
		TPavoLayout* header = reinterpret_cast<TPavoLayout*>(buffer);
		auto reset = [&] { std::memcpy(buffer, pristine.data(), size); };
		CTextLayout target;

		header->BlockCount = -1;
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_ARGUMENT",
						   L"Number of layout blocks is negative.");
		reset();
		header->Blocks[1].RegionRectCount = 0;
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_ARGUMENT", L"Block region is empty.");
		reset();
		// Rectangles of zero area make an empty region as well: the export would write no rectangle.
		for (int i = 0; i < header->Blocks[0].RegionRectCount; i++) {
			header->Blocks[0].RegionRects[i].Right = header->Blocks[0].RegionRects[i].Left;
		}
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_ARGUMENT", L"Block region is empty.");
		reset();
		header->Blocks[0].RegionRects[1].Right = -5;
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_ARGUMENT",
						   L"Block region rectangle is not valid.");
		reset();
		header->Blocks[0].Lines[0].CharCount = -2;
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_ARGUMENT",
						   L"Number of chars in line is negative");
		reset();
		header->Blocks[0].Lines = nullptr;
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_POINTER",
						   L"Pointer to block lines array is zero.");
		reset();
		header->Blocks[0].Lines =
			reinterpret_cast<TPavoTextLine*>(reinterpret_cast<char*>(header->Blocks[0].Lines) + 2);
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_POINTER", L"Lines array is misaligned.");
		reset();
		header->Barcodes[0].Rect.Bottom = -1;
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_ARGUMENT",
						   L"Barcode rectangle is not valid.");
		reset();
		// Counts and pointers that lead outside the buffer are refused instead of read.
		header->Blocks[0].Lines[0].CharCount = 1000000;
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_POINTER",
						   L"Layout record lies outside the layout buffer.");
		reset();
		header->Blocks[0].Lines[0].Chars[0].ExtraVariants = reinterpret_cast<TPavoCharVariant*>(&pristine[0]);
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_POINTER",
						   L"Layout record lies outside the layout buffer.");
		reset();
		header->Blocks[0].Lines[0].Chars[1].ExtraVariantCount = 1;
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_POINTER",
						   L"Pointer to character variants array is zero.");
		reset();
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, static_cast<int>(sizeof(TPavoLayout)) + 8),
						   "ERR_BAD_POINTER", L"Layout record lies outside the layout buffer.");
		// Records read twice through shared pointers would multiply the work: refused.
		header->Blocks[1] = header->Blocks[0];
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_ARGUMENT", L"Layout records overlap.");
		reset();
		header->Barcodes[0].Line.Chars[0].ExtraVariantCount = 1;
		header->Barcodes[0].Line.Chars[0].ExtraVariants = header->Blocks[0].Lines[0].Chars[0].ExtraVariants;
		EXPECT_FALSE(ModelTest::Catch([&] { target.ImportFromBuffer(buffer, size); }).Kind == ZObj::EK_Internal);
		reset();
		header->BarcodeCount = -1;
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer, size), "ERR_BAD_ARGUMENT",
						   L"Number of barcode blocks is negative.");
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(nullptr, size), "ERR_BAD_POINTER", L"Pointer to layout is zero.");
		EXPECT_CHECK_ERROR(target.ImportFromBuffer(buffer + 2, size - 2), "ERR_BAD_POINTER",
						   L"Layout buffer is misaligned.");
	});
}

TEST_F(CTextLayoutTest, ModelOperations)
{
	CTextLayout layout;
	EXPECT_EQ(layout.GetText(), ZObj::CUnicodeString(L""));
	EXPECT_EQ(layout.GetElementCount(), 0);
	for (const wchar_t* text : {L"ab", L"c"}) {
		CTextBlock& block = layout.Blocks.Add(new CTextBlock());
		ZObj::CArray<CTextChar> chars;
		for (const wchar_t* p = text; *p != 0; p++) {
			chars.Add(makeChar(*p, CRect(0, 0, 5, 5)));
		}
		block.Lines.Add(new CTextLine(chars, 4));
	}
	EXPECT_EQ(layout.GetText(), ZObj::CUnicodeString(L"ab\n\nc\n\n"));

	CTextWord word;
	EXPECT_EQ(word.GetSmallLetterHeight(), 0);
	CTextChar tall = makeChar('x', CRect(0, 0, 2, 2));
	tall.SmallLetterHeight = 13;
	word.AddChar(makeChar('y', CRect(5, 5, 8, 8)));
	word.AddChar(tall);
	EXPECT_EQ(word.GetSmallLetterHeight(), 11);
	EXPECT_EQ(word.Rect, CRect(0, 0, 8, 8));

	CTextLine line(CRect(0, 0, 10, 10), 8);
	line.Words.Add(word);
	line.RightToLeft = 1;
	CImageTransformationInfo identity;
	line.Transform(identity);
	EXPECT_EQ(line.Quadrangle[0], CPoint(0, 10));
	EXPECT_EQ(line.Quadrangle[1], CPoint(0, 0));
	EXPECT_EQ(line.Quadrangle[2], CPoint(10, 0));
	EXPECT_EQ(line.Quadrangle[3], CPoint(10, 10));
	const CTextLine copy(line);
	EXPECT_EQ(copy.Words.Size(), 0);
	EXPECT_EQ(copy.RightToLeft, 0);
	EXPECT_EQ(copy.Quadrangle[0], CPoint());
	CTextLine assigned;
	line.Assign(assigned);
	EXPECT_EQ(assigned.Words.Size(), 1);
	EXPECT_EQ(assigned.RightToLeft, 0);

	ZObj::CArray<CTextChar> none;
	EXPECT_INTERNAL_ERROR(CTextLine(none, 0));
	TPavoChar withVariants{};
	withVariants.ExtraVariantCount = 1;
	EXPECT_INTERNAL_ERROR(CBarcodeTextLine(CRect(), 1, &withVariants, 1));
}

TEST_F(CTextLayoutTest, BarcodeTransformKeepsCharacterRectangles)
{
	CImageTransformationInfo info;
	info.PageWidth = info.DeskewedWidth = 1000;
	info.PageHeight = info.DeskewedHeight = 1000;
	info.SkewNumerator = 1;
	info.SkewDenominator = 10;
	TPavoChar record{};
	record.Rect = TPavoRect{100, 100, 110, 110};
	CBarcodeTextLine barcode(CRect(100, 100, 200, 150), 1, &record, 1);
	barcode.Transform(info);
	EXPECT_NE(barcode.Rect, CRect(100, 100, 200, 150));
	EXPECT_EQ(barcode.Chars[0].Rect.Left, 100);
}

TEST_F(CTextLayoutTest, CopiedBlocksOwnTheirImages)
{
	CTextBlock block;
	CTextLineImage lineImage;
	const TRleRun rows[] = {{0, 2}, RleTerminator()};
	lineImage.Image = CRleImage::FromRows(rows, 1, 4);
	lineImage.Rect = CRect(0, 0, 4, 1);
	block.LineImages.Add(lineImage);
	CTextBlock copy;
	block.Assign(copy);
	EXPECT_NE(copy.LineImages[0].Image.Body(), block.LineImages[0].Image.Body());
	copy.LineImages[0].Image.MirrorHorizontally();
	EXPECT_EQ(block.LineImages[0].Image.Rows()[0].Start, 0);

	block.Transpose();
	EXPECT_EQ(block.LineImages[0].Rect, CRect(0, 0, 1, 4));
	EXPECT_EQ(block.Attributes & CTextBlock::TransposedAttribute, CTextBlock::TransposedAttribute);
	block.Lines.Add(new CTextLine());
	EXPECT_INTERNAL_ERROR(block.Transpose());
}

TEST_F(CTextLayoutTest, ElementRectsAndPrebuiltInfo)
{
	CTextLayout layout;
	CTextBlock& block = layout.Blocks.Add(new CTextBlock());
	block.Region.AddRect(CRect(0, 0, 10, 10));
	block.Region.AddRect(CRect(5, 5, 20, 20));
	CTextLineImage lineImage;
	lineImage.Rect = CRect(1, 1, 9, 4);
	block.LineImages.Add(lineImage);
	layout.Blocks.Add(new CTextBlock());
	run([&] {
		COutputBufferHolder holder;
		layout.ExportElementRects(holder);
		const TPavoRectList* list = static_cast<const TPavoRectList*>(holder.Buffer());
		ASSERT_EQ(list->Count, 1);
		EXPECT_EQ(list->Rects[0].Right, 9);

		CPrebuiltTextLayoutInfo info;
		layout.BuildPrebuiltInfo(info);
		ASSERT_EQ(info.Blocks.Size(), 2);
		info.Blocks[0].Lines[0].WordRects.Add(CRect(1, 1, 3, 4));
		CImageTransformationInfo identity;
		info.Transform(identity);
		COutputBufferHolder prebuilt;
		info.ExportToBuffer(prebuilt);
		EXPECT_EQ(prebuilt.Size(), info.GetExportSize());
		const TPavoPrebuiltLayout* header = static_cast<const TPavoPrebuiltLayout*>(prebuilt.Buffer());
		ASSERT_EQ(header->BlockCount, 2);
		EXPECT_EQ(header->Blocks[0].RegionRectCount, 3);
		ASSERT_EQ(header->Blocks[0].LineCount, 1);
		EXPECT_EQ(header->Blocks[0].Lines[0].WordRectCount, 1);
		EXPECT_EQ(header->Blocks[0].Lines[0].WordRects[0].Right, 3);
		EXPECT_EQ(header->Blocks[1].Lines, nullptr);
		EXPECT_NE(header->Blocks[1].RegionRects, nullptr);

		CPrebuiltTextLayoutInfo nothing;
		COutputBufferHolder empty;
		nothing.ExportToBuffer(empty);
		EXPECT_EQ(empty.Size(), padded(sizeof(TPavoPrebuiltLayout)));
		EXPECT_EQ(static_cast<const TPavoPrebuiltLayout*>(empty.Buffer())->Blocks, nullptr);
	});
}

TEST_F(CTextLayoutTest, SmallestBuffers)
{
	run([&] {
		CTextLayout empty;
		COutputBufferHolder holder;
		empty.ExportToBuffer(holder);
		ASSERT_EQ(holder.Size(), padded(sizeof(TPavoLayout)));
		const TPavoLayout* header = static_cast<const TPavoLayout*>(holder.Buffer());
		EXPECT_EQ(header->Blocks, nullptr);
		EXPECT_EQ(header->BlockCount, 0);
		EXPECT_EQ(header->Barcodes, nullptr);
		EXPECT_EQ(header->BarcodeCount, 0);

		CTextLayout one;
		one.Blocks.Add(new CTextBlock()).Region.AddRect(CRect(1, 2, 3, 4));
		COutputBufferHolder block;
		one.ExportToBuffer(block);
		EXPECT_EQ(block.Size(), padded(sizeof(TPavoLayout)) + static_cast<int>(sizeof(TPavoTextBlock)) + 16);
		const TPavoTextBlock& record = static_cast<const TPavoLayout*>(block.Buffer())->Blocks[0];
		EXPECT_EQ(record.Lines, nullptr);
		EXPECT_EQ(record.RegionRectCount, 1);
		EXPECT_EQ(record.RegionRects[0].Bottom, 4);

		CTextChar single = makeChar('q', CRect(0, 0, 1, 1));
		COutputBufferHolder character;
		single.ExportToBuffer(character);
		EXPECT_EQ(character.Size(), static_cast<int>(sizeof(TPavoChar)));
		EXPECT_EQ(static_cast<const TPavoChar*>(character.Buffer())->ExtraVariantCount, 0);
	});
}

TEST_F(CTextLayoutTest, DamagedBuffersAreRefusedNeverRead)
{
	CTextLayout layout;
	fillLayout(layout);
	run([&] {
		COutputBufferHolder holder;
		layout.ExportToBuffer(holder);
		const int size = holder.Size();
		std::vector<char> pristine(static_cast<const char*>(holder.Buffer()),
								   static_cast<const char*>(holder.Buffer()) + size);
		char* buffer = static_cast<char*>(holder.Buffer());
		std::mt19937 random(31);
		std::uniform_int_distribution<int> word(0, size / 4 - 1);
		std::uniform_int_distribution<int> change(0, 3);
		int refused = 0;
		for (int round = 0; round < 3000; round++) {
			std::memcpy(buffer, pristine.data(), size);
			for (int k = 0; k < 3; k++) {
				int32_t value = 0;
				switch (change(random)) {
				case 0:
					value = static_cast<int32_t>(random());
					break;
				case 1:
					value = -1;
					break;
				case 2:
					value = 0x7FFFFFFF;
					break;
				default:
					value = static_cast<int32_t>(random() % 64);
					break;
				}
				std::memcpy(buffer + 4 * word(random), &value, 4);
			}
			CTextLayout target;
			const ModelTest::TCaught caught = ModelTest::Catch([&] { target.ImportFromBuffer(buffer, size); });
			ASSERT_TRUE(!caught.Thrown || caught.Kind == ZObj::EK_Check) << round;
			refused += caught.Thrown ? 1 : 0;
		}
		EXPECT_GT(refused, 0);
	});
}

} // namespace
