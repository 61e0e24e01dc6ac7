#pragma once
// The kind bits of the image-object flags word as the page-structure steps read and set them. A mask
// selects an object when the flags share any bit with it.

#include <cstdint>

namespace DAEmbed_PAVO4 {

enum TImageObjectFlag : uint32_t {
	IOF_Picture = 0x1,
	IOF_PictureContent = 0x2,
	IOF_HorzSeparator = 0x4,
	IOF_VertSeparator = 0x8,
	IOF_HorzWhiteSeparator = 0x10,
	IOF_VertWhiteSeparator = 0x20,
	IOF_SeparatorMark = 0x40,
	IOF_LetterClass80 = 0x80,
	IOF_LetterClass100 = 0x100,
	IOF_Word = 0x200,
	IOF_HorzLine = 0x400,
	IOF_LetterClass800 = 0x800,
	IOF_VertWord = 0x1000,
	IOF_VertLine = 0x2000,
	IOF_SmallText = 0x4000,
	IOF_LetterClass8000 = 0x8000,
	IOF_WordCandidate = 0x10000,
	IOF_Frame = 0x20000,
	IOF_Paragraph = 0x40000,
	IOF_LargeObject = 0x80000,
	IOF_SolidLine = 0x100000,
	IOF_Bit200000 = 0x200000,
	IOF_Excluded = 0x400000,
	IOF_Inverted = 0x800000,
	IOF_CjkMark = 0x1000000,
	IOF_Bit2000000 = 0x2000000,
	IOF_Pending = 0x4000000,
	IOF_CrossesText = 0x8000000,
	IOF_HorzSeparatorAux = 0x10000000,
	IOF_VertSeparatorAux = 0x20000000,
	IOF_Persistent = 0x40000000,
};

// Masks used together.
const uint32_t IOM_AnyWord = 0x1200;
const uint32_t IOM_AnyLine = 0x2400;
const uint32_t IOM_AnySeparator = 0x3000003c;
const uint32_t IOM_HorzSeparators = 0x10000014;
const uint32_t IOM_VertSeparators = 0x20000028;
// Pictures, words, frames and paragraphs: the objects that make up the content of a block.
const uint32_t IOM_BlockContent = 0x61201;

} // namespace DAEmbed_PAVO4
