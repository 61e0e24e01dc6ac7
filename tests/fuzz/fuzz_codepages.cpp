// Fuzz target of the text decoders: the foundation's UTF-8 and UTF-16 code pages and the engine's UTF-8
// converters. Any bytes decode (ill-formed parts as U+FFFD, or up to the first undecodable sequence for
// the engine's converters), and what decodes encodes back to bytes that decode to the same text.

#include "FuzzSupport.h"

#include <Grinfo/Utf8.h>

#include <ZObj/UnicodeString.h>

#include <cstring>
#include <cwchar>

using LectraFuzz::Require;

namespace {

bool sameText(const ZObj::CUnicodeString& a, const ZObj::CUnicodeString& b)
{
	return a.Length() == b.Length() &&
		   std::memcmp(a.Ptr(), b.Ptr(), static_cast<std::size_t>(a.Length()) * sizeof(wchar_t)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	const char* bytes = reinterpret_cast<const char*>(data);
	const int length = static_cast<int>(size);

	// The foundation's code pages: decoding is total, and decode(encode(text)) is the text.
	for (const int codePage : {ZObj::CP_UTF8_, ZObj::CP_UTF16LE, ZObj::CP_UTF16BE}) {
		const ZObj::CUnicodeString text(bytes, length, codePage);
		const ZObj::CString encoded = text.ToCodePage(codePage);
		const ZObj::CUnicodeString again(encoded.Ptr(), encoded.Length(), codePage);
		Require(sameText(text, again), "a decoded text encodes to bytes of another text");
	}

	// The engine's converters: they stop at the first sequence they cannot decode; the decoded prefix
	// encodes back to exactly its bytes.
	const ZObj::CString input(bytes, length);
	ZObj::CUnicodeString wide;
	const int decoded = DecodeUtf8ToWide(input, wide);
	Require(decoded >= 0 && decoded <= length, "decoded more bytes than given");
	// The decoders also take surrogates encoded one by one, which the encoder joins into one sequence
	// (a pair) or stops at (a lone one): the exact byte round trip holds for text without them.
	bool surrogates = false;
	for (int i = 0; i < wide.Length(); i++) {
		surrogates = surrogates || (wide[i] >= 0xD800 && wide[i] <= 0xDFFF);
	}
	ZObj::CString back;
	const int encoded = EncodeWideToUtf8(wide, back);
	Require(encoded >= 0 && encoded <= wide.Length(), "encoded more units than given");
	if (!surrogates) {
		Require(encoded == wide.Length(), "a decoded text does not encode whole");
		Require(back.Length() == decoded && std::memcmp(back.Ptr(), bytes, static_cast<std::size_t>(decoded)) == 0,
				"a decoded prefix encodes to other bytes");
	}
	CCodePointArray points;
	Require(DecodeUtf8ToCodePoints(input, points) == decoded, "the two decoders stop at different bytes");
	// (Code-point arrays end at their first 0.)
	if (std::wmemchr(wide.Ptr(), 0, static_cast<std::size_t>(wide.Length())) == nullptr) {
		ZObj::CUnicodeString fromPoints;
		CodePointsToWide(points, fromPoints);
		Require(sameText(fromPoints, wide), "code points and units of one text differ");
	}
	return 0;
}
