#include "TestPropertySet.h"

#include <ZObj/Archive.h>

namespace ImageModelTest {

namespace {

class CIntegerValue : public ZObj::IObject {
public:
	int Value = 0;
	void Serialize(ZObj::CArchive& archive) override { archive.Serialize(Value); }
};

const ZObj::CSerializableClassRegistration<CIntegerValue> registration("Test.ImageModel.IntegerValue");

} // namespace

void SetValues(IPropertySet* set, const std::vector<int>& values)
{
	set->RemoveAllProperties();
	for (std::size_t i = 0; i < values.size(); i++) {
		ZObj::CPtr<CIntegerValue> value(new CIntegerValue());
		value->Value = values[i];
		set->SetProperty(ZObj::UnicodeStr(static_cast<int>(i)), value);
	}
}

std::vector<int> Values(const IPropertySet* set)
{
	ZObj::CArray<ZObj::CUnicodeString> names;
	set->GetPropertyNames(names);
	std::vector<int> result;
	for (const ZObj::CUnicodeString& name : names) {
		const CIntegerValue* value = dynamic_cast<const CIntegerValue*>(set->GetProperty(name).Ptr());
		result.push_back(value != nullptr ? value->Value : -1);
	}
	return result;
}

} // namespace ImageModelTest
