// The factory name the image information copies property sets through is registered by no library; the
// tests register a plain set of named integers under it.

#include "TestPropertySet.h"

#include <ZObj/Archive.h>

namespace ImageModelTest {

void CTestPropertySet::CopyFrom(const IPropertySet* other)
{
	const CTestPropertySet* source = dynamic_cast<const CTestPropertySet*>(other);
	ZOBJ_ASSERT(source != nullptr);
	Values = source->Values;
}

void CTestPropertySet::Serialize(ZObj::CArchive& archive)
{
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(Values.size());
		for (int value : Values) {
			archive << static_cast<ZObj::int32>(value);
		}
		return;
	}
	ZObj::int32 count = 0;
	archive >> count;
	archive.CheckCount(count, 4);
	Values.assign(count, 0);
	for (int& value : Values) {
		archive >> value;
	}
}

namespace {
ZObj::CSerializableClassRegistration<CTestPropertySet> registration("Properties.StandalonePropertySet");
}

} // namespace ImageModelTest
