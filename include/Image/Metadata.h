#pragma once
// The metadata tree of an image: nodes holding named entries and named child nodes.
//
// Paths: one leading "/" is ignored; the parts before the last "/" name child nodes, the last part names an
// entry ("/ifd/exif/{id=37379}"). Entries carry the TIFF field-type codes. Nodes and entries are
// registered with the object factory, so that image information holding them can be written into archives.

#include "ImageApi.h"

#include <ZObj/Array.h>
#include <ZObj/Object.h>
#include <ZObj/Rational.h>
#include <ZObj/UnicodeString.h>

namespace Image {

// TIFF field types.
enum TMetadataType {
	MT_None = 0,
	MT_Byte = 1,
	MT_Text = 2,
	MT_Short = 3,
	MT_Long = 4,
	MT_Rational = 5,
	MT_SignedByte = 6,
	MT_Opaque = 7,
	MT_SignedShort = 8,
	MT_SignedLong = 9,
	MT_SignedRational = 10,
	MT_Float = 11,
	MT_Double = 12
};

class IMAGE_API IMetadataEntry : public virtual ZObj::IObject {
public:
	virtual int GetType() const = 0;
	virtual int GetCount() const = 0;
	// The first value of the kind asked for: integers of types 1, 3, 4, 6, 8 and 9, text of type 2,
	// rationals of types 5 and 10, doubles of types 11 and 12. False, with the output unchanged, for an
	// entry of another kind; a fitting entry without a value is an internal error.
	virtual bool GetValue(ZObj::int64& value) const = 0;
	virtual bool GetValue(ZObj::CUnicodeString& value) const = 0;
	virtual bool GetValue(ZObj::rational& value) const = 0;
	virtual bool GetDoubleValue(double& value) const = 0;
	// Each setter leaves exactly the one value with the type. Integer types 1, 3, 4, 6, 8, 9 (negative
	// values refused for 1, 3 and 4); rational types 5 and 10 (a negative numerator refused for 5); text
	// type 2; floating types 11 and 12. Anything else is an internal error and changes nothing.
	virtual void SetValue(ZObj::int64 value, int type) = 0;
	virtual void SetValue(const ZObj::rational& value, int type) = 0;
	virtual void SetValue(const ZObj::CUnicodeString& value, int type = MT_Text) = 0;
	virtual void SetDoubleValue(double value, int type) = 0;
	// Opaque bytes (type 7).
	virtual void SetBytes(const ZObj::uint8* bytes, int count) = 0;
	virtual const ZObj::uint8* GetBytes(int& count) const = 0;
	// A new entry with the same type and values.
	virtual ZObj::CPtr<IMetadataEntry> Clone() const = 0;
};

class IMAGE_API IMetadata : public virtual ZObj::IObject {
public:
	// The stored entry itself (shared), or null when a node on the way or the entry is missing.
	virtual ZObj::CPtr<IMetadataEntry> GetEntry(const ZObj::CUnicodeString& path) const = 0;
	// The node reached by following every part of the path, or null.
	virtual ZObj::CPtr<IMetadata> GetChild(const ZObj::CUnicodeString& path) const = 0;
	virtual void GetEntryNames(ZObj::CArray<ZObj::CUnicodeString>& names) const = 0;
	virtual void GetChildNames(ZObj::CArray<ZObj::CUnicodeString>& names) const = 0;
	// Stores the entry object itself at the path, creating missing nodes on the way; replaces an entry of
	// the same name. A null entry is an internal error.
	virtual void SetEntry(const ZObj::CUnicodeString& path, IMetadataEntry* entry) = 0;
	// Adds (or replaces) a child node under a name of this node.
	virtual void SetChild(const ZObj::CUnicodeString& name, IMetadata* child) = 0;
	// Removes the entry at the path when it is there.
	virtual void RemoveEntry(const ZObj::CUnicodeString& path) = 0;
	// Becomes a deep copy of the other node (entries copied, children copied recursively); null is an
	// internal error.
	virtual void CopyFrom(const IMetadata* other) = 0;
};

// "{id=" + the tag's low 16 bits in decimal + "}".
IMAGE_API ZObj::CUnicodeString FormatMetadataTagId(int tag);

} // namespace Image
