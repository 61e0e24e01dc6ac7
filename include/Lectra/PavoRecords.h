/*
 * Records the engine exchanges with its caller: images, NV21 camera frames, the flat layout buffer and the
 * prebuilt layout info. Plain C; included by PavoApi.h.
 *
 * Pointer members hold absolute addresses. In a flat buffer every pointer points into the same buffer, so
 * such a buffer is read in place and must not be moved or copied without rewriting them. Records lie at
 * multiples of the record alignment: 4 bytes in 32-bit builds, 8 bytes in 64-bit builds (the alignment of a
 * pointer). The sizes below are given as "32-bit / 64-bit" build sizes; the 32-bit layout is the reference
 * format of the engine's Java bridge.
 */
#ifndef LECTRA_PAVO_RECORDS_H
#define LECTRA_PAVO_RECORDS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * An image handed to the engine, or written by it (24 / 32 bytes). Rows run top to bottom; row y starts at
 * Image + y * ImageByteWidth. 8-bit pixels are grey; 24- and 32-bit pixels hold blue, green, red (the fourth
 * byte of a 32-bit pixel is not read); 1-bit rows hold eight pixels per byte, the leftmost in the most
 * significant bit. The record must lie at a multiple of 4. The record and pixels stay the caller's; the
 * engine reads them in place during the call. Images written by the engine have rows padded to 4 bytes and
 * their pixels right behind the record in the same buffer.
 */
typedef struct CZeltImage {
	int ImageWidth;		/* pixels per row */
	int ImageHeight;	/* rows */
	int ImageByteWidth; /* bytes from the start of one row to the next */
	int BitsPerPixel;	/* 1, 8, 24 or 32 */
	int Resolution;		/* dots per inch; 0 when unknown */
	void* Image;		/* first byte of the top row */
} CZeltImage;

/*
 * A camera preview frame in NV21 layout (20 / 32 bytes): a luma plane of Width x Height bytes, then one
 * chroma row of Width bytes (V, U interleaved, one pair per two columns) per two luma rows. The engine reads
 * at most Width * Height + Width * ceil(Height / 2) bytes from Data.
 */
typedef struct CNV21Image {
	int Width;
	int Height;
	int Resolution; /* copied into every image made from the frame */
	const void* Data;
	int Rotation; /* 0 upright, 1 to be turned a quarter turn clockwise, 2 half turn, 3 counter-clockwise */
} CNV21Image;

/* A rectangle in pixels: right and bottom are exclusive (16 bytes). */
typedef struct TPavoRect {
	int Left;
	int Top;
	int Right;
	int Bottom;
} TPavoRect;

/* A point (8 bytes). */
typedef struct TPavoPoint {
	int X;
	int Y;
} TPavoPoint;

/* Flag of TPavoTextLine.Flags: the line reads right to left. */
#define PAVO_LINE_RIGHT_TO_LEFT 0x2
/* Bits of TPavoTextBlock.Attributes: the block was transposed (vertical text); the block's text is light on
 * a dark background. Other bits come from document analysis. */
#define PAVO_BLOCK_TRANSPOSED 0x1
#define PAVO_BLOCK_INVERTED 0x2

/* A further reading of a character (8 bytes). */
typedef struct TPavoCharVariant {
	unsigned int Code;
	unsigned int Confidence; /* 0 to 255 in the low byte */
} TPavoCharVariant;

/*
 * A recognised character (84 / 88 bytes). The best reading is inline; the others follow in ExtraVariants.
 * The quadrangle is all zeros when the character was never mapped back to the page.
 */
typedef struct TPavoChar {
	unsigned int Code;
	unsigned short SmallLetterHeight;
	unsigned short Reserved1;
	TPavoRect Rect;
	int Attributes;
	unsigned char Confidence;
	unsigned char Reserved2[3];
	TPavoCharVariant* ExtraVariants; /* null when ExtraVariantCount is 0 */
	int ExtraVariantCount;
	int Reserved3;
	int TextColor;		 /* 0x00RRGGBB, -1 when not determined */
	int BackgroundColor; /* 0x00RRGGBB, -1 when not determined */
	TPavoPoint TopLeft;
	TPavoPoint TopRight;
	TPavoPoint BottomLeft;
	TPavoPoint BottomRight;
} TPavoChar;

/* One reading of a word (20 / 32 bytes). */
typedef struct TPavoWordVariant {
	const wchar_t* Text;  /* 32-bit code units with a terminating zero */
	int TextLength;		  /* code units including the terminating zero */
	const int* Languages; /* recognition-language identifiers; null when LanguageCount is 0 */
	int LanguageCount;
	int Type;
} TPavoWordVariant;

/* A word (32 / 40 bytes). */
typedef struct TPavoWord {
	TPavoWordVariant* Variants; /* always set, also when VariantCount is 0 */
	int VariantCount;
	int Attributes;
	TPavoRect Rect;
	int SmallLetterHeight; /* average over the word's characters; 0 without characters */
} TPavoWord;

/* A text line (72 / 88 bytes). The quadrangle is all zeros when the line was never mapped back. */
typedef struct TPavoTextLine {
	TPavoChar* Chars; /* null when CharCount is 0 */
	int CharCount;
	TPavoWord* Words; /* null when WordCount is 0 */
	int WordCount;
	TPavoRect Rect;
	int Baseline;
	int Flags; /* PAVO_LINE_RIGHT_TO_LEFT */
	TPavoPoint TopLeft;
	TPavoPoint TopRight;
	TPavoPoint BottomLeft;
	TPavoPoint BottomRight;
} TPavoTextLine;

