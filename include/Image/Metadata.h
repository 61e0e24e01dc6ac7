#pragma once
// The metadata tree of an image: nodes holding named entries and named child nodes, each entry a typed
// list of values.
//
// Paths: one leading "/" is dropped, the text before the next "/" names a child node and the rest goes on
// to that child; without a further "/" the whole rest names an entry (or a child) of the node itself. So
// "/ifd/exif/{id=37386}" and "ifd/exif/{id=37386}" reach the same entry, and "a//b" is "a/b". Names are
// compared exactly, case included. Entries and children are two separate name spaces.
//
// A node stores the very entry and child objects it is given: a change made through one reference shows
// through all. Only CopyFrom and loading from an archive build independent objects. No locking: a tree is
// used by one thread at a time.

#include "ImageApi.h"

#include <ZObj/Array.h>
#include <ZObj/Object.h>
#include <ZObj/Rational.h>
#include <ZObj/UnicodeString.h>

namespace Image {

// Value kinds: the field types of TIFF 6.0 (and EXIF), numbered as there, and 0 for an empty entry.
enum TMetadataEntryType {
	MET_None = 0,
	MET_Byte = 1,
	MET_Ascii = 2,
	MET_Short = 3,
	MET_Long = 4,
	MET_Rational = 5,
	MET_SByte = 6,
	MET_Bytes = 7,
	MET_SShort = 8,
	MET_SLong = 9,
	MET_SRational = 10,
	MET_Float = 11,
	MET_Double = 12
};

// One entry: a kind and one or more values of the kind's family, or nothing (MET_None).
//
// Families: integers (kinds 1, 3, 4 unsigned; 6, 8, 9 signed), all held as 64-bit integers whatever the
// TIFF width; text (2); rationals (5 unsigned, 10 signed); bytes (7); floating values (11, 12), both held
// as doubles. Unsigned kinds refuse negative values (for rationals: a negative numerator); nothing else is
// range-checked. Getters of another family return false and leave their output alone; no conversion
// between families ever happens. Every setter replaces the whole value, kind included; a misuse (kind of
// another family, an empty list, a negative value for an unsigned kind) is an internal error and leaves
// the entry as it was.
class IMAGE_API IMetadataEntry : public virtual ZObj::IObject {
public:
	virtual TMetadataEntryType GetType() const = 0;
	// The number of values held; 0 for an empty entry and also for a bytes entry, whose byte array
	// carries its own length.
	virtual int GetCount() const = 0;

	// The first value.
	virtual bool GetInteger(ZObj::int64& value) const = 0;
	virtual bool GetString(ZObj::CUnicodeString& value) const = 0;
	virtual bool GetRational(ZObj::rational& value) const = 0;
	virtual bool GetDouble(double& value) const = 0;
	// All values; the output is resized to the count.
	virtual bool GetIntegers(ZObj::CArray<ZObj::int64>& values) const = 0;
	virtual bool GetStrings(ZObj::CArray<ZObj::CUnicodeString>& values) const = 0;
	virtual bool GetRationals(ZObj::CArray<ZObj::rational>& values) const = 0;
	virtual bool GetDoubles(ZObj::CArray<double>& values) const = 0;
	// A copy of the bytes of a bytes entry; false when the entry holds no bytes.
	virtual bool GetBytes(ZObj::CArray<ZObj::uint8>& bytes) const = 0;

	// One value.
	virtual void SetInteger(ZObj::int64 value, TMetadataEntryType kind) = 0;
	virtual void SetRational(const ZObj::rational& value, TMetadataEntryType kind) = 0;
	virtual void SetDouble(double value, TMetadataEntryType kind) = 0;
	virtual void SetString(const ZObj::CUnicodeString& value, TMetadataEntryType kind) = 0;
	// A copy of all values; the list must not be empty.
	virtual void SetIntegers(const ZObj::CArray<ZObj::int64>& values, TMetadataEntryType kind) = 0;
	virtual void SetRationals(const ZObj::CArray<ZObj::rational>& values, TMetadataEntryType kind) = 0;
	virtual void SetDoubles(const ZObj::CArray<double>& values, TMetadataEntryType kind) = 0;
	virtual void SetStrings(const ZObj::CArray<ZObj::CUnicodeString>& values, TMetadataEntryType kind) = 0;
	// A copy of `length` (at least 1) bytes; kind must be MET_Bytes. The count stays 0.
	virtual void SetBytes(const ZObj::uint8* bytes, int length, TMetadataEntryType kind) = 0;
};

// One node of the tree.
class IMAGE_API IMetadata : public virtual ZObj::IObject {
public:
	// The entry at the path (the stored object itself), or null when a node on the way or the entry is
	// missing.
	virtual ZObj::CPtr<IMetadataEntry> GetEntry(const ZObj::CUnicodeString& path) const = 0;
	// The child node at the path, or null.
	virtual ZObj::CPtr<IMetadata> GetMetadata(const ZObj::CUnicodeString& path) const = 0;
	// Replaces `names` with the node's entry names, sorted without regard to case. Recursive: then, for
	// each child in the order of GetMetadataNames, the child's names (recursively) prefixed with the
	// child's name and "/": a pre-order walk.
	virtual void GetEntryNames(ZObj::CArray<ZObj::CUnicodeString>& names, bool recursive) const = 0;
	// Replaces `names` with the node's child names (recursive: every node below as its path from this
	// node), all sorted together without regard to case, so "a" comes before "a/b" and "a/b" before "a0".
	virtual void GetMetadataNames(ZObj::CArray<ZObj::CUnicodeString>& names, bool recursive) const = 0;
	// Stores the entry object under the path's last name, replacing an entry of that name; creates the
	// missing nodes on the way. A null entry is an internal error.
	virtual void SetEntry(const ZObj::CUnicodeString& path, IMetadataEntry* entry) = 0;
	// Stores the node as a child under the path's last name, replacing a child of that name; creates the
	// missing nodes on the way. A null node is an internal error; the caller keeps the structure a tree.
	virtual void SetMetadata(const ZObj::CUnicodeString& path, IMetadata* node) = 0;
	// Removes the entry at the path if there is one; child nodes are never removed.
	virtual void DeleteEntry(const ZObj::CUnicodeString& path) = 0;
	// Replaces the whole content with a deep copy of the source (not null): new entries and plain nodes,
	// nothing shared with the source. Entries are read through the source's GetEntry.
	virtual void CopyFrom(const IMetadata* source) = 0;
};

// The entry name of a tag: "{id=" + the number in decimal + "}" ({id=274}).
IMAGE_API ZObj::CUnicodeString FormatMetadataTagId(ZObj::uint16 tag);
// The tag number (0 to 65535) of a name made by FormatMetadataTagId, or -1 for a name of another form.
IMAGE_API int ParseMetadataTagId(const ZObj::CUnicodeString& name);

} // namespace Image
