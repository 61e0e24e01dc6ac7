#pragma once
// Message identifiers. An identifier is built from its name ("ERR_BAD_ARGUMENT"); two identifiers built
// from the same name anywhere in the process, in any library, compare equal.

#include "Types.h"

namespace ZObj {

class ZOBJ_API CMessage {
public:
	CMessage() : id(0) {}
	explicit CMessage(const char* name);

	int Id() const { return id; }
	bool IsNull() const { return id == 0; }
	// The name the identifier was built from ("" for the null identifier).
	const char* Name() const;

	bool operator==(const CMessage& other) const { return id == other.id; }
	bool operator!=(const CMessage& other) const { return id != other.id; }

private:
	int id;
};

// The foundation's own identifiers.
ZOBJ_API const CMessage& MsgBadArchive();		 // "ERR_BAD_ARCHIVE"
ZOBJ_API const CMessage& MsgBadArchiveVersion(); // "ERR_BAD_ARCHIVE_VERSION"
ZOBJ_API const CMessage& MsgDivideZero();		 // "ERR_DIVIDE_ZERO"

} // namespace ZObj
