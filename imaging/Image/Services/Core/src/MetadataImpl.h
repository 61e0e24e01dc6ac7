#pragma once
// The plain metadata node and entry. A node keeps its entries and children by name in insertion order;
// trees are small, so lookups walk the arrays.

#include <Image/Metadata.h>

namespace Image {

class CMetadataEntry : public IMetadataEntry {
public:
	CMetadataEntry();

	int GetType() const override { return type; }
	int GetCount() const override;
	bool GetValue(ZObj::int64& value) const override;
	bool GetValue(ZObj::CUnicodeString& value) const override;
	bool GetValue(ZObj::rational& value) const override;
	bool GetDoubleValue(double& value) const override;
	void SetValue(ZObj::int64 value, int type) override;
	void SetValue(const ZObj::rational& value, int type) override;
	void SetValue(const ZObj::CUnicodeString& value, int type = MT_Text) override;
	void SetDoubleValue(double value, int type) override;
	void SetBytes(const ZObj::uint8* bytes, int count) override;
	const ZObj::uint8* GetBytes(int& count) const override;
	ZObj::CPtr<IMetadataEntry> Clone() const override;

	void Serialize(ZObj::CArchive& archive) override;

	static bool IsIntegerType(int type);
	static bool IsRationalType(int type) { return type == MT_Rational || type == MT_SignedRational; }
	static bool IsFloatingType(int type) { return type == MT_Float || type == MT_Double; }

private:
	int type;
	ZObj::CArray<ZObj::int64> integers;
	ZObj::CArray<ZObj::rational> rationals;
	ZObj::CArray<double> reals;
	ZObj::CArray<ZObj::uint8> bytes;
	ZObj::CUnicodeString text;

	void clear();
};

class CMetadata : public IMetadata {
public:
	CMetadata();

	ZObj::CPtr<IMetadataEntry> GetEntry(const ZObj::CUnicodeString& path) const override;
	ZObj::CPtr<IMetadata> GetChild(const ZObj::CUnicodeString& path) const override;
	void GetEntryNames(ZObj::CArray<ZObj::CUnicodeString>& names) const override;
	void GetChildNames(ZObj::CArray<ZObj::CUnicodeString>& names) const override;
	void SetEntry(const ZObj::CUnicodeString& path, IMetadataEntry* entry) override;
	void SetChild(const ZObj::CUnicodeString& name, IMetadata* child) override;
	void RemoveEntry(const ZObj::CUnicodeString& path) override;
	void CopyFrom(const IMetadata* other) override;

	void Serialize(ZObj::CArchive& archive) override;

protected:
	// The stored entry of this node's own tree, without derived answers.
	ZObj::CPtr<IMetadataEntry> findStoredEntry(const ZObj::CUnicodeString& path) const;

private:
	struct CNamedEntry {
		ZObj::CUnicodeString Name;
		ZObj::CPtr<IMetadataEntry> Entry;
	};
	struct CNamedChild {
		ZObj::CUnicodeString Name;
		ZObj::CPtr<IMetadata> Child;
	};
	ZObj::CArray<CNamedEntry> entries;
	ZObj::CArray<CNamedChild> children;

	int findEntry(const ZObj::CUnicodeString& name) const;
	int findChild(const ZObj::CUnicodeString& name) const;
};

} // namespace Image
