#include "ZeltTools/Src/Base64Coder.h"

#include <cstring>

namespace {

// Bytes are moved between files and text in chunks of whole three-byte groups.
const int GroupsPerChunk = 1024;
const int ChunkBytes = 3 * GroupsPerChunk;
// Growth step of the memory files of the string functions.
const int MemoryFileGrowBy = 1024;

const ZObj::CString standardAlphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

// Collects decoded bytes and writes them to the output in chunks; what was collected reaches the file
// also when decoding stops at a bad character.
class CChunkWriter {
public:
	explicit CChunkWriter(ZObj::CBaseFile& file) : file(file), length(0) {}
	void Put(ZObj::uint8 byte)
	{
		if (length == ChunkBytes) {
			Flush();
		}
		buffer[length++] = byte;
	}
	void Flush()
	{
		if (length > 0) {
			file.Write(buffer, length);
			length = 0;
		}
	}

private:
	ZObj::CBaseFile& file;
	ZObj::uint8 buffer[ChunkBytes];
	int length;
};

} // namespace

const ZObj::CString& CBase64Coder::StandardAlphabet()
{
	return standardAlphabet;
}

CBase64Coder::CBase64Coder(const ZObj::CString& _alphabet, char _padding) : alphabet(_alphabet), padding(_padding)
{
	ZOBJ_ASSERT(alphabet.Length() == AlphabetSize);
	for (int i = 0; i < 256; i++) {
		decodeTable[i] = -1;
	}
	for (int k = 0; k < AlphabetSize; k++) {
		const unsigned char ch = static_cast<unsigned char>(alphabet[k]);
		ZOBJ_ASSERT(decodeTable[ch] == -1);
		decodeTable[ch] = k;
	}
	ZOBJ_ASSERT(padding == 0 || valueOf(padding) == -1);
}

ZObj::CString CBase64Coder::Encode(ZObj::CBaseFile& input) const
{
	const ZObj::int64 length = input.GetLength();
	ZOBJ_ASSERT(length >= 0 && length <= 0x7FFFFFFF);
	const int size = static_cast<int>(length);
	const int groups = size / 3;
	const int rest = size % 3;
	const int textLength = (groups + (rest != 0 ? 1 : 0)) * 4;

	ZObj::CString result;
	if (textLength == 0) {
		return result;
	}
	const char* chars = alphabet.Ptr();
	char* out = result.GetBuffer(textLength);
	int written = 0;

	ZObj::uint8 buffer[ChunkBytes];
	int groupsLeft = groups;
	while (groupsLeft > 0) {
		const int chunkGroups = groupsLeft < GroupsPerChunk ? groupsLeft : GroupsPerChunk;
		const int chunk = chunkGroups * 3;
		ZOBJ_ASSERT(input.Read(buffer, chunk) == chunk);
		for (int i = 0; i < chunk; i += 3) {
			const ZObj::uint32 bits =
				(ZObj::uint32(buffer[i]) << 16) | (ZObj::uint32(buffer[i + 1]) << 8) | ZObj::uint32(buffer[i + 2]);
			out[written++] = chars[(bits >> 18) & 0x3F];
			out[written++] = chars[(bits >> 12) & 0x3F];
			out[written++] = chars[(bits >> 6) & 0x3F];
			out[written++] = chars[bits & 0x3F];
		}
		groupsLeft -= chunkGroups;
	}
	if (rest != 0) {
		ZObj::uint8 last[3] = {0, 0, 0};
		ZOBJ_ASSERT(input.Read(last, rest) == rest);
		const ZObj::uint32 bits = (ZObj::uint32(last[0]) << 16) | (ZObj::uint32(last[1]) << 8);
		out[written++] = chars[(bits >> 18) & 0x3F];
		out[written++] = chars[(bits >> 12) & 0x3F];
		if (rest == 2) {
			out[written++] = chars[(bits >> 6) & 0x3F];
		}
		if (padding != 0) {
			while (written < textLength) {
				out[written++] = padding;
			}
		}
	}
	result.ReleaseBuffer(written);
	return result;
}

