// Line, comment and key-value cutting of parameter text files.

#include "../TextFileParametersReader.h"

#include <ZObj/Exceptions.h>
#include <ZObj/File.h>

namespace {

const char* const ReaderSource = "Image/Libraries/Toolset/src/TextFileParametersReader";

} // namespace

CTextFileParametersReader::CTextFileParametersReader(const ZObj::CUnicodeString& fileName) : current(0)
{
	const ZObj::CUnicodeString text = ZObj::ReadText(fileName);
	int start = 0;
	for (;;) {
		const int end = text.Find(L'\n', start);
		ZObj::CUnicodeString line = text.Mid(start, (end < 0 ? text.Length() : end) - start);
		if (line.Length() > 0 && line[line.Length() - 1] == L'\r') {
			line = line.Left(line.Length() - 1);
		}
		if (end < 0) {
			if (!line.IsEmpty()) {
				lines.Add(line);
			}
			break;
		}
		lines.Add(line);
		start = end + 1;
	}
}

CTextFileParametersReader::CTextFileParametersReader(const ZObj::CArray<ZObj::CUnicodeString>& source) : current(0)
{
	for (int i = 0; i < source.Size(); i++) {
		lines.Add(source[i]);
	}
}

bool CTextFileParametersReader::ReadNextLine(ZObj::CUnicodeString& line)
{
	while (current < lines.Size()) {
		ZObj::CUnicodeString text = lines[current++];
		const int comment = text.Find(ZObj::CUnicodeString(L"//"));
		if (comment >= 0) {
			text = text.Left(comment);
		}
		text.Trim();
		if (!text.IsEmpty()) {
			line = text;
			return true;
		}
	}
	return false;
}

bool CTextFileParametersReader::ReadNextCommentLine(ZObj::CUnicodeString& line)
{
	while (current < lines.Size()) {
		const ZObj::CUnicodeString& text = lines[current++];
		if (text.Find(ZObj::CUnicodeString(L"//")) == 0) {
			line = text;
			return true;
		}
	}
	return false;
}

void CTextFileParametersReader::RemoveCommentMarker(ZObj::CUnicodeString& line)
{
	if (line.Find(ZObj::CUnicodeString(L"//")) == 0) {
		if (line.Length() < 2) {
			ZObj::GenerateInternalError(0, L"comment marker", L"", ReaderSource, __LINE__, 0);
		}
		line = line.Mid(2);
	}
}

bool CTextFileParametersReader::SplitKeyValue(const ZObj::CUnicodeString& line, ZObj::CUnicodeString& key,
											  ZObj::CUnicodeString& value)
{
	const int equal = line.Find(L'=');
	if (equal < 0) {
		return false;
	}
	key = line.Left(equal);
	key.Trim();
	value = line.Mid(equal + 1);
	value.Trim();
	return !key.IsEmpty() && !value.IsEmpty();
}

void CTextFileParametersReader::SplitString(ZObj::CArray<ZObj::CUnicodeString>& parts, const ZObj::CUnicodeString& text,
											const ZObj::CUnicodeString& separators, bool keepEmpty)
{
	if (separators.IsEmpty()) {
		ZObj::GenerateInternalError(0, L"split without separators", L"", ReaderSource, __LINE__, 0);
	}
	parts.DeleteAll();
	int start = 0;
	for (;;) {
		int end = text.FindOneOf(separators, start);
		if (end < 0) {
			end = text.Length();
		}
		if (end > start || keepEmpty) {
			parts.Add(text.Mid(start, end - start));
		}
		if (end >= text.Length()) {
			break;
		}
		start = end + 1;
	}
}
