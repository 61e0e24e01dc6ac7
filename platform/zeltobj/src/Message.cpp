// The process-wide registry of message identifiers. This library is loaded once per process, so every
// library that builds an identifier from a name gets the same number.

#include <ZObj/Message.h>

#include "ProcessHeapAllocator.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace ZObj {

namespace {

class CMessageRegistry {
public:
	int Intern(const char* name)
	{
		std::lock_guard<std::mutex> guard(lock);
		auto place = std::lower_bound(sorted.begin(), sorted.end(), name,
									  [this](int id, const char* key) { return std::strcmp(names[id - 1], key) < 0; });
		if (place != sorted.end() && std::strcmp(names[*place - 1], name) == 0) {
			return *place;
		}
		// The position is taken before reserving, which may move the list; reserving first leaves both
		// lists consistent when it fails.
		const std::size_t position = static_cast<std::size_t>(place - sorted.begin());
		names.reserve(names.size() + 1);
		sorted.reserve(sorted.size() + 1);
		names.push_back(CopyToProcessHeap(name));
		const int id = static_cast<int>(names.size());
		sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(position), id);
		return id;
	}

	const char* Name(int id)
	{
		std::lock_guard<std::mutex> guard(lock);
		if (id <= 0 || static_cast<std::size_t>(id) > names.size()) {
			return "";
		}
		return names[static_cast<std::size_t>(id) - 1];
	}

private:
	std::mutex lock;
	// Index id - 1 holds the name of id; names live as long as the process.
	CProcessHeapVector<const char*> names;
	// Ids ordered by name, for lookup.
	CProcessHeapVector<int> sorted;
};

// Never destroyed: identifiers held by static objects of other libraries are read late in process exit.
CMessageRegistry& registry()
{
	alignas(CMessageRegistry) static unsigned char storage[sizeof(CMessageRegistry)];
	static CMessageRegistry* const instance = new (storage) CMessageRegistry();
	return *instance;
}

} // namespace

CMessage::CMessage(const char* name) : id(0)
{
	ZOBJ_ASSERT(name != nullptr && name[0] != 0);
	id = registry().Intern(name);
}

const char* CMessage::Name() const
{
	return id == 0 ? "" : registry().Name(id);
}

const CMessage& MsgBadArchive()
{
	static const CMessage message("ERR_BAD_ARCHIVE");
	return message;
}

const CMessage& MsgBadArchiveVersion()
{
	static const CMessage message("ERR_BAD_ARCHIVE_VERSION");
	return message;
}

const CMessage& MsgDivideZero()
{
	static const CMessage message("ERR_DIVIDE_ZERO");
	return message;
}

} // namespace ZObj
