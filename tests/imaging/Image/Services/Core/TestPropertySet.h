#pragma once
// Property sets of the image model tests: the library's own set holding numbered integer values.

#include <Interfaces/Implementations/PropertySetImpl.h>

#include <vector>

namespace ImageModelTest {

typedef CPropertySetImpl CTestPropertySet;

// Replaces the set's entries by the values, named "0", "1", ... in order.
void SetValues(IPropertySet* set, const std::vector<int>& values);
// The values of a set filled by SetValues.
std::vector<int> Values(const IPropertySet* set);

} // namespace ImageModelTest
