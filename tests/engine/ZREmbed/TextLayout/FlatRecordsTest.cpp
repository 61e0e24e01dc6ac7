// The record sizes and offsets the public header documents for this build. (The 32-bit reference sizes are
// asserted by the header itself in 32-bit builds.)

#include <Lectra/PavoRecords.h>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(FlatRecordsTest, SizesOfThisBuild)
{
	const bool wide = sizeof(void*) == 8;
	struct TCase {
		size_t Size;
		size_t Narrow;
		size_t Wide;
	};
	const TCase cases[] = {
		{sizeof(CZeltImage), 24, 32},		  {sizeof(CNV21Image), 20, 32},		   {sizeof(TPavoLayout), 16, 32},
		{sizeof(TPavoTextBlock), 20, 32},	  {sizeof(TPavoTextLine), 72, 88},	   {sizeof(TPavoWord), 32, 40},
		{sizeof(TPavoWordVariant), 20, 32},	  {sizeof(TPavoChar), 84, 88},		   {sizeof(TPavoCharVariant), 8, 8},
		{sizeof(TPavoBarcode), 92, 112},	  {sizeof(TPavoRectList), 8, 16},	   {sizeof(TPavoPrebuiltLayout), 8, 16},
		{sizeof(TPavoPrebuiltBlock), 16, 32}, {sizeof(TPavoPrebuiltLine), 24, 32},
	};
	for (const TCase& c : cases) {
		EXPECT_EQ(c.Size, wide ? c.Wide : c.Narrow);
		// Arrays of records keep every record at the record alignment.
		EXPECT_EQ(c.Size % alignof(void*), 0u);
	}
	// Fields that do not depend on the pointer size keep their offsets.
	EXPECT_EQ(offsetof(TPavoChar, Rect), 8u);
	EXPECT_EQ(offsetof(TPavoChar, Confidence), 28u);
	EXPECT_EQ(offsetof(TPavoBarcode, Rect), 4u);
}

} // namespace
