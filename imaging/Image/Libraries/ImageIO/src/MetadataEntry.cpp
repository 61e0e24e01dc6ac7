#include "../Metadata.h"

#include <cstring>
#include <type_traits>

namespace Image {

using ZObj::CArchive;
using ZObj::CArray;
using ZObj::CUnicodeString;
using ZObj::int64;
using ZObj::rational;
using ZObj::uint8;

namespace {

const int EntryVersion = 0;
// Smallest stored value of each family: a string is at least its one-byte length.
const int StoredIntegerBytes = 8;
const int StoredDoubleBytes = 8;
const int StoredRationalBytes = 8;
const int StoredStringMinBytes = 1;
const int StoredByteBytes = 1;

ZObj::CSerializableClassRegistration<CMetadataEntry> registration("Image.MetadataEntry");

// Reads the value array of an entry record: the count, at least one value, and no more than the archive
// can still hold.
template <class T> void readValues(CArchive& archive, CArray<T>& values, int minValueBytes)
{
	const ZObj::int32 count = archive.readSimpleType<ZObj::int32>();
	if (count <= 0) {
		archive.ThrowBadArchive();
	}
	archive.CheckCount(count, minValueBytes);
	values.SetSize(count);
	if constexpr (std::is_same<T, uint8>::value) {
		archive.Read(values.GetPtr(), count);
	} else {
		for (T& value : values) {
			archive >> value;
		}
	}
}

template <class T> bool copyOut(bool fits, const CArray<T>& values, CArray<T>& out)
{
	if (!fits) {
		return false;
	}
	values.CopyTo(out);
	return true;
}

} // namespace

CMetadataEntry::CMetadataEntry() : kind(MET_None), count(0) {}

CMetadataEntry::CMetadataEntry(const IMetadataEntry* source) : CMetadataEntry()
{
	ZOBJ_ASSERT(source != nullptr);
	const int sourceKind = source->GetType();
	ZOBJ_ASSERT(sourceKind >= MET_None && sourceKind <= MET_Double);
	const TMetadataEntryType copiedKind = static_cast<TMetadataEntryType>(sourceKind);
	if (IsIntegerKind(copiedKind)) {
		CArray<int64> values;
		source->GetIntegers(values);
		SetIntegers(values, copiedKind);
	} else if (copiedKind == MET_Ascii) {
		CArray<CUnicodeString> values;
		source->GetStrings(values);
		SetStrings(values, copiedKind);
	} else if (IsRationalKind(copiedKind)) {
		CArray<rational> values;
		source->GetRationals(values);
		SetRationals(values, copiedKind);
	} else if (IsFloatingKind(copiedKind)) {
		CArray<double> values;
		source->GetDoubles(values);
		SetDoubles(values, copiedKind);
	} else if (copiedKind == MET_Bytes) {
		CArray<uint8> values;
		source->GetBytes(values);
		SetBytes(values.GetPtr(), values.Size(), copiedKind);
	}
}

CMetadataEntry::~CMetadataEntry()
{
	ReleaseValue();
}

bool CMetadataEntry::IsIntegerKind(int kind)
{
	return IsUnsignedIntegerKind(kind) || kind == MET_SByte || kind == MET_SShort || kind == MET_SLong;
}

void CMetadataEntry::ReleaseValue()
{
	integers.FreeBuffer();
	strings.FreeBuffer();
	rationals.FreeBuffer();
	doubles.FreeBuffer();
	bytes.FreeBuffer();
	kind = MET_None;
	count = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Getters

bool CMetadataEntry::GetInteger(int64& value) const
{
	if (!IsIntegerKind(kind)) {
		return false;
	}
	value = integers[0];
	return true;
}

bool CMetadataEntry::GetString(CUnicodeString& value) const
{
	if (kind != MET_Ascii) {
		return false;
	}
	value = strings[0];
	return true;
}

bool CMetadataEntry::GetRational(rational& value) const
{
	if (!IsRationalKind(kind)) {
		return false;
	}
	value = rationals[0];
	return true;
}

bool CMetadataEntry::GetDouble(double& value) const
{
	if (!IsFloatingKind(kind)) {
		return false;
	}
	value = doubles[0];
	return true;
}

bool CMetadataEntry::GetIntegers(CArray<int64>& values) const
{
	return copyOut(IsIntegerKind(kind), integers, values);
}

bool CMetadataEntry::GetStrings(CArray<CUnicodeString>& values) const
{
	return copyOut(kind == MET_Ascii, strings, values);
}

bool CMetadataEntry::GetRationals(CArray<rational>& values) const
{
	return copyOut(IsRationalKind(kind), rationals, values);
}

bool CMetadataEntry::GetDoubles(CArray<double>& values) const
{
	return copyOut(IsFloatingKind(kind), doubles, values);
}

bool CMetadataEntry::GetBytes(CArray<uint8>& values) const
{
	return copyOut(kind == MET_Bytes && bytes.Size() > 0, bytes, values);
}

// ---------------------------------------------------------------------------------------------------------
// Setters: every check comes before the old value is released, so a refused value changes nothing.

void CMetadataEntry::SetInteger(int64 value, TMetadataEntryType newKind)
{
	ZOBJ_ASSERT(IsIntegerKind(newKind));
	ZOBJ_ASSERT(value >= 0 || !IsUnsignedIntegerKind(newKind));
	ReleaseValue();
	integers.Add(value);
	kind = newKind;
	count = 1;
}

void CMetadataEntry::SetRational(const rational& value, TMetadataEntryType newKind)
{
	ZOBJ_ASSERT(IsRationalKind(newKind));
	ZOBJ_ASSERT(value.Numerator() >= 0 || newKind != MET_Rational);
	ReleaseValue();
	rationals.Add(value);
	kind = newKind;
	count = 1;
}

void CMetadataEntry::SetDouble(double value, TMetadataEntryType newKind)
{
	ZOBJ_ASSERT(IsFloatingKind(newKind));
	ReleaseValue();
	doubles.Add(value);
	kind = newKind;
	count = 1;
}

void CMetadataEntry::SetString(const CUnicodeString& value, TMetadataEntryType newKind)
{
	ZOBJ_ASSERT(newKind == MET_Ascii);
	ReleaseValue();
	strings.Add(value);
	kind = newKind;
	count = 1;
}

void CMetadataEntry::SetIntegers(const CArray<int64>& values, TMetadataEntryType newKind)
{
	ZOBJ_ASSERT(IsIntegerKind(newKind));
	ZOBJ_ASSERT(values.Size() > 0);
	if (IsUnsignedIntegerKind(newKind)) {
		for (const int64 value : values) {
			ZOBJ_ASSERT(value >= 0);
		}
	}
	ReleaseValue();
	values.CopyTo(integers);
	kind = newKind;
	count = values.Size();
}

void CMetadataEntry::SetRationals(const CArray<rational>& values, TMetadataEntryType newKind)
{
	ZOBJ_ASSERT(IsRationalKind(newKind));
	ZOBJ_ASSERT(values.Size() > 0);
	if (newKind == MET_Rational) {
		for (const rational& value : values) {
			ZOBJ_ASSERT(value.Numerator() >= 0);
		}
	}
	ReleaseValue();
	values.CopyTo(rationals);
	kind = newKind;
	count = values.Size();
}

void CMetadataEntry::SetDoubles(const CArray<double>& values, TMetadataEntryType newKind)
{
	ZOBJ_ASSERT(IsFloatingKind(newKind));
	ZOBJ_ASSERT(values.Size() > 0);
	ReleaseValue();
	values.CopyTo(doubles);
	kind = newKind;
	count = values.Size();
}

void CMetadataEntry::SetStrings(const CArray<CUnicodeString>& values, TMetadataEntryType newKind)
{
	ZOBJ_ASSERT(newKind == MET_Ascii);
	ZOBJ_ASSERT(values.Size() > 0);
	ReleaseValue();
	values.CopyTo(strings);
	kind = newKind;
	count = values.Size();
}

void CMetadataEntry::SetBytes(const uint8* data, int length, TMetadataEntryType newKind)
{
	ZOBJ_ASSERT(newKind == MET_Bytes);
	ZOBJ_ASSERT(length >= 1 && data != nullptr);
	ReleaseValue();
	bytes.SetSize(length);
	std::memcpy(bytes.GetPtr(), data, static_cast<std::size_t>(length));
	kind = newKind;
	// The byte array carries the length; the count of a bytes entry stays 0.
	count = 0;
}

// ---------------------------------------------------------------------------------------------------------
// Stored form

void CMetadataEntry::Serialize(CArchive& archive)
{
	if (archive.IsStoring()) {
		store(archive);
	} else {
		load(archive);
	}
}

void CMetadataEntry::store(CArchive& archive) const
{
	archive.SerializeVersion(EntryVersion);
	archive.WriteSmallValue(kind);
	// Only the thirteen kinds have a stored form.
	ZOBJ_ASSERT(kind >= MET_None && kind <= MET_Double);
	// The values of the kind's family as one array: count, then the values.
	if (IsIntegerKind(kind)) {
		archive << integers;
	} else if (kind == MET_Ascii) {
		archive << strings;
	} else if (IsRationalKind(kind)) {
		archive << rationals;
	} else if (IsFloatingKind(kind)) {
		archive << doubles;
	} else if (kind == MET_Bytes) {
		archive << bytes;
	}
}

void CMetadataEntry::load(CArchive& archive)
{
	archive.SerializeVersion(EntryVersion);
	// The kind, unsigned so that a negative one is refused as well.
	ReleaseValue();
	const unsigned storedKind = static_cast<unsigned>(archive.ReadSmallValue());
	if (storedKind > MET_Double) {
		archive.ThrowBadArchive();
	}
	const TMetadataEntryType loadedKind = static_cast<TMetadataEntryType>(storedKind);
	// An empty entry has no values.
	if (loadedKind == MET_None) {
		return;
	}
	// The values, each checked against its kind as the setters would, so that forged data is a bad archive
	// and not a misused setter; then the family's setter.
	if (IsIntegerKind(loadedKind)) {
		CArray<int64> values;
		readValues(archive, values, StoredIntegerBytes);
		if (IsUnsignedIntegerKind(loadedKind)) {
			for (const int64 value : values) {
				if (value < 0) {
					archive.ThrowBadArchive();
				}
			}
		}
		SetIntegers(values, loadedKind);
	} else if (loadedKind == MET_Ascii) {
		CArray<CUnicodeString> values;
		readValues(archive, values, StoredStringMinBytes);
		SetStrings(values, loadedKind);
	} else if (IsRationalKind(loadedKind)) {
		CArray<rational> values;
		readValues(archive, values, StoredRationalBytes);
		if (loadedKind == MET_Rational) {
			for (const rational& value : values) {
				if (value.Numerator() < 0) {
					archive.ThrowBadArchive();
				}
			}
		}
		SetRationals(values, loadedKind);
	} else if (IsFloatingKind(loadedKind)) {
		CArray<double> values;
		readValues(archive, values, StoredDoubleBytes);
		SetDoubles(values, loadedKind);
	} else {
		CArray<uint8> values;
		readValues(archive, values, StoredByteBytes);
		SetBytes(values.GetPtr(), values.Size(), loadedKind);
	}
}

} // namespace Image
