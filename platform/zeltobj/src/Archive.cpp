#include <ZObj/Archive.h>
#include <ZObj/Memory.h>

#include <climits>
#include <mutex>
#include <vector>

namespace ZObj {

namespace {

const wchar_t BadArchiveText[] = L"The archive %1 is damaged.";
const wchar_t BadArchiveVersionText[] = L"The archive %1 was written by a newer version.";

} // namespace

CArchive::CArchive(CBaseFile* file_, TDirection direction_, int bufferSize_)
	: file(file_), direction(direction_), buffer(nullptr), bufferSize(bufferSize_), readCur(nullptr), readEnd(nullptr),
	  writeCur(nullptr), writeEnd(nullptr)
{
	ZOBJ_ASSERT(file != nullptr);
	ZOBJ_ASSERT(direction == D_Load || direction == D_Store);
	ZOBJ_ASSERT(bufferSize > 0);
	if (bufferSize < MinBufferSize) {
		bufferSize = MinBufferSize;
	}
	name = file->GetFileName();
	buffer = static_cast<uint8*>(doAlloc(static_cast<std::size_t>(bufferSize)));
	if (direction == D_Load) {
		readCur = buffer;
		readEnd = buffer;
	} else {
		writeCur = buffer;
		writeEnd = buffer + bufferSize;
	}
}

CArchive::~CArchive()
{
	if (file != nullptr && IsStoring()) {
		try {
			Flush();
		} catch (CException* exception) {
			Warning(exception);
			exception->Delete();
		}
	}
	doFree(buffer);
}

void CArchive::checkLoading() const
{
	if (file == nullptr || direction != D_Load) {
		GenerateInternalError(0, L"the archive is not loading", name.Ptr(), __FILE__, __LINE__, 0);
	}
}

void CArchive::checkStoring() const
{
	if (file == nullptr || direction != D_Store) {
		GenerateInternalError(0, L"the archive is not storing", name.Ptr(), __FILE__, __LINE__, 0);
	}
}

void CArchive::ThrowBadArchive() const
{
	GenerateCheck(MsgBadArchive(), BadArchiveText, name.Ptr());
}

void CArchive::Close()
{
	if (file == nullptr) {
		return;
	}
	if (IsStoring()) {
		Flush();
	}
	readCur = readEnd = writeCur = writeEnd = nullptr;
	file = nullptr;
}

void CArchive::Flush()
{
	checkStoring();
	const int count = static_cast<int>(writeCur - buffer);
	// The buffer is emptied first, so a failing write is not repeated by the destructor.
	writeCur = buffer;
	if (count > 0) {
		file->Write(buffer, count);
	}
}

int64 CArchive::GetPosition() const
{
	ZOBJ_ASSERT(file != nullptr);
	if (IsLoading()) {
		return file->GetPosition() - (readEnd - readCur);
	}
	return file->GetPosition() + (writeCur - buffer);
}

int64 CArchive::GetBytesLeft() const
{
	checkLoading();
	return file->GetLength() - file->GetPosition() + (readEnd - readCur);
}

void CArchive::CheckCount(int64 count, int64 minElementBytes) const
{
	checkLoading();
	ZOBJ_ASSERT(minElementBytes >= 1);
	if (count < 0) {
		ThrowBadArchive();
	}
	if (count <= (readEnd - readCur) / minElementBytes) {
		return;
	}
	if (count > GetBytesLeft() / minElementBytes) {
		ThrowBadArchive();
	}
}

int CArchive::SerializeVersion(int currentVersion)
{
	ZOBJ_ASSERT(currentVersion >= 0);
	if (IsStoring()) {
		WriteSmallValue(currentVersion);
		return currentVersion;
	}
	const int version = ReadSmallValue();
	if (version < 0) {
		ThrowBadArchive();
	}
	if (version > currentVersion) {
		GenerateCheck(MsgBadArchiveVersion(), BadArchiveVersionText, name.Ptr());
	}
	return version;
}

// ---------------------------------------------------------------------------------------------------------
// Buffered bytes

int CArchive::fillBuffer()
{
	const int delivered = file->Read(buffer, bufferSize);
	ZOBJ_ASSERT(delivered >= 0 && delivered <= bufferSize);
	readCur = buffer;
	readEnd = buffer + delivered;
	return delivered;
}

void CArchive::readSlow(void* out, int size)
{
	if (ReadSome(out, size) != size) {
		ThrowBadArchive();
	}
}

int CArchive::ReadSome(void* out, int size)
{
	checkLoading();
	ZOBJ_ASSERT(size >= 0 && (out != nullptr || size == 0));
	uint8* target = static_cast<uint8*>(out);
	int done = 0;
	while (done < size) {
		if (readCur == readEnd) {
			// A long read goes straight into the caller's memory instead of through the buffer.
			if (size - done >= bufferSize) {
				const int delivered = file->Read(target + done, size - done);
				ZOBJ_ASSERT(delivered >= 0 && delivered <= size - done);
				if (delivered == 0) {
					break;
				}
				done += delivered;
				continue;
			}
			if (fillBuffer() == 0) {
				break;
			}
		}
		const int available = static_cast<int>(readEnd - readCur);
		const int step = available < size - done ? available : size - done;
		std::memcpy(target + done, readCur, static_cast<std::size_t>(step));
		readCur += step;
		done += step;
	}
	return done;
}

void CArchive::Read(void* out, int size)
{
	ZOBJ_ASSERT(size >= 0 && (out != nullptr || size == 0));
	if (size > 0 && readEnd - readCur >= size) {
		std::memcpy(out, readCur, static_cast<std::size_t>(size));
		readCur += size;
		return;
	}
	readSlow(out, size);
}

void CArchive::writeSlow(const void* in, int size)
{
	checkStoring();
	const uint8* source = static_cast<const uint8*>(in);
	while (size > 0) {
		if (writeCur == writeEnd) {
			Flush();
		}
		if (writeCur == buffer && size >= bufferSize) {
			file->Write(source, size);
			return;
		}
		const int room = static_cast<int>(writeEnd - writeCur);
		const int step = room < size ? room : size;
		std::memcpy(writeCur, source, static_cast<std::size_t>(step));
		writeCur += step;
		source += step;
		size -= step;
	}
}

void CArchive::Write(const void* in, int size)
{
	ZOBJ_ASSERT(size >= 0 && (in != nullptr || size == 0));
	if (size > 0 && writeEnd - writeCur >= size) {
		std::memcpy(writeCur, in, static_cast<std::size_t>(size));
		writeCur += size;
		return;
	}
	writeSlow(in, size);
}

void CArchive::Skip(int64 count)
{
	checkLoading();
	ZOBJ_ASSERT(count >= 0);
	if (count <= readEnd - readCur) {
		readCur += count;
		return;
	}
	CheckCount(count);
	count -= readEnd - readCur;
	readCur = buffer;
	readEnd = buffer;
	file->Seek(count, CBaseFile::SP_Current);
}

// ---------------------------------------------------------------------------------------------------------
// Small values

void CArchive::writeSmallValue64(uint64 value)
{
	uint8 bytes[MaxSmallValueBytes64];
	int count = 0;
	do {
		uint8 byte = static_cast<uint8>(value & 0x7f);
		value >>= 7;
		if (value != 0) {
			byte |= 0x80;
		}
		bytes[count++] = byte;
	} while (value != 0);
	Write(bytes, count);
}

uint64 CArchive::readSmallValue64(int maxBytes)
{
	// The last byte of the longest form holds only the bits the value type has left: 32 - 4 * 7 = 4 bits
	// for 32-bit values, 64 - 9 * 7 = 1 bit for 64-bit values.
	const unsigned lastByteLimit = maxBytes == MaxSmallValueBytes32 ? 0x0f : 0x01;
	uint64 value = 0;
	for (int i = 0; i < maxBytes; i++) {
		uint8 byte;
		if (readCur < readEnd) {
			byte = *readCur++;
		} else {
			readSlow(&byte, 1);
		}
		if (i == maxBytes - 1 && byte > lastByteLimit) {
			ThrowBadArchive();
		}
		value |= static_cast<uint64>(byte & 0x7f) << (7 * i);
		if ((byte & 0x80) == 0) {
			// A zero last byte would make a second, longer form of a shorter value.
			if (i > 0 && byte == 0) {
				ThrowBadArchive();
			}
			return value;
		}
	}
	ThrowBadArchive();
}

// ---------------------------------------------------------------------------------------------------------
// Strings

void CArchive::WriteString(const CString& text)
{
	WriteSmallValue(text.Length());
	Write(text.Ptr(), text.Length());
}

void CArchive::WriteString(const CUnicodeString& text)
{
	WriteString(text.ToUtf8());
}

CString CArchive::ReadString()
{
	const int length = ReadSmallValue();
	CheckCount(length);
	CString text;
	if (length > 0) {
		char* chars = text.GetBuffer(length);
		Read(chars, length);
		text.ReleaseBuffer(length);
	}
	return text;
}

CUnicodeString CArchive::ReadUnicodeString()
{
	const int length = ReadSmallValue();
	CheckCount(length);
	if (length == 0) {
		return CUnicodeString();
	}
	// Text that lies whole in the buffer is decoded in place.
	if (readEnd - readCur >= length) {
		CUnicodeString text(reinterpret_cast<const char*>(readCur), length, CP_UTF8_);
		readCur += length;
		return text;
	}
	CString bytes;
	char* chars = bytes.GetBuffer(length);
	Read(chars, length);
	bytes.ReleaseBuffer(length);
	return CUnicodeString(bytes.Ptr(), length, CP_UTF8_);
}

// ---------------------------------------------------------------------------------------------------------
// Objects

void CArchive::WriteObject(const IObject* object)
{
	checkStoring();
	if (object == nullptr) {
		WriteString(CString());
		return;
	}
	const CString className = GetObjectClassName(*object);
	if (className.IsEmpty()) {
		GenerateInternalError(0, L"the class of the object is not registered for archives", name.Ptr(), __FILE__,
							  __LINE__, 0);
	}
	WriteString(className);
	// Storing only reads the object; Serialize serves both directions and so cannot be const.
	const_cast<IObject*>(object)->Serialize(*this);
}

CPtr<IObject> CArchive::ReadObject()
{
	checkLoading();
	const CString className = ReadString();
	if (className.IsEmpty()) {
		return CPtr<IObject>();
	}
	// Only a class registered for archives under this name has a stored form; any other registered class
	// (services, editors, ...) would reach the default Serialize, which is no answer to forged data.
	CPtr<IObject> object = DoCreateObject(className.Ptr());
	if (object.IsNull() || GetObjectClassName(*object) != className) {
		ThrowBadArchive();
	}
	object->Serialize(*this);
	return object;
}

// ---------------------------------------------------------------------------------------------------------
// Class names of serialisable objects

namespace {

struct CObjectClassName {
	const char* typeName; // the type's own name, static for the lifetime of its library
	CString className;
};

std::mutex& classNamesLock()
{
	static std::mutex lock;
	return lock;
}

std::vector<CObjectClassName>& classNames()
{
	static std::vector<CObjectClassName> names;
	return names;
}

// Type names of one type compare equal across libraries even when the type_info objects differ.
bool sameType(const char* a, const char* b)
{
	if (*a == '*') {
		a++;
	}
	if (*b == '*') {
		b++;
	}
	return std::strcmp(a, b) == 0;
}

} // namespace

void RegisterObjectClassName(const std::type_info& type, const char* className)
{
	ZOBJ_ASSERT(className != nullptr && *className != 0);
	// The registry outlives every caller's memory manager.
	CMemoryManagerSwitcher defaultManager(nullptr);
	CString copy(className);
	std::lock_guard<std::mutex> guard(classNamesLock());
	for (CObjectClassName& entry : classNames()) {
		if (sameType(entry.typeName, type.name())) {
			entry.className = copy;
			return;
		}
	}
	classNames().push_back(CObjectClassName{type.name(), copy});
}

void UnregisterObjectClassName(const std::type_info& type)
{
	CMemoryManagerSwitcher defaultManager(nullptr);
	std::lock_guard<std::mutex> guard(classNamesLock());
	std::vector<CObjectClassName>& names = classNames();
	for (std::size_t i = 0; i < names.size(); i++) {
		if (sameType(names[i].typeName, type.name())) {
			names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
			return;
		}
	}
}

CString GetObjectClassName(const IObject& object)
{
	const char* typeName = typeid(object).name();
	std::lock_guard<std::mutex> guard(classNamesLock());
	for (const CObjectClassName& entry : classNames()) {
		if (sameType(entry.typeName, typeName)) {
			return entry.className;
		}
	}
	return CString();
}

void CopyObject(const IObject* source, IObject* target)
{
	ZOBJ_ASSERT(source != nullptr && target != nullptr);
	CMemoryFile memory;
	{
		CArchive storing(&memory, CArchive::D_Store);
		const_cast<IObject*>(source)->Serialize(storing);
		storing.Close();
	}
	memory.SeekToBegin();
	CArchive loading(&memory, CArchive::D_Load);
	target->Serialize(loading);
	loading.Close();
}

CPtr<IObject> DoDuplicateObject(const IObject* source)
{
	ZOBJ_ASSERT(source != nullptr);
	const CString className = GetObjectClassName(*source);
	if (className.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"the class of the object is not registered for archives", 0);
	}
	CPtr<IObject> copy = DoCreateObject(className.Ptr());
	if (copy.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"the class of the object has no factory registration", 0);
	}
	CopyObject(source, copy);
	return copy;
}

// ---------------------------------------------------------------------------------------------------------
// Value types

CArchive& operator<<(CArchive& archive, const rational& value)
{
	return archive << value.Numerator() << value.Denominator();
}

CArchive& operator>>(CArchive& archive, rational& value)
{
	int32 numerator = archive.readSimpleType<int32>();
	int32 denominator = archive.readSimpleType<int32>();
	if (denominator < 1) {
		archive.ThrowBadArchive();
	}
	value = rational(numerator, denominator);
	return archive;
}

} // namespace ZObj
