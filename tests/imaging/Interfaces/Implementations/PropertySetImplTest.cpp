#include "../../Image/Services/Core/ImageModelTestTools.h"
#include "../../Image/Services/Core/TestPropertySet.h"

#include <Interfaces/Implementations/PropertySetImpl.h>

using ImageModelTest::CBytes;
using ImageModelTest::Load;
using ImageModelTest::SetValues;
using ImageModelTest::Store;
using ImageModelTest::Values;
using ZObj::CPtr;
using ZObj::CUnicodeString;

namespace {

std::vector<std::string> names(const IPropertySet& set)
{
	ZObj::CArray<CUnicodeString> list;
	set.GetPropertyNames(list);
	std::vector<std::string> result;
	for (const CUnicodeString& name : list) {
		result.push_back(name.ToUtf8().Ptr());
	}
	return result;
}

// A version-1 set of one entry whose value class no process registers.
std::vector<ZObj::uint8> absentValueArchive()
{
	CBytes bytes;
	bytes.Small(1).Small(4);
	for (char ch : std::string("name")) {
		bytes.Byte(ch);
	}
	bytes.Small(7);
	for (char ch : std::string("No.Such")) {
		bytes.Byte(ch);
	}
	bytes.Small(3).Byte(0xAA).Byte(0xBB).Byte(0xCC).Small(0);
	return bytes.Data;
}

} // namespace

TEST(PropertySet, EntriesKeepTheirPlaceWhenReplacedOrNeighboursRemoved)
{
	CPtr<CPropertySetImpl> set(new CPropertySetImpl());
	SetValues(set, {10, 11, 12});
	CPtr<ZObj::IObject> first = set->GetProperty(L"0");
	set->SetProperty(L"0", set->GetProperty(L"2"));
	EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), names(*set));
	EXPECT_EQ((std::vector<int>{12, 11, 12}), Values(set));
	set->SetProperty(L"1", nullptr);
	EXPECT_EQ((std::vector<std::string>{"0", "2"}), names(*set));
	set->SetProperty(L"missing", nullptr);
	EXPECT_EQ(2, static_cast<int>(names(*set).size()));
	EXPECT_INTERNAL_ERROR(set->SetProperty(L"", first));
	EXPECT_TRUE(set->GetProperty(L"missing").IsNull());
	set->RemoveAllProperties();
	EXPECT_FALSE(set->HasProperties());
}

TEST(PropertySet, StoredFormRoundTripsAndEmptySetIsVersionAndEndMark)
{
	CPtr<CPropertySetImpl> empty(new CPropertySetImpl());
	EXPECT_EQ((std::vector<ZObj::uint8>{1, 0}), Store([&](ZObj::CArchive& a) { empty->Serialize(a); }));

	CPtr<CPropertySetImpl> set(new CPropertySetImpl());
	SetValues(set, {5, -7});
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& a) { set->Serialize(a); });
	CPtr<CPropertySetImpl> back(new CPropertySetImpl());
	Load(bytes, [&](ZObj::CArchive& a) { back->Serialize(a); });
	EXPECT_EQ((std::vector<int>{5, -7}), Values(back));
	EXPECT_EQ(bytes, Store([&](ZObj::CArchive& a) { back->Serialize(a); }));
}

TEST(PropertySet, ValuesOfUnknownClassesAreKeptAsBytesAndWrittenBackUnchanged)
{
	const std::vector<ZObj::uint8> stored = absentValueArchive();
	CPtr<CPropertySetImpl> set(new CPropertySetImpl());
	Load(stored, [&](ZObj::CArchive& a) { set->Serialize(a); });
	EXPECT_TRUE(set->GetProperty(L"name").IsNull());
	CUnicodeString className;
	ZObj::CArray<ZObj::uint8> data;
	ASSERT_TRUE(set->GetAbsentProperty(L"name", className, data));
	EXPECT_EQ(CUnicodeString(L"No.Such"), className);
	ASSERT_EQ(3, data.Size());
	EXPECT_EQ(0xCC, data[2]);
	EXPECT_EQ(stored, Store([&](ZObj::CArchive& a) { set->Serialize(a); }));

	// Copies keep such values too.
	CPtr<CPropertySetImpl> copy(new CPropertySetImpl());
	copy->CopyProperties(set);
	EXPECT_EQ(stored, Store([&](ZObj::CArchive& a) { copy->Serialize(a); }));
}

TEST(PropertySet, CopiesDuplicateRegisteredValues)
{
	CPtr<CPropertySetImpl> source(new CPropertySetImpl());
	SetValues(source, {1, 2});
	CPtr<CPropertySetImpl> copy(new CPropertySetImpl());
	SetValues(copy, {9, 9, 9});
	copy->CopyProperties(source);
	EXPECT_EQ((std::vector<int>{1, 2}), Values(copy));
	EXPECT_NE(source->GetProperty(L"0").Ptr(), copy->GetProperty(L"0").Ptr());
	EXPECT_INTERNAL_ERROR(copy->CopyProperties(nullptr));
}

TEST(PropertySet, Version0ClassNamesAreNumberedOrGuids)
{
	struct CCase {
		std::vector<int> classField;
		const wchar_t* expected;
	};
	const CCase cases[] = {
		{{3}, L"Zelt5StdPropertyClass03"},
		{{0xFE}, L"Zelt5StdPropertyClassFE"},
		{{255, 0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8},
		 L"{12345678-9ABC-DEF0-0102-030405060708}"},
	};
	for (const CCase& test : cases) {
		CBytes bytes;
		bytes.Small(0).Small(1).Byte('p');
		for (int value : test.classField) {
			bytes.Byte(value);
		}
		bytes.Small(1).Byte(0x55).Small(0);
		CPtr<CPropertySetImpl> set(new CPropertySetImpl());
		Load(bytes.Data, [&](ZObj::CArchive& a) { set->Serialize(a); });
		CUnicodeString className;
		ZObj::CArray<ZObj::uint8> data;
		ASSERT_TRUE(set->GetAbsentProperty(L"p", className, data));
		EXPECT_EQ(CUnicodeString(test.expected), className);
	}
}

TEST(PropertySet, DamagedArchivesAreRefused)
{
	std::vector<ZObj::uint8> truncated = absentValueArchive();
	truncated.resize(truncated.size() - 3);
	// A registered class with no bytes cannot have written itself.
	CBytes empty;
	empty.Small(1).Small(1).Byte('n');
	const std::string registered = "Test.ImageModel.IntegerValue";
	empty.Small(static_cast<int>(registered.size()));
	for (char ch : registered) {
		empty.Byte(ch);
	}
	empty.Small(0).Small(0);
	CBytes huge;
	huge.Small(1).Small(1).Byte('n').Small(1).Byte('X').Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0x7F);
	// A class made by name that has no stored form (a service).
	CBytes service;
	service.Small(1).Small(1).Byte('n');
	const std::string serviceName = "Image.ZipServices";
	service.Small(static_cast<int>(serviceName.size()));
	for (char ch : serviceName) {
		service.Byte(ch);
	}
	service.Small(1).Byte(0).Small(0);
	for (const std::vector<ZObj::uint8>& bytes : {truncated, empty.Data, huge.Data, service.Data}) {
		CPtr<CPropertySetImpl> set(new CPropertySetImpl());
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(bytes, [&](ZObj::CArchive& a) { set->Serialize(a); }));
	}
}