/* A text block (20 / 32 bytes). */
typedef struct TPavoTextBlock {
	TPavoTextLine* Lines; /* null when LineCount is 0 */
	int LineCount;
	TPavoRect* RegionRects; /* always set */
	int RegionRectCount;
	int Attributes; /* PAVO_BLOCK_* */
} TPavoTextBlock;

/* A barcode (92 / 112 bytes): its type bit, rectangle and a line record holding its characters (Chars is
 * always set; Words, Baseline, Flags and the quadrangle carry nothing). */
typedef struct TPavoBarcode {
	int Type;
	TPavoRect Rect;
	TPavoTextLine Line;
} TPavoBarcode;

/* The header at the start of a flat layout buffer (16 / 32 bytes). */
typedef struct TPavoLayout {
	TPavoTextBlock* Blocks; /* null when BlockCount is 0 */
	int BlockCount;
	TPavoBarcode* Barcodes; /* null when BarcodeCount is 0 */
	int BarcodeCount;
} TPavoLayout;

/* A list of rectangles (8 / 16 bytes); the rectangles follow the record. */
typedef struct TPavoRectList {
	TPavoRect* Rects; /* null when Count is 0 */
	int Count;
} TPavoRectList;

/* Prebuilt layout info, handed to the event callback with kind PAVO_EVENT_PREBUILT_WORDS. */
/* A line (24 / 32 bytes). */
typedef struct TPavoPrebuiltLine {
	TPavoRect Rect;
	TPavoRect* WordRects; /* null when WordRectCount is 0 */
	int WordRectCount;
} TPavoPrebuiltLine;

/* A block (16 / 32 bytes). */
typedef struct TPavoPrebuiltBlock {
	TPavoRect* RegionRects; /* always set */
	int RegionRectCount;
	TPavoPrebuiltLine* Lines; /* null when LineCount is 0 */
	int LineCount;
} TPavoPrebuiltBlock;

/* The header (8 / 16 bytes). */
typedef struct TPavoPrebuiltLayout {
	TPavoPrebuiltBlock* Blocks; /* null when BlockCount is 0 */
	int BlockCount;
} TPavoPrebuiltLayout;

/* The 32-bit build keeps the reference sizes of every record. */
#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
#ifdef __cplusplus
#define PAVO_RECORD_SIZE(type, size) static_assert(sizeof(type) == (size), #type " keeps its 32-bit size")
#else
#define PAVO_RECORD_SIZE(type, size) _Static_assert(sizeof(type) == (size), #type " keeps its 32-bit size")
#endif
PAVO_RECORD_SIZE(CZeltImage, 24);
PAVO_RECORD_SIZE(CNV21Image, 20);
PAVO_RECORD_SIZE(TPavoLayout, 16);
PAVO_RECORD_SIZE(TPavoTextBlock, 20);
PAVO_RECORD_SIZE(TPavoTextLine, 72);
PAVO_RECORD_SIZE(TPavoWord, 32);
PAVO_RECORD_SIZE(TPavoWordVariant, 20);
PAVO_RECORD_SIZE(TPavoChar, 84);
PAVO_RECORD_SIZE(TPavoCharVariant, 8);
PAVO_RECORD_SIZE(TPavoBarcode, 92);
PAVO_RECORD_SIZE(TPavoRectList, 8);
PAVO_RECORD_SIZE(TPavoPrebuiltLayout, 8);
PAVO_RECORD_SIZE(TPavoPrebuiltBlock, 16);
PAVO_RECORD_SIZE(TPavoPrebuiltLine, 24);
#undef PAVO_RECORD_SIZE
#endif

/* Text areas on photos ----------------------------------------------------------------------------------- */

/* One translation segment of a text area (68 / 80 bytes). Points are whole pixels of the photo. */
typedef struct TPavoTranslationSegment {
	TPavoPoint Quadrangle[4];
	TPavoPoint BaselineStart;
	TPavoPoint BaselineEnd;
	int SmallLetterHeight;
	const wchar_t* Text; /* 32-bit code units with a terminating zero */
	int TextLength;		 /* code units including the terminating zero */
	int TextColor;
	int BackgroundColor;
} TPavoTranslationSegment;

/* One text area found on a photo (116 / 144 bytes). Points are whole pixels of the photo; pointers lead
 * into the same result buffer and are null when the part is missing. */
typedef struct TPavoTextAreaOnPhoto {
	TPavoPoint Quadrangle[4];
	TPavoPoint Lines[4];		 /* first line start and end, then second line start and end */
	int Inverted;				 /* 1: light text on a dark background */
	int Vertical;				 /* 1: the text runs vertically */
	unsigned int Value[2];		 /* the text finder's value, carried unchanged */
	CZeltImage* Image;			 /* the area's grey working image */
	TPavoTextLine* Line;		 /* the recognised line */
	int LineCount;				 /* 1 with a line, else 0 */
	TPavoPoint* CharQuadrangles; /* four corners per character of the line */
	int SegmentCount;
	TPavoTranslationSegment* Segments;
	int Reserved[3];
} TPavoTextAreaOnPhoto;

#if defined(__SIZEOF_POINTER__) && __SIZEOF_POINTER__ == 4
#ifdef __cplusplus
static_assert(sizeof(TPavoTranslationSegment) == 68, "TPavoTranslationSegment keeps its 32-bit size");
static_assert(sizeof(TPavoTextAreaOnPhoto) == 116, "TPavoTextAreaOnPhoto keeps its 32-bit size");
#endif
#endif

#ifdef __cplusplus
}
#endif

#endif
