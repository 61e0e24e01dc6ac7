#include "PropertySetImpl.h"

#include <ZObj/File.h>

using ZObj::CArchive;
using ZObj::CPtr;
using ZObj::CUnicodeString;
using ZObj::IObject;

namespace {

// Class byte of version-0 archives that announces a GUID instead of a numbered standard class.
const int GuidClassMark = 255;
// Grow step of the memory file a value is serialised into.
const int ValueGrowBytes = 1024;

const ZObj::CSerializableClassRegistration<CPropertySetImpl> registration("Properties.StandalonePropertySet");

CUnicodeString readVersion0ClassName(CArchive& archive)
{
	const int mark = archive.readSimpleType<ZObj::uint8>();
	if (mark != GuidClassMark) {
		return CUnicodeString::Format(L"Zelt5StdPropertyClass%02X", mark);
	}
	const ZObj::uint32 data1 = archive.readSimpleType<ZObj::uint32>();
	const ZObj::uint16 data2 = archive.readSimpleType<ZObj::uint16>();
	const ZObj::uint16 data3 = archive.readSimpleType<ZObj::uint16>();
	ZObj::uint8 data4[8];
	archive.Read(data4, sizeof(data4));
	return CUnicodeString::Format(L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", data1, data2, data3, data4[0],
								  data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
}

} // namespace

CPropertySetImpl::CAbsentClassValue::CAbsentClassValue(const CUnicodeString& _className, const ZObj::uint8* bytes,
													   int count)
	: className(_className)
{
	data.SetSize(count);
	if (count > 0) {
		std::memcpy(data.GetPtr(), bytes, count);
	}
}

int CPropertySetImpl::find(const CUnicodeString& name) const
{
	for (int i = 0; i < entries.Size(); i++) {
		if (entries[i].Name == name) {
			return i;
		}
	}
	return -1;
}

CPtr<IObject> CPropertySetImpl::GetProperty(const CUnicodeString& name) const
{
	const int index = find(name);
	if (index < 0 || dynamic_cast<const CAbsentClassValue*>(entries[index].Value.Ptr()) != nullptr) {
		return nullptr;
	}
	return entries[index].Value;
}

CPtr<IObject> CPropertySetImpl::GetPropertyForChange(const CUnicodeString& name)
{
	return GetProperty(name);
}

bool CPropertySetImpl::GetAbsentProperty(const CUnicodeString& name, CUnicodeString& className,
										 ZObj::CArray<ZObj::uint8>& data) const
{
	const int index = find(name);
	if (index < 0) {
		return false;
	}
	const CAbsentClassValue* absent = dynamic_cast<const CAbsentClassValue*>(entries[index].Value.Ptr());
	if (absent == nullptr) {
		return false;
	}
	className = absent->ClassName();
	data.SetSize(absent->Data().Size());
	if (!data.IsEmpty()) {
		std::memcpy(data.GetPtr(), absent->Data().GetPtr(), data.Size());
	}
	return true;
}

void CPropertySetImpl::SetProperty(const CUnicodeString& name, IObject* value)
{
	ZOBJ_ASSERT(!name.IsEmpty());
	const int index = find(name);
	if (index >= 0) {
		if (value != nullptr) {
			entries[index].Value = value;
		} else {
			entries.DeleteAt(index);
		}
		return;
	}
	if (value != nullptr) {
		CEntry& entry = entries.Append();
		entry.Name = name;
		entry.Value = value;
	}
}

void CPropertySetImpl::GetPropertyNames(ZObj::CArray<CUnicodeString>& names) const
{
	names.DeleteAll();
	for (const CEntry& entry : entries) {
		names.Add(entry.Name);
	}
}

void CPropertySetImpl::CopyProperties(const IPropertySet* source)
{
	ZOBJ_ASSERT(source != nullptr);
	ZObj::CArray<CUnicodeString> names;
	source->GetPropertyNames(names);
	// Copies are made first, so copying a set into itself keeps its values.
	ZObj::CArray<CEntry> copies;
	for (const CUnicodeString& name : names) {
		CPtr<IObject> value = source->GetProperty(name);
		CPtr<IObject> copy;
		if (value.IsNull()) {
			CUnicodeString className;
			ZObj::CArray<ZObj::uint8> data;
			ZOBJ_ASSERT(source->GetAbsentProperty(name, className, data));
			copy = new CAbsentClassValue(className, data.GetPtr(), data.Size());
		} else if (!ZObj::GetObjectClassName(*value).IsEmpty()) {
			copy = ZObj::DoDuplicateObject(value);
		} else {
			continue;
		}
		CEntry& entry = copies.Append();
		entry.Name = name;
		entry.Value = copy;
	}
	entries.DeleteAll();
	for (CEntry& entry : copies) {
		entries.Add(std::move(entry));
	}
}

void CPropertySetImpl::Serialize(CArchive& archive)
{
	const int version = archive.SerializeVersion(CurrentVersion);
	if (archive.IsStoring()) {
		store(archive);
	} else {
		load(archive, version);
	}
}

void CPropertySetImpl::store(CArchive& archive) const
{
	ZOBJ_ASSERT(archive.IsStoring());
	for (const CEntry& entry : entries) {
		const CAbsentClassValue* absent = dynamic_cast<const CAbsentClassValue*>(entry.Value.Ptr());
		if (absent != nullptr) {
			archive << entry.Name << absent->ClassName().ToUtf8();
			archive.WriteSmallValue(absent->Data().Size());
			archive.Write(absent->Data().GetPtr(), absent->Data().Size());
			continue;
		}
		const ZObj::CString className = ZObj::GetObjectClassName(*entry.Value);
		if (className.IsEmpty()) {
			// Values of unregistered classes cannot be read back by anyone: they are not stored.
			continue;
		}
		ZObj::CMemoryFile memory(ValueGrowBytes);
		{
			CArchive valueArchive(&memory, CArchive::D_Store);
			entry.Value->Serialize(valueArchive);
			valueArchive.Close();
		}
		archive << entry.Name << className;
		archive.WriteSmallValue(memory.GetSize());
		archive.Write(memory.GetData(), memory.GetSize());
	}
	archive << CUnicodeString();
}

void CPropertySetImpl::load(CArchive& archive, int version)
{
	ZOBJ_ASSERT(archive.IsLoading());
	entries.DeleteAll();
	for (;;) {
		const CUnicodeString name = archive.ReadUnicodeString();
		if (name.IsEmpty()) {
			break;
		}
		CUnicodeString className;
		if (version >= 1) {
			const ZObj::CString narrow = archive.ReadString();
			className = CUnicodeString(narrow.Ptr(), narrow.Length(), ZObj::CP_UTF8_);
		} else {
			className = readVersion0ClassName(archive);
		}
		const int length = archive.ReadSmallValue();
		archive.CheckCount(length);
		ZObj::CArray<ZObj::uint8> bytes;
		bytes.SetSize(length);
		archive.Read(bytes.GetPtr(), length);
		const ZObj::CString narrowName = className.ToUtf8();
		CPtr<IObject> value;
		if (ZObj::IsRegisteredClassName(narrowName.Ptr())) {
			if (length < 1) {
				archive.ThrowBadArchive();
			}
			value = ZObj::DoCreateObject(narrowName.Ptr());
			// Only a class registered for archives has a stored form; services and editors made by the
			// same name would reach the default Serialize, which is no answer to forged data.
			if (value.IsNull() || ZObj::GetObjectClassName(*value) != narrowName) {
				archive.ThrowBadArchive();
			}
			ZObj::CMemoryFile memory(bytes.GetPtr(), length);
			memory.SetFileName(archive.GetName());
			CArchive valueArchive(&memory, CArchive::D_Load);
			value->Serialize(valueArchive);
		} else {
			value = new CAbsentClassValue(className, bytes.GetPtr(), length);
		}
		CEntry& entry = entries.Append();
		entry.Name = name;
		entry.Value = value;
	}
}
