#pragma once
// The archive: a buffered stream of values over a file, written in one direction (storing) and read back
// in the other (loading).
//
// Byte form of the values:
// - fixed-width numbers: little-endian, exactly their size (int8 .. int64, float, double);
// - booleans: one byte 0 or 1; a stored byte above 1 is "ERR_BAD_ARCHIVE";
// - small values: the 32 bits of the value, seven at a time from the lowest, each group in one byte whose
//   top bit says that another byte follows. A value 0..127 takes one byte, a negative value five. Every
//   value has exactly one form: a longer form of the same value is "ERR_BAD_ARCHIVE";
// - version words: a small value;
// - strings: the byte length as a small value, then the bytes (UTF-8 for wide strings, raw for narrow);
// - arrays: the element count as a 32-bit signed number, then the elements;
// - objects: the registered class name as a narrow string (empty for a null object), then the object's
//   own Serialize.
//
// A loading archive never reads past the end of its file: a truncated or forged archive raises the check
// error "ERR_BAD_ARCHIVE" carrying the archive's name. Lengths and counts are compared with the bytes the
// file still holds before anything is allocated for them.

#include "Array.h"
#include "File.h"
#include "Object.h"
#include "Rational.h"
#include "Rect.h"

#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace ZObj {

class ZOBJ_API CArchive {
public:
	enum TDirection { D_Load = 1, D_Store = 2 };
	// The buffer size readers and writers use unless they have a reason to change it.
	static const int DefaultBufferSize = 4096;

	// The file is not owned and must outlive the archive. A loading archive reads from the file's current
	// position, a storing one writes there.
	CArchive(CBaseFile* file, TDirection direction, int bufferSize = DefaultBufferSize);
	// A storing archive that was not closed writes its buffered bytes; an error doing so is reported with
	// Warning and dropped, so callers that need to know close the archive themselves.
	~CArchive();
	CArchive(const CArchive&) = delete;
	CArchive& operator=(const CArchive&) = delete;

	// Storing: writes the buffered bytes to the file. Either way the archive is then detached from the file,
	// which stays open. A loading archive reads ahead, so the file's position is then past the last byte
	// the archive delivered (streams that cannot seek back are read this way too).
	void Close();
	// Storing: writes the buffered bytes to the file.
	void Flush();

	bool IsLoading() const { return direction == D_Load; }
	bool IsStoring() const { return direction == D_Store; }
	TDirection GetDirection() const { return direction; }
	// The name of the file at construction; the parameter of the archive's check errors.
	const CUnicodeString& GetName() const { return name; }
	CBaseFile* GetFile() const { return file; }
	// The position in the file of the next byte read or written through the archive.
	int64 GetPosition() const;
	// Loading: the bytes still to be read from the archive.
	int64 GetBytesLeft() const;

	// Storing writes the current version and returns it. Loading returns the stored version; a version
	// above the current one is "ERR_BAD_ARCHIVE_VERSION", a negative one "ERR_BAD_ARCHIVE".
	int SerializeVersion(int currentVersion);

	void WriteSmallValue(int value)
	{
		if (static_cast<unsigned>(value) < 0x80 && writeCur < writeEnd) {
			*writeCur++ = static_cast<uint8>(value);
		} else {
			writeSmallValue64(static_cast<uint32>(value));
		}
	}
	int ReadSmallValue()
	{
		if (readCur < readEnd && *readCur < 0x80) {
			return *readCur++;
		}
		return static_cast<int>(static_cast<uint32>(readSmallValue64(MaxSmallValueBytes32)));
	}
	// The same form over 64 bits: up to ten bytes.
	void WriteSmallValue64(int64 value) { writeSmallValue64(static_cast<uint64>(value)); }
	int64 ReadSmallValue64() { return static_cast<int64>(readSmallValue64(MaxSmallValueBytes64)); }

	// Fixed-width values, little-endian; bool is one byte.
	template <class T> T readSimpleType();
	template <class T> void writeSimpleType(T value);
	bool ReadBool() { return readSimpleType<bool>(); }
	void WriteBool(bool value) { writeSimpleType<bool>(value); }

	// Raw bytes. Read delivers exactly `size` bytes or raises "ERR_BAD_ARCHIVE"; ReadSome delivers what
	// is left up to `size` and returns the count.
	void Read(void* buffer, int size);
	int ReadSome(void* buffer, int size);
	void Write(const void* buffer, int size);
	// Loading: passes over `count` bytes; fewer left is "ERR_BAD_ARCHIVE".
	void Skip(int64 count);

	void WriteString(const CUnicodeString& text);
	void WriteString(const CString& text);
	CUnicodeString ReadUnicodeString();
	CString ReadString();

	// Writes the object's registered class name (GetObjectClassName) and then lets the object write
	// itself; null writes a null object. An object whose class is not registered is an internal error.
	void WriteObject(const IObject* object);
	// Reads an object written by WriteObject, created through the object factory; null for a null
	// object. A class name the factory does not know is "ERR_BAD_ARCHIVE".
	CPtr<IObject> ReadObject();
	// The same, cast to T; an object of another kind is "ERR_BAD_ARCHIVE".
	template <class T> void ReadObject(CPtr<T>& result);

