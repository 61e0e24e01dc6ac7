#pragma once
// Cuts a small text format of parameters: lines, "//" comments, key = value lines and list values split at
// separator characters. What the keys mean is the caller's business.

#include "ToolsetApi.h"

#include <ZObj/Array.h>
#include <ZObj/UnicodeString.h>

class IMAGETOOLSET_API CTextFileParametersReader {
public:
	// Reads the whole file; a file that cannot be read fails as the foundation's text reading fails.
	explicit CTextFileParametersReader(const ZObj::CUnicodeString& fileName);
	// Over lines already in memory.
	explicit CTextFileParametersReader(const ZObj::CArray<ZObj::CUnicodeString>& lines);

	// The next line that is not empty once its comment is cut and it is trimmed; false at the end.
	bool ReadNextLine(ZObj::CUnicodeString& line);
	// The next line beginning with "//", marker included; false at the end.
	bool ReadNextCommentLine(ZObj::CUnicodeString& line);
	static void RemoveCommentMarker(ZObj::CUnicodeString& line);
	// Key and value around the first "=", trimmed; true only when both are non-empty.
	static bool SplitKeyValue(const ZObj::CUnicodeString& line, ZObj::CUnicodeString& key, ZObj::CUnicodeString& value);
	// Substrings between any of the separators; empty ones only with keepEmpty. No separators: internal error.
	static void SplitString(ZObj::CArray<ZObj::CUnicodeString>& parts, const ZObj::CUnicodeString& text,
							const ZObj::CUnicodeString& separators, bool keepEmpty);

private:
	ZObj::CArray<ZObj::CUnicodeString> lines;
	int current;
};
