#pragma once
// Splitting a text into parts and joining parts into a text.

#include "Array.h"
#include "UnicodeString.h"

namespace ZObj {

// Replaces `parts` with the pieces of `text` between occurrences of `delimiter`, empty pieces included:
// "a,,b" gives "a", "", "b" and "a," gives "a", "". An empty text gives no pieces; an empty delimiter
// gives the whole text as one piece. JoinStrings(parts, delimiter) gives `text` back.
ZOBJ_API void SplitStringsByDelimiter(const CUnicodeString& text, const CUnicodeString& delimiter,
									  CArray<CUnicodeString>& parts);

// The parts in order with `delimiter` between each two of them; "" for no parts.
ZOBJ_API CUnicodeString JoinStrings(const CArray<CUnicodeString>& parts, const CUnicodeString& delimiter);

} // namespace ZObj