	// Reads when loading, writes when storing, through the operators below.
	template <class T> void Serialize(T& value)
	{
		if (IsLoading()) {
			*this >> value;
		} else {
			*this << value;
		}
	}

	template <class T, class = typename std::enable_if<std::is_arithmetic<T>::value>::type>
	CArchive& operator<<(T value)
	{
		writeSimpleType<T>(value);
		return *this;
	}
	template <class T, class = typename std::enable_if<std::is_arithmetic<T>::value>::type>
	CArchive& operator>>(T& value)
	{
		value = readSimpleType<T>();
		return *this;
	}
	CArchive& operator<<(const CUnicodeString& text)
	{
		WriteString(text);
		return *this;
	}
	CArchive& operator>>(CUnicodeString& text)
	{
		text = ReadUnicodeString();
		return *this;
	}
	CArchive& operator<<(const CString& text)
	{
		WriteString(text);
		return *this;
	}
	CArchive& operator>>(CString& text)
	{
		text = ReadString();
		return *this;
	}

	// Raises "ERR_BAD_ARCHIVE" with the archive's name; for readers that find a stored value they reject.
	[[noreturn]] void ThrowBadArchive() const;
	// Loading: raises "ERR_BAD_ARCHIVE" unless 0 <= count and count elements of at least
	// `minElementBytes` bytes each can still be in the archive.
	void CheckCount(int64 count, int64 minElementBytes = 1) const;

private:
	// A 32-bit small value takes at most five bytes, a 64-bit one ten.
	static const int MaxSmallValueBytes32 = 5;
	static const int MaxSmallValueBytes64 = 10;
	// Below this the buffer could not hold the widest fixed-width value with room to spare.
	static const int MinBufferSize = 64;

	CBaseFile* file;
	TDirection direction;
	CUnicodeString name;
	uint8* buffer;
	int bufferSize;
	// Loading: the unread bytes are readCur..readEnd. Storing: the free room is writeCur..writeEnd. The pair
	// of the other direction stays empty, so the inline fast paths of one direction never serve the other.
	uint8* readCur;
	uint8* readEnd;
	uint8* writeCur;
	uint8* writeEnd;

	void checkLoading() const;
	void checkStoring() const;
	int fillBuffer();
	void readSlow(void* out, int size);
	void writeSlow(const void* in, int size);
	void writeSmallValue64(uint64 value);
	uint64 readSmallValue64(int maxBytes);

	template <class T> static T fromLittleEndian(T value);
};

// ---------------------------------------------------------------------------------------------------------
// Class names of serialisable objects.
//
// The object factory creates by name; the archive needs the reverse, the name of a live object. Classes
// written with WriteObject register their C++ type under their factory name, most simply with
// CSerializableClassRegistration in place of CClassRegistration. Types are matched by their type names, so
// the registration holds across libraries.

ZOBJ_API void RegisterObjectClassName(const std::type_info& type, const char* name);
ZOBJ_API void UnregisterObjectClassName(const std::type_info& type);
// The name registered for the object's dynamic type; empty when there is none.
ZOBJ_API CString GetObjectClassName(const IObject& object);

// Registers a class with the object factory and under its type for archives, for the lifetime of a
// static object.
template <class T> class CSerializableClassRegistration : public CClassRegistration<T> {
public:
	explicit CSerializableClassRegistration(const char* name) : CClassRegistration<T>(name)
	{
		RegisterObjectClassName(typeid(T), name);
	}
	~CSerializableClassRegistration() { UnregisterObjectClassName(typeid(T)); }
};

// Serialises the source into a memory archive and reads it back into the target.
ZOBJ_API void CopyObject(const IObject* source, IObject* target);
// A new object of the source's registered class with the source's serialised contents. A class that is
// not registered is an internal error.
ZOBJ_API CPtr<IObject> DoDuplicateObject(const IObject* source);
template <class T> CPtr<T> DuplicateObject(const T* source)
{
	return CheckedCast<T>(DoDuplicateObject(source));
}

// ---------------------------------------------------------------------------------------------------------
// Archive forms of the foundation's value types.

inline CArchive& operator<<(CArchive& archive, const CPoint& point)
{
	return archive << point.x << point.y;
}
inline CArchive& operator>>(CArchive& archive, CPoint& point)
{
	return archive >> point.x >> point.y;
}
inline CArchive& operator<<(CArchive& archive, const CSize& size)
{
	return archive << size.cx << size.cy;
}
inline CArchive& operator>>(CArchive& archive, CSize& size)
{
	return archive >> size.cx >> size.cy;
}
// Left, top, right, bottom; 16 bytes.
inline CArchive& operator<<(CArchive& archive, const CRect& rect)
{
	return archive << rect.left << rect.top << rect.right << rect.bottom;
}
inline CArchive& operator>>(CArchive& archive, CRect& rect)
{
	return archive >> rect.left >> rect.top >> rect.right >> rect.bottom;
}
// Numerator, then the denominator; a stored denominator below 1 is "ERR_BAD_ARCHIVE".
ZOBJ_API CArchive& operator<<(CArchive& archive, const rational& value);
ZOBJ_API CArchive& operator>>(CArchive& archive, rational& value);

