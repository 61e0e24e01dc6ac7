#include "BlockReserve.h"

#include <ZObj/Exceptions.h>

#include <climits>

namespace PAVO4 {

// Sits in front of the caller's part of every block; a multiple of the block alignment, so that the
// caller's part keeps the parent's alignment.
struct CBlockReserve::CHeader {
	CHeader* next;
	int capacity;
};

namespace {

const int HeaderSize = ZObj::BlockAlignment;

} // namespace

CBlockReserve::CBlockReserve(std::size_t limit_, ZObj::IMemoryManager* parent_)
	: parent(parent_ != nullptr ? parent_ : ZObj::DefaultManager()), limit(limit_), kept(nullptr), keptBytes(0)
{}

CBlockReserve::~CBlockReserve()
{
	releaseAll();
}

void* CBlockReserve::Alloc(int size)
{
	static_assert(sizeof(CHeader) <= static_cast<std::size_t>(HeaderSize), "the header must fit its room");
	if (size < 0 || size > INT_MAX - HeaderSize) {
		ZObj::ThrowMemoryException();
	}
	std::lock_guard<std::mutex> guard(lock);
	CHeader* header = takeKept(size);
	if (header == nullptr) {
		void* block = nullptr;
		try {
			block = parent->Alloc(HeaderSize + size);
		} catch (ZObj::CException* exception) {
			if (kept == nullptr || exception->Kind() != ZObj::EK_Memory) {
				throw;
			}
			exception->Delete();
			releaseAll();
			block = parent->Alloc(HeaderSize + size);
		}
		header = static_cast<CHeader*>(block);
		header->capacity = size;
	}
	header->next = nullptr;
	return reinterpret_cast<char*>(header) + HeaderSize;
}

void CBlockReserve::Free(void* block)
{
	if (block == nullptr) {
		return;
	}
	CHeader* header = reinterpret_cast<CHeader*>(static_cast<char*>(block) - HeaderSize);
	std::lock_guard<std::mutex> guard(lock);
	const std::size_t bytes = static_cast<std::size_t>(header->capacity);
	if (keptBytes + bytes > limit) {
		parent->Free(header);
		return;
	}
	header->next = kept;
	kept = header;
	keptBytes += bytes;
}

void CBlockReserve::ReleaseAll()
{
	std::lock_guard<std::mutex> guard(lock);
	releaseAll();
}

std::size_t CBlockReserve::KeptBytes() const
{
	std::lock_guard<std::mutex> guard(lock);
	return keptBytes;
}

int CBlockReserve::KeptBlockCount() const
{
	std::lock_guard<std::mutex> guard(lock);
	int count = 0;
	for (const CHeader* header = kept; header != nullptr; header = header->next) {
		count++;
	}
	return count;
}

CBlockReserve::CHeader* CBlockReserve::takeKept(int size)
{
	// The smallest kept block that fits and wastes at most a quarter of the request; the heaps above
	// ask mostly for pages of one size, which match at once.
	const long long most = static_cast<long long>(size) + size / 4;
	CHeader* previousOfBest = nullptr;
	CHeader* best = nullptr;
	CHeader* previous = nullptr;
	for (CHeader* header = kept; header != nullptr; previous = header, header = header->next) {
		if (header->capacity < size || header->capacity > most) {
			continue;
		}
		if (best == nullptr || header->capacity < best->capacity) {
			best = header;
			previousOfBest = previous;
			if (header->capacity == size) {
				break;
			}
		}
	}
	if (best != nullptr) {
		(previousOfBest != nullptr ? previousOfBest->next : kept) = best->next;
		keptBytes -= static_cast<std::size_t>(best->capacity);
	}
	return best;
}

void CBlockReserve::releaseAll()
{
	while (kept != nullptr) {
		CHeader* next = kept->next;
		parent->Free(kept);
		kept = next;
	}
	keptBytes = 0;
}

} // namespace PAVO4
