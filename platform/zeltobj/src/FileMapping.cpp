#include <ZObj/FileMapping.h>
#include <ZObj/Memory.h>

#include <cerrno>
#include <sys/mman.h>

namespace ZObj {

CFileMapping::CFileMapping(const CUnicodeString& fileName, TMappingMode mappingMode, int64 mappedLength)
	: mode(mappingMode), length(0)
{
	ZOBJ_ASSERT(mode == MM_ReadOnly || mode == MM_ReadWrite);
	ZOBJ_ASSERT(mappedLength >= -1);
	if (mode == MM_ReadOnly) {
		file.Open(fileName, CFile::OpenForReading);
		const int64 fileLength = file.GetLength();
		if (mappedLength > fileLength) {
			ThrowFileException(FEK_EndOfFile, fileName);
		}
		length = mappedLength < 0 ? fileLength : mappedLength;
	} else {
		file.Open(fileName, CFile::OF_ReadWrite | CFile::OF_OpenAlways);
		const int64 fileLength = file.GetLength();
		if (mappedLength > fileLength) {
			file.SetLength(mappedLength);
		}
		length = mappedLength < 0 ? fileLength : mappedLength;
	}
}

CFileMapping::~CFileMapping()
{
	for (const CView& view : views) {
		::munmap(view.base, view.bytes);
	}
	views.clear();
	file.Abort();
}

uint8* CFileMapping::mapView(int64 offset, int64 size, bool writable)
{
	ZOBJ_ASSERT(size >= 1);
	if (offset < 0 || offset > length || size > length - offset) {
		ThrowFileException(FEK_EndOfFile, file.UnicodeName());
	}
	// mmap takes page-aligned offsets only: map from the page that holds the offset.
	const int64 page = MemoryPageSize();
	const int64 start = offset / page * page;
	const std::size_t bytes = static_cast<std::size_t>(offset - start + size);
	const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
	void* base = ::mmap(nullptr, bytes, protection, MAP_SHARED, file.Handle(), start);
	if (base == MAP_FAILED) {
		if (errno == ENOMEM) {
			ThrowMemoryException();
		}
		ThrowFileException(errno == EACCES ? FEK_AccessDenied : FEK_Generic, file.UnicodeName(), errno);
	}
	uint8* view = static_cast<uint8*>(base) + (offset - start);
	try {
		std::lock_guard<std::mutex> guard(lock);
		views.push_back(CView{base, bytes, view});
	} catch (...) {
		::munmap(base, bytes);
		ThrowMemoryException();
	}
	return view;
}

const uint8* CFileMapping::GetReadView(int64 offset, int64 size)
{
	return mapView(offset, size, false);
}

uint8* CFileMapping::GetWriteView(int64 offset, int64 size)
{
	if (mode != MM_ReadWrite) {
		GenerateInternalError(0, L"write view of a read-only mapping", file.UnicodeName().Ptr(), __FILE__, __LINE__, 0);
	}
	return mapView(offset, size, true);
}

void CFileMapping::CloseView(const void* view)
{
	CView found{nullptr, 0, nullptr};
	{
		std::lock_guard<std::mutex> guard(lock);
		for (std::size_t i = 0; i < views.size(); i++) {
			if (views[i].view == view) {
				found = views[i];
				views[i] = views.back();
				views.pop_back();
				break;
			}
		}
	}
	if (found.base == nullptr) {
		GenerateInternalError(0, L"unknown view of a mapping", file.UnicodeName().Ptr(), __FILE__, __LINE__, 0);
	}
	::munmap(found.base, found.bytes);
}

void CFileMapping::Flush()
{
	if (mode != MM_ReadWrite) {
		return;
	}
	std::lock_guard<std::mutex> guard(lock);
	for (const CView& view : views) {
		if (::msync(view.base, view.bytes, MS_SYNC) != 0) {
			ThrowFileException(FEK_HardIO, file.UnicodeName(), errno);
		}
	}
}

} // namespace ZObj