// Counted references: the object form of WriteObject / ReadObject.
template <class T> CArchive& operator<<(CArchive& archive, const CPtr<T>& object)
{
	archive.WriteObject(object.Ptr());
	return archive;
}
template <class T> CArchive& operator>>(CArchive& archive, CPtr<T>& object)
{
	archive.ReadObject(object);
	return archive;
}

// Largest block of array bytes moved in one call.
const int ArchiveBlockBytes = 1 << 30;

// Arrays (CArray, CFastArray, CObjectArray): the count as a 32-bit signed number, then the elements. A
// negative count, or one larger than the bytes left can hold, is "ERR_BAD_ARCHIVE".
template <class T, class M, int A> CArchive& operator<<(CArchive& archive, const CArrayBody<T, M, A>& array)
{
	archive.writeSimpleType<int32>(array.Size());
	if constexpr (std::is_arithmetic<T>::value && !std::is_same<T, bool>::value &&
				  __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
		// Numbers are already in archive order: written as blocks, each within the int range of Write.
		const int perBlock = ArchiveBlockBytes / static_cast<int>(sizeof(T));
		for (int done = 0; done < array.Size(); done += perBlock) {
			const int count = array.Size() - done < perBlock ? array.Size() - done : perBlock;
			archive.Write(array.GetPtr() + done, count * static_cast<int>(sizeof(T)));
		}
	} else {
		for (const T& element : array) {
			archive << element;
		}
	}
	return archive;
}
template <class T, class M, int A> CArchive& operator>>(CArchive& archive, CArrayBody<T, M, A>& array)
{
	const int32 count = archive.readSimpleType<int32>();
	const bool isNumber = std::is_arithmetic<T>::value && !std::is_same<T, bool>::value;
	archive.CheckCount(count, isNumber ? static_cast<int64>(sizeof(T)) : 1);
	array.SetSize(count);
	if constexpr (std::is_arithmetic<T>::value && !std::is_same<T, bool>::value &&
				  __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
		const int perBlock = ArchiveBlockBytes / static_cast<int>(sizeof(T));
		for (int done = 0; done < count; done += perBlock) {
			const int step = count - done < perBlock ? count - done : perBlock;
			archive.Read(array.GetPtr() + done, step * static_cast<int>(sizeof(T)));
		}
	} else {
		for (T& element : array) {
			archive >> element;
		}
	}
	return archive;
}

// Reads when loading, writes when storing.
template <class T> void Serialize(CArchive& archive, T& value)
{
	archive.Serialize(value);
}

// ---------------------------------------------------------------------------------------------------------
// Inline parts of the archive.

template <class T> T CArchive::fromLittleEndian(T value)
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	uint8 bytes[sizeof(T)];
	std::memcpy(bytes, &value, sizeof(T));
	for (std::size_t i = 0; i < sizeof(T) / 2; i++) {
		const uint8 swap = bytes[i];
		bytes[i] = bytes[sizeof(T) - 1 - i];
		bytes[sizeof(T) - 1 - i] = swap;
	}
	std::memcpy(&value, bytes, sizeof(T));
#endif
	return value;
}

template <class T> T CArchive::readSimpleType()
{
	static_assert(std::is_arithmetic<T>::value && sizeof(T) <= 8, "fixed-width values are numbers");
	if (std::is_same<T, bool>::value) {
		uint8 byte;
		if (readCur < readEnd) {
			byte = *readCur++;
		} else {
			readSlow(&byte, 1);
		}
		if (byte > 1) {
			ThrowBadArchive();
		}
		return static_cast<T>(byte != 0);
	}
	T value;
	if (readEnd - readCur >= static_cast<std::ptrdiff_t>(sizeof(T))) {
		std::memcpy(&value, readCur, sizeof(T));
		readCur += sizeof(T);
	} else {
		readSlow(&value, sizeof(T));
	}
	return fromLittleEndian(value);
}

template <class T> void CArchive::writeSimpleType(T value)
{
	static_assert(std::is_arithmetic<T>::value && sizeof(T) <= 8, "fixed-width values are numbers");
	if (std::is_same<T, bool>::value) {
		const uint8 byte = value ? 1 : 0;
		if (writeCur < writeEnd) {
			*writeCur++ = byte;
		} else {
			writeSlow(&byte, 1);
		}
		return;
	}
	value = fromLittleEndian(value);
	if (writeEnd - writeCur >= static_cast<std::ptrdiff_t>(sizeof(T))) {
		std::memcpy(writeCur, &value, sizeof(T));
		writeCur += sizeof(T);
	} else {
		writeSlow(&value, sizeof(T));
	}
}

template <class T> void CArchive::ReadObject(CPtr<T>& result)
{
	CPtr<IObject> object = ReadObject();
	if (object.IsNull()) {
		result = nullptr;
		return;
	}
	T* cast = dynamic_cast<T*>(object.Ptr());
	if (cast == nullptr) {
		ThrowBadArchive();
	}
	result = cast;
}

} // namespace ZObj
