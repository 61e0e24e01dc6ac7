#pragma once
// The library's metadata node and entry, and their stored form.
//
// Stored form (every count and 8-byte value little-endian; version words and the kind as small values):
//   node:  version 0, int32 entry count, that many (name, entry record), int32 child count, that many
//          (name, node record). Records come in hash-map order; a reader accepts any order, a later
//          record replaces an earlier one of the same name, and a negative count reads as none.
//   entry: version 0, kind; unless the kind is 0, an int32 value count (at least 1; for bytes the number
//          of bytes) and the values: int64 for integers, strings, rationals, one byte per byte, doubles.
// Loading checks every count against the bytes the archive still holds and refuses nodes nested deeper
// than MaxLoadedNodeDepth, so a forged archive is "ERR_BAD_ARCHIVE" and never a huge allocation or a
// stack overflow.

#include <Image/Metadata.h>

#include <ZObj/Archive.h>
#include <ZObj/Map.h>

namespace Image {

class CMetadataEntry : public IMetadataEntry {
public:
	CMetadataEntry();
	// An independent copy of any entry, read through its interface. A kind outside 0 to 12 is an internal
	// error.
	explicit CMetadataEntry(const IMetadataEntry* source);
	CMetadataEntry(const CMetadataEntry&) = delete;
	CMetadataEntry& operator=(const CMetadataEntry&) = delete;
	~CMetadataEntry() override;

	TMetadataEntryType GetType() const override { return kind; }
	int GetCount() const override { return count; }

	bool GetInteger(ZObj::int64& value) const override;
	bool GetString(ZObj::CUnicodeString& value) const override;
	bool GetRational(ZObj::rational& value) const override;
	bool GetDouble(double& value) const override;
	bool GetIntegers(ZObj::CArray<ZObj::int64>& values) const override;
	bool GetStrings(ZObj::CArray<ZObj::CUnicodeString>& values) const override;
	bool GetRationals(ZObj::CArray<ZObj::rational>& values) const override;
	bool GetDoubles(ZObj::CArray<double>& values) const override;
	bool GetBytes(ZObj::CArray<ZObj::uint8>& bytes) const override;

	void SetInteger(ZObj::int64 value, TMetadataEntryType kind) override;
	void SetRational(const ZObj::rational& value, TMetadataEntryType kind) override;
	void SetDouble(double value, TMetadataEntryType kind) override;
	void SetString(const ZObj::CUnicodeString& value, TMetadataEntryType kind) override;
	void SetIntegers(const ZObj::CArray<ZObj::int64>& values, TMetadataEntryType kind) override;
	void SetRationals(const ZObj::CArray<ZObj::rational>& values, TMetadataEntryType kind) override;
	void SetDoubles(const ZObj::CArray<double>& values, TMetadataEntryType kind) override;
	void SetStrings(const ZObj::CArray<ZObj::CUnicodeString>& values, TMetadataEntryType kind) override;
	void SetBytes(const ZObj::uint8* bytes, int length, TMetadataEntryType kind) override;

	void Serialize(ZObj::CArchive& archive) override;

	// Frees the values; the entry is then empty (MET_None, count 0).
	void ReleaseValue();

	static bool IsIntegerKind(int kind);
	static bool IsUnsignedIntegerKind(int kind) { return kind == MET_Byte || kind == MET_Short || kind == MET_Long; }
	static bool IsRationalKind(int kind) { return kind == MET_Rational || kind == MET_SRational; }
	static bool IsFloatingKind(int kind) { return kind == MET_Float || kind == MET_Double; }

private:
	TMetadataEntryType kind;
	int count;
	// Only the array of the kind's family holds values; the others stay empty.
	ZObj::CArray<ZObj::int64> integers;
	ZObj::CArray<ZObj::CUnicodeString> strings;
	ZObj::CArray<ZObj::rational> rationals;
	ZObj::CArray<double> doubles;
	ZObj::CArray<ZObj::uint8> bytes;

	void store(ZObj::CArchive& archive) const;
	void load(ZObj::CArchive& archive);
};

// Splits a metadata path at its first "/" (one leading "/" ignored): "a/b/c" gives "a" and "b/c"; a path
// without a separator gives an empty first name and the path as the rest.
void SplitMetadataPath(const ZObj::CUnicodeString& path, ZObj::CUnicodeString& first, ZObj::CUnicodeString& rest);

class CMetadata : public IMetadata {
public:
	// Trees of real images are a few levels deep; a forged archive could nest node records until the
	// stack runs out. The root counts as level 1. Storing refuses deeper trees too, so that everything
	// stored can be loaded back.
	static const int MaxLoadedNodeDepth = 64;

	CMetadata();
	CMetadata(const CMetadata&) = delete;
	CMetadata& operator=(const CMetadata&) = delete;
	~CMetadata() override;

	ZObj::CPtr<IMetadataEntry> GetEntry(const ZObj::CUnicodeString& path) const override;
	ZObj::CPtr<IMetadata> GetMetadata(const ZObj::CUnicodeString& path) const override;
	void GetEntryNames(ZObj::CArray<ZObj::CUnicodeString>& names, bool recursive) const override;
	void GetMetadataNames(ZObj::CArray<ZObj::CUnicodeString>& names, bool recursive) const override;
	void SetEntry(const ZObj::CUnicodeString& path, IMetadataEntry* entry) override;
	void SetMetadata(const ZObj::CUnicodeString& path, IMetadata* node) override;
	void DeleteEntry(const ZObj::CUnicodeString& path) override;
	void CopyFrom(const IMetadata* source) override;

	void Serialize(ZObj::CArchive& archive) override;

	// Releases all entries and all children.
	void DeleteAll();

private:
	ZObj::CMap<ZObj::CUnicodeString, ZObj::CPtr<IMetadataEntry>> entries;
	ZObj::CMap<ZObj::CUnicodeString, ZObj::CPtr<IMetadata>> children;

	// The direct child of that name, or null; a name holding "/" is an internal error.
	IMetadata* findChild(const ZObj::CUnicodeString& name) const;
	// The direct child of that name, created (as a plain node, attached through SetMetadata) when missing.
	ZObj::CPtr<IMetadata> childForSetter(const ZObj::CUnicodeString& name);
	void store(ZObj::CArchive& archive, int depth) const;
	void load(ZObj::CArchive& archive, int depth);
};

} // namespace Image
