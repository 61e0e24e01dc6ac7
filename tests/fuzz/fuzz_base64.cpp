// Fuzz target of the Base64 coder: any text is either whole Base64 (it decodes, and the bytes encode back
// to text that decodes to them) or refused, and IsValid says beforehand which.

#include "FuzzSupport.h"

#include "ZeltTools/Src/Base64Coder.h"

#include <ZObj/File.h>
#include <ZObj/UnicodeString.h>

#include <cstring>

using LectraFuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	static const CBase64Coder standard(CBase64Coder::StandardAlphabet(), CBase64Coder::StandardPadding);
	// An alphabet without padding, as the URL-safe form.
	static const CBase64Coder unpadded(
		ZObj::CString("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"), 0);
	if (size < 1) {
		return 0;
	}
	const CBase64Coder& coder = data[0] % 2 == 0 ? standard : unpadded;
	const ZObj::CString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));

	ZObj::CMemoryFile decoded;
	const bool valid = coder.IsValid(text);
	Require(coder.Decode(text, decoded) == valid, "IsValid and Decode disagree");
	if (!valid) {
		return 0;
	}
	decoded.SeekToBegin();
	const ZObj::CString again = coder.Encode(decoded);
	ZObj::CMemoryFile back;
	Require(coder.Decode(again, back), "encoded text does not decode");
	Require(back.GetSize() == decoded.GetSize() &&
				(back.GetSize() == 0 ||
				 std::memcmp(back.GetData(), decoded.GetData(), static_cast<std::size_t>(back.GetSize())) == 0),
			"decoded bytes encode to text of other bytes");
	return 0;
}
