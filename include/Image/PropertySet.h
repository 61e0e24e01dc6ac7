#pragma once
// The property set: an ordered list of named values that image information and image documents carry.
//
// Values are counted foundation objects. Implementations are registered with the object factory (image
// information is written into archives by class name); "Properties.StandalonePropertySet" names the
// library's own set.

#include "ImageApi.h"

#include <ZObj/Array.h>
#include <ZObj/Object.h>
#include <ZObj/UnicodeString.h>

class IMAGE_API IPropertySet : public virtual ZObj::IObject {
public:
	// The value of the first entry of that name (case-sensitive); null when there is none or when the value
	// belongs to a class this process does not register.
	virtual ZObj::CPtr<ZObj::IObject> GetProperty(const ZObj::CUnicodeString& name) const = 0;
	// The same value, taken to be changed by the caller (documents then write their properties again).
	virtual ZObj::CPtr<ZObj::IObject> GetPropertyForChange(const ZObj::CUnicodeString& name) = 0;
	// For a value of an unregistered class: its class name and stored bytes, and true; false otherwise,
	// with the outputs untouched.
	virtual bool GetAbsentProperty(const ZObj::CUnicodeString& name, ZObj::CUnicodeString& className,
								   ZObj::CArray<ZObj::uint8>& data) const = 0;
	// Replaces the value in place, appends a new entry, or (null value) removes the entry. An empty name is
	// an internal error.
	virtual void SetProperty(const ZObj::CUnicodeString& name, ZObj::IObject* value) = 0;
	virtual bool HasProperties() const = 0;
	// Empties the array, then appends every name in entry order.
	virtual void GetPropertyNames(ZObj::CArray<ZObj::CUnicodeString>& names) const = 0;
	// Replaces every entry with a copy of the other set's: registered values duplicated, values of
	// unregistered classes kept as their bytes. A null source is an internal error.
	virtual void CopyProperties(const IPropertySet* source) = 0;
	virtual void RemoveAllProperties() = 0;
};