bool CBase64Coder::Decode(const ZObj::CString& text, ZObj::CBaseFile& output) const
{
	const int n = text.Length();
	if (n % 4 == 1 || (n % 4 != 0 && padding != 0)) {
		return false;
	}
	if (n == 0) {
		return true;
	}
	const char* chars = text.Ptr();
	CChunkWriter writer(output);

	// Every unit but the last is a whole group of three bytes.
	const int lastUnit = (n - 1) / 4 * 4;
	for (int i = 0; i < lastUnit; i += 4) {
		const int v0 = valueOf(chars[i]);
		const int v1 = valueOf(chars[i + 1]);
		const int v2 = valueOf(chars[i + 2]);
		const int v3 = valueOf(chars[i + 3]);
		if ((v0 | v1 | v2 | v3) < 0) {
			writer.Flush();
			return false;
		}
		const ZObj::uint32 bits =
			(ZObj::uint32(v0) << 18) | (ZObj::uint32(v1) << 12) | (ZObj::uint32(v2) << 6) | ZObj::uint32(v3);
		writer.Put(static_cast<ZObj::uint8>(bits >> 16));
		writer.Put(static_cast<ZObj::uint8>(bits >> 8));
		writer.Put(static_cast<ZObj::uint8>(bits));
	}

	// The last unit holds two to four characters; padding may stand only here.
	const int unitLength = n - lastUnit;
	const char* unit = chars + lastUnit;
	const int v0 = valueOf(unit[0]);
	const int v1 = valueOf(unit[1]);
	if (v0 < 0 || v1 < 0) {
		writer.Flush();
		return false;
	}
	const ZObj::uint32 high = (ZObj::uint32(v0) << 18) | (ZObj::uint32(v1) << 12);
	if (unitLength == 2 || (padding != 0 && unit[2] == padding)) {
		if (unitLength > 2 && unit[3] != padding) {
			writer.Flush();
			return false;
		}
		writer.Put(static_cast<ZObj::uint8>(high >> 16));
		writer.Flush();
		return true;
	}
	const int v2 = valueOf(unit[2]);
	if (v2 < 0) {
		writer.Flush();
		return false;
	}
	const ZObj::uint32 middle = high | (ZObj::uint32(v2) << 6);
	if (unitLength == 3 || (padding != 0 && unit[3] == padding)) {
		writer.Put(static_cast<ZObj::uint8>(middle >> 16));
		writer.Put(static_cast<ZObj::uint8>(middle >> 8));
		writer.Flush();
		return true;
	}
	const int v3 = valueOf(unit[3]);
	if (v3 < 0) {
		writer.Flush();
		return false;
	}
	const ZObj::uint32 bits = middle | ZObj::uint32(v3);
	writer.Put(static_cast<ZObj::uint8>(bits >> 16));
	writer.Put(static_cast<ZObj::uint8>(bits >> 8));
	writer.Put(static_cast<ZObj::uint8>(bits));
	writer.Flush();
	return true;
}

bool CBase64Coder::IsValid(const ZObj::CString& text) const
{
	int n = text.Length();
	if (n == 0) {
		return true;
	}
	if (n % 4 == 1 || (n % 4 != 0 && padding != 0)) {
		return false;
	}
	const char* chars = text.Ptr();
	if (n % 4 == 0 && padding != 0 && chars[n - 1] == padding) {
		n--;
		if (chars[n - 1] == padding) {
			n--;
		}
	}
	for (int i = 0; i < n; i++) {
		if (valueOf(chars[i]) < 0) {
			return false;
		}
	}
	return true;
}

ZObj::CString CBase64Coder::EncodeString(const ZObj::CString& bytes)
{
	if (bytes.IsEmpty()) {
		return ZObj::CString();
	}
	ZObj::CMemoryFile file(MemoryFileGrowBy);
	file.Write(bytes.Ptr(), bytes.Length());
	file.Seek(0, ZObj::CBaseFile::SP_Begin);
	return CBase64Coder(standardAlphabet, StandardPadding).Encode(file);
}

ZObj::CString CBase64Coder::DecodeString(const ZObj::CString& text)
{
	if (text.IsEmpty()) {
		return ZObj::CString();
	}
	ZObj::CMemoryFile file(MemoryFileGrowBy);
	ZOBJ_ASSERT(CBase64Coder(standardAlphabet, StandardPadding).Decode(text, file));
	const int length = static_cast<int>(file.GetLength());
	ZObj::CString result;
	char* out = result.GetBuffer(length);
	file.Seek(0, ZObj::CBaseFile::SP_Begin);
	const int read = file.Read(out, length);
	// The result ends at the first zero byte of the decoded data.
	result.ReleaseBuffer(static_cast<int>(strnlen(out, read)));
	return result;
}

bool CBase64Coder::IsValidString(const ZObj::CString& text)
{
	return CBase64Coder(standardAlphabet, StandardPadding).IsValid(text);
}
