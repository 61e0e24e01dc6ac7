#include "Image/Libraries/ImageIO/MetadataTagId.h"

#include <gtest/gtest.h>

TEST(MetadataTagId, ParsesWhatFormatWrites)
{
	for (const int tag : {0, 274, 37386, 65535}) {
		EXPECT_EQ(tag, Image::ParseMetadataTagId(Image::FormatMetadataTagId(tag)));
	}
	struct CCase {
		const wchar_t* Name;
		int Expected;
	};
	const CCase cases[] = {{L"{id=274}", 274},	{L"{id=}", -1},	  {L"{ID=274}", -1}, {L"{id=274", -1},
						   {L"{id=65536}", -1}, {L"{id=x1}", -1}, {L"id=274}", -1},	 {L"{id=7}", 7}};
	for (const CCase& c : cases) {
		EXPECT_EQ(c.Expected, Image::ParseMetadataTagId(c.Name)) << c.Name;
	}
}
