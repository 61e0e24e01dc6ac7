#pragma once
// Base64 text (RFC 4648) to and from bytes held in files.

#include <ZObj/File.h>
#include <ZObj/UnicodeString.h>

#define ZELTTOOLS_API __attribute__((visibility("default")))

// A coder over any alphabet of 64 distinct characters with an optional padding character. Immutable after
// construction; one coder may serve several threads as long as each uses its own files.
class ZELTTOOLS_API CBase64Coder {
public:
	// The alphabet must hold 64 distinct characters; a padding character (0 for none) must not be one of
	// them. Anything else is an internal error.
	CBase64Coder(const ZObj::CString& alphabet, char padding);

	// The Base64 text of the input file's bytes; the file must be positioned at its start.
	ZObj::CString Encode(ZObj::CBaseFile& input) const;
	// Writes the bytes of the text into the output. False when the text is not whole Base64 of this
	// alphabet; the output then holds the bytes of the units before the bad one.
	bool Decode(const ZObj::CString& text, ZObj::CBaseFile& output) const;
	// Whether Decode would succeed.
	bool IsValid(const ZObj::CString& text) const;

	// The standard coder (RFC 4648 alphabet, '=' padding) over narrow strings.
	static ZObj::CString EncodeString(const ZObj::CString& bytes);
	// Bad text is an internal error; decoded bytes are cut at their first zero byte.
	static ZObj::CString DecodeString(const ZObj::CString& text);
	static bool IsValidString(const ZObj::CString& text);

	// The RFC 4648 alphabet and padding.
	static const ZObj::CString& StandardAlphabet();
	static constexpr char StandardPadding = '=';

private:
	static const int AlphabetSize = 64;

	ZObj::CString alphabet;
	ZObj::int32 decodeTable[256];
	char padding;

	int valueOf(char ch) const { return decodeTable[static_cast<unsigned char>(ch)]; }
};
