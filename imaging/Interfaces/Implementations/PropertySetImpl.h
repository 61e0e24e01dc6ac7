#pragma once
// CPropertySetImpl: the library's property set ("Properties.StandalonePropertySet"). Entries keep their
// insertion order. Values of classes this process does not register are kept as their stored bytes
// (CAbsentClassValue) and written back unchanged, so a set survives a round trip through a process that
// does not know all of its values.
//
// Archive form (version 1): per entry the name (wide string, never empty), the value's class name (narrow
// string), the byte count as a small value and the bytes of the value's own archive; an empty name ends the
// set. Version 0 stored the class as one byte k ("Zelt5StdPropertyClass%02X") or, for k = 255, a GUID.

#include <Image/PropertySet.h>

#include <ZObj/Archive.h>

class CPropertySetImpl : public IPropertySet {
public:
	static const int CurrentVersion = 1;

	// A value whose class is not registered here: its class name and serialised bytes as stored.
	class CAbsentClassValue : public ZObj::IObject {
	public:
		CAbsentClassValue(const ZObj::CUnicodeString& _className, const ZObj::uint8* bytes, int count);
		const ZObj::CUnicodeString& ClassName() const { return className; }
		const ZObj::CArray<ZObj::uint8>& Data() const { return data; }

	private:
		ZObj::CUnicodeString className;
		ZObj::CArray<ZObj::uint8> data;
	};

	ZObj::CPtr<ZObj::IObject> GetProperty(const ZObj::CUnicodeString& name) const override;
	ZObj::CPtr<ZObj::IObject> GetPropertyForChange(const ZObj::CUnicodeString& name) override;
	bool GetAbsentProperty(const ZObj::CUnicodeString& name, ZObj::CUnicodeString& className,
						   ZObj::CArray<ZObj::uint8>& data) const override;
	void SetProperty(const ZObj::CUnicodeString& name, ZObj::IObject* value) override;
	bool HasProperties() const override { return !entries.IsEmpty(); }
	void GetPropertyNames(ZObj::CArray<ZObj::CUnicodeString>& names) const override;
	void CopyProperties(const IPropertySet* source) override;
	void RemoveAllProperties() override { entries.DeleteAll(); }

	void Serialize(ZObj::CArchive& archive) override;
	// Loading when the set's version value has already been read (archives that held the set inline, where
	// the version also marked the form).
	void LoadAfterVersion(ZObj::CArchive& archive, int version) { load(archive, version); }

private:
	struct CEntry {
		ZObj::CUnicodeString Name;
		ZObj::CPtr<ZObj::IObject> Value;
	};
	ZObj::CArray<CEntry> entries;

	int find(const ZObj::CUnicodeString& name) const;
	void store(ZObj::CArchive& archive) const;
	void load(ZObj::CArchive& archive, int version);
};
