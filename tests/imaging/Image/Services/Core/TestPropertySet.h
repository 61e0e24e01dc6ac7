#pragma once

#include <Image/PropertySet.h>

#include <vector>

namespace ImageModelTest {

class CTestPropertySet : public IPropertySet {
public:
	std::vector<int> Values;
	void CopyFrom(const IPropertySet* other) override;
	void Serialize(ZObj::CArchive& archive) override;
};

} // namespace ImageModelTest
