#include "ImageIOTestTools.h"

#include "Image/Libraries/ImageIO/Metadata.h"

#include <ZObj/Archive.h>
#include <ZObj/File.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

using Image::CMetadata;
using Image::CMetadataEntry;
using Image::IMetadata;
using Image::IMetadataEntry;
using Image::TMetadataEntryType;
using ZObj::CArray;
using ZObj::CPtr;
using ZObj::CUnicodeString;
using ZObj::int64;
using ZObj::rational;
using ZObj::uint8;

namespace {

// The dynamic type of an object a call returned (Clang warns when typeid's operand calls a function).
template <class T> const std::type_info& DynamicType(const T* object)
{
	return typeid(*object);
}

// Stored records written from the documented byte form: little-endian 32- and 64-bit numbers, small values
// seven bits a byte from the lowest, strings as their UTF-8 byte length and bytes.
struct CRecord {
	std::vector<uint8> Data;
	CRecord& Byte(uint8 value)
	{
		Data.push_back(value);
		return *this;
	}
	CRecord& Small(ZObj::uint32 value)
	{
		while (value >= 0x80) {
			Data.push_back(static_cast<uint8>(value | 0x80));
			value >>= 7;
		}
		Data.push_back(static_cast<uint8>(value));
		return *this;
	}
	CRecord& Int(ZObj::int32 value) { return raw(&value, 4); }
	CRecord& Int64(int64 value) { return raw(&value, 8); }
	CRecord& Double(double value) { return raw(&value, 8); }
	CRecord& Str(const std::string& utf8)
	{
		Small(static_cast<ZObj::uint32>(utf8.size()));
		Data.insert(Data.end(), utf8.begin(), utf8.end());
		return *this;
	}
	CRecord& Append(const CRecord& other)
	{
		Data.insert(Data.end(), other.Data.begin(), other.Data.end());
		return *this;
	}

private:
	CRecord& raw(const void* value, int size)
	{
		static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the records are built in host order");
		const uint8* bytes = static_cast<const uint8*>(value);
		Data.insert(Data.end(), bytes, bytes + size);
		return *this;
	}
};

std::vector<uint8> store(ZObj::IObject* object)
{
	ZObj::CMemoryFile file;
	{
		ZObj::CArchive archive(&file, ZObj::CArchive::D_Store);
		object->Serialize(archive);
		archive.Close();
	}
	return std::vector<uint8>(file.GetData(), file.GetData() + file.GetSize());
}

void load(const std::vector<uint8>& bytes, ZObj::IObject* object)
{
	ZObj::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
	file.SetFileName(L"metadata.rezez");
	ZObj::CArchive archive(&file, ZObj::CArchive::D_Load);
	object->Serialize(archive);
}

template <class T> CArray<T> arrayOf(std::initializer_list<T> values)
{
	CArray<T> result;
	for (const T& value : values) {
		result.Add(value);
	}
	return result;
}

CPtr<IMetadataEntry> integerEntry(int64 value, TMetadataEntryType kind = Image::MET_SLong)
{
	CPtr<IMetadataEntry> entry(new CMetadataEntry());
	entry->SetInteger(value, kind);
	return entry;
}

int64 integerAt(const IMetadata* node, const wchar_t* path)
{
	CPtr<IMetadataEntry> entry = node->GetEntry(path);
	int64 value = -999;
	EXPECT_FALSE(entry.IsNull()) << path;
	if (!entry.IsNull()) {
		EXPECT_TRUE(entry->GetInteger(value)) << path;
	}
	return value;
}

std::vector<std::wstring> toVector(const CArray<CUnicodeString>& names)
{
	std::vector<std::wstring> result;
	for (const CUnicodeString& name : names) {
		result.push_back(name.Ptr());
	}
	return result;
}

std::vector<std::wstring> entryNames(const IMetadata* node, bool recursive)
{
	CArray<CUnicodeString> names;
	names.Add(L"stale");
	node->GetEntryNames(names, recursive);
	return toVector(names);
}

std::vector<std::wstring> childNames(const IMetadata* node, bool recursive)
{
	CArray<CUnicodeString> names;
	names.Add(L"stale");
	node->GetMetadataNames(names, recursive);
	return toVector(names);
}

// Every entry of the tree with its kind, count and values, one line each, in listing order.
std::wstring describe(const IMetadata* node)
{
	std::wstring text;
	CArray<CUnicodeString> names;
	node->GetEntryNames(names, true);
	for (const CUnicodeString& name : names) {
		CPtr<IMetadataEntry> entry = node->GetEntry(name);
		text += std::wstring(name.Ptr()) + L":" + std::to_wstring(entry->GetType()) + L"/" +
				std::to_wstring(entry->GetCount()) + L"=";
		CArray<int64> integers;
		CArray<CUnicodeString> strings;
		CArray<rational> rationals;
		CArray<double> doubles;
		CArray<uint8> bytes;
		if (entry->GetIntegers(integers)) {
			for (const int64 value : integers) {
				text += std::to_wstring(value) + L",";
			}
		} else if (entry->GetStrings(strings)) {
			for (const CUnicodeString& value : strings) {
				text += std::wstring(L"'") + value.Ptr() + L"',";
			}
		} else if (entry->GetRationals(rationals)) {
			for (const rational& value : rationals) {
				text += std::to_wstring(value.Numerator()) + L"/" + std::to_wstring(value.Denominator()) + L",";
			}
		} else if (entry->GetDoubles(doubles)) {
			for (const double value : doubles) {
				text += std::to_wstring(value) + L",";
			}
		} else if (entry->GetBytes(bytes)) {
			for (const uint8 value : bytes) {
				text += std::to_wstring(value) + L",";
			}
		}
		text += L"\n";
	}
	for (const std::wstring& child : childNames(node, true)) {
		text += L"node " + child + L"\n";
	}
	return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Tag names

TEST(MetadataTagId, FormatAndParse)
{
	EXPECT_TRUE(Image::FormatMetadataTagId(0) == L"{id=0}");
	EXPECT_TRUE(Image::FormatMetadataTagId(274) == L"{id=274}");
	EXPECT_TRUE(Image::FormatMetadataTagId(65535) == L"{id=65535}");
	for (const int tag : {0, 274, 37386, 65535}) {
		EXPECT_EQ(tag, Image::ParseMetadataTagId(Image::FormatMetadataTagId(static_cast<ZObj::uint16>(tag))));
	}
	const struct {
		const wchar_t* Name;
		int Expected;
	} cases[] = {{L"{id=274}", 274}, {L"{id=}", -1},   {L"{ID=274}", -1}, {L"{id=274", -1}, {L"{id=65536}", -1},
				 {L"{id=x1}", -1},	 {L"id=274}", -1}, {L"{id=7}", 7},	  {L"", -1},		{L"{id=-1}", -1}};
	for (const auto& c : cases) {
		EXPECT_EQ(c.Expected, Image::ParseMetadataTagId(c.Name)) << c.Name;
	}
}

// ---------------------------------------------------------------------------------------------------------
// Entries

TEST(MetadataEntry, NewEntryIsEmpty)
{
	CMetadataEntry entry;
	EXPECT_EQ(Image::MET_None, entry.GetType());
	EXPECT_EQ(0, entry.GetCount());
	int64 integer = 0;
	CUnicodeString text;
	rational fraction;
	double real = 0;
	CArray<int64> integers;
	CArray<CUnicodeString> strings;
	CArray<rational> rationals;
	CArray<double> doubles;
	CArray<uint8> bytes;
	EXPECT_FALSE(entry.GetInteger(integer) || entry.GetString(text) || entry.GetRational(fraction) ||
				 entry.GetDouble(real) || entry.GetIntegers(integers) || entry.GetStrings(strings) ||
				 entry.GetRationals(rationals) || entry.GetDoubles(doubles) || entry.GetBytes(bytes));
}

TEST(MetadataEntry, ValuesOfEachFamily)
{
	CMetadataEntry entry;
	entry.SetIntegers(arrayOf<int64>({5, 7}), Image::MET_SShort);
	EXPECT_EQ(Image::MET_SShort, entry.GetType());
	EXPECT_EQ(2, entry.GetCount());
	int64 first = 0;
	EXPECT_TRUE(entry.GetInteger(first));
	EXPECT_EQ(5, first);
	CArray<int64> integers;
	integers.Add(99);
	integers.Add(98);
	integers.Add(97);
	EXPECT_TRUE(entry.GetIntegers(integers));
	EXPECT_TRUE(integers == arrayOf<int64>({5, 7}));
	double real = 0;
	CUnicodeString text;
	EXPECT_FALSE(entry.GetDouble(real));
	EXPECT_FALSE(entry.GetString(text));

	// No width check: a byte may hold 300; a float keeps double precision.
	entry.SetInteger(300, Image::MET_Byte);
	EXPECT_TRUE(entry.GetInteger(first));
	EXPECT_EQ(300, first);
	entry.SetDouble(0.1, Image::MET_Float);
	EXPECT_TRUE(entry.GetDouble(real));
	EXPECT_EQ(0.1, real);
	EXPECT_EQ(1, entry.GetCount());

	// Setting another family replaces the value and the kind.
	entry.SetStrings(arrayOf<CUnicodeString>({L"a", L"bc"}), Image::MET_Ascii);
	EXPECT_FALSE(entry.GetDouble(real));
	EXPECT_TRUE(entry.GetString(text));
	EXPECT_TRUE(text == L"a");
	CArray<CUnicodeString> strings;
	EXPECT_TRUE(entry.GetStrings(strings));
	EXPECT_EQ(2, strings.Size());
	EXPECT_TRUE(strings[1] == L"bc");

	entry.SetRationals(arrayOf<rational>({rational(1, 3), rational(-2, 5)}), Image::MET_SRational);
	rational fraction;
	EXPECT_TRUE(entry.GetRational(fraction));
	EXPECT_EQ(rational(1, 3), fraction);
	CArray<rational> rationals;
	EXPECT_TRUE(entry.GetRationals(rationals));
	EXPECT_TRUE(rationals == arrayOf<rational>({rational(1, 3), rational(-2, 5)}));

	entry.SetDoubles(arrayOf<double>({1.5, -2.25}), Image::MET_Double);
	CArray<double> doubles;
	EXPECT_TRUE(entry.GetDoubles(doubles));
	EXPECT_TRUE(doubles == arrayOf<double>({1.5, -2.25}));

	// Bytes: the count stays 0, the byte array carries the length.
	const uint8 data[] = {0, 255, 16};
	entry.SetBytes(data, 3, Image::MET_Bytes);
	EXPECT_EQ(Image::MET_Bytes, entry.GetType());
	EXPECT_EQ(0, entry.GetCount());
	CArray<uint8> bytes;
	EXPECT_TRUE(entry.GetBytes(bytes));
	EXPECT_TRUE(bytes == arrayOf<uint8>({0, 255, 16}));
	EXPECT_FALSE(entry.GetIntegers(integers));
	EXPECT_TRUE(integers == arrayOf<int64>({5, 7}));

	entry.ReleaseValue();
	EXPECT_EQ(Image::MET_None, entry.GetType());
	EXPECT_FALSE(entry.GetBytes(bytes));
}

TEST(MetadataEntry, MisusedSettersRaiseAndKeepTheValue)
{
	const uint8 byte = 1;
	const std::function<void(CMetadataEntry&)> misuses[] = {
		[](CMetadataEntry& e) { e.SetInteger(-1, Image::MET_Long); },
		[](CMetadataEntry& e) { e.SetInteger(-1, Image::MET_Byte); },
		[](CMetadataEntry& e) { e.SetInteger(-1, Image::MET_Short); },
		[](CMetadataEntry& e) { e.SetInteger(1, Image::MET_Float); },
		[](CMetadataEntry& e) { e.SetInteger(1, Image::MET_None); },
		[](CMetadataEntry& e) { e.SetRational(rational(-1, 2), Image::MET_Rational); },
		[](CMetadataEntry& e) { e.SetRational(rational(1, 2), Image::MET_SLong); },
		[](CMetadataEntry& e) { e.SetDouble(1.0, Image::MET_SRational); },
		[](CMetadataEntry& e) { e.SetString(L"x", Image::MET_Bytes); },
		[](CMetadataEntry& e) { e.SetIntegers(CArray<int64>(), Image::MET_SLong); },
		[](CMetadataEntry& e) {
			e.SetIntegers(arrayOf<int64>({3, -1}), Image::MET_Short);
		},
		[](CMetadataEntry& e) { e.SetRationals(CArray<rational>(), Image::MET_SRational); },
		[](CMetadataEntry& e) {
			e.SetRationals(arrayOf<rational>({rational(1), rational(-1)}), Image::MET_Rational);
		},
		[](CMetadataEntry& e) { e.SetDoubles(CArray<double>(), Image::MET_Double); },
		[](CMetadataEntry& e) { e.SetStrings(CArray<CUnicodeString>(), Image::MET_Ascii); },
		[](CMetadataEntry& e) { e.SetStrings(arrayOf<CUnicodeString>({L"x"}), Image::MET_SByte); },
		[&](CMetadataEntry& e) { e.SetBytes(&byte, 0, Image::MET_Bytes); },
		[&](CMetadataEntry& e) { e.SetBytes(&byte, 1, Image::MET_Byte); },
		[](CMetadataEntry& e) { e.SetBytes(nullptr, 1, Image::MET_Bytes); },
	};
	for (std::size_t i = 0; i < sizeof(misuses) / sizeof(misuses[0]); i++) {
		CMetadataEntry entry;
		entry.SetIntegers(arrayOf<int64>({4, 2}), Image::MET_SShort);
		EXPECT_INTERNAL(misuses[i](entry)) << i;
		CArray<int64> values;
		EXPECT_TRUE(entry.GetIntegers(values)) << i;
		EXPECT_TRUE(values == arrayOf<int64>({4, 2})) << i;
		EXPECT_EQ(Image::MET_SShort, entry.GetType()) << i;
	}

	// Signed kinds take any value; an unsigned rational takes a negative denominator only as the foundation
	// keeps it, with the sign moved into the numerator.
	CMetadataEntry entry;
	EXPECT_NO_ERROR(entry.SetInteger(-1, Image::MET_SLong));
	EXPECT_NO_ERROR(entry.SetInteger(INT64_MIN, Image::MET_SByte));
	EXPECT_NO_ERROR(entry.SetRational(rational(-1, 2), Image::MET_SRational));
	EXPECT_NO_ERROR(entry.SetRational(rational(1, -2), Image::MET_SRational));
	EXPECT_INTERNAL(entry.SetRational(rational(1, -2), Image::MET_Rational));
}

TEST(MetadataEntry, CopiesAreIndependent)
{
	const uint8 data[] = {9, 8};
	const std::function<void(CMetadataEntry&)> fills[] = {
		[](CMetadataEntry&) {},
		[](CMetadataEntry& e) {
			e.SetIntegers(arrayOf<int64>({1, -2, 3}), Image::MET_SLong);
		},
		[](CMetadataEntry& e) {
			e.SetStrings(arrayOf<CUnicodeString>({L"x", L""}), Image::MET_Ascii);
		},
		[](CMetadataEntry& e) { e.SetRationals(arrayOf<rational>({rational(7, 2)}), Image::MET_Rational); },
		[](CMetadataEntry& e) {
			e.SetDoubles(arrayOf<double>({2.5, 3.5}), Image::MET_Float);
		},
		[&](CMetadataEntry& e) { e.SetBytes(data, 2, Image::MET_Bytes); },
	};
	for (const auto& fill : fills) {
		CPtr<CMetadataEntry> source(new CMetadataEntry());
		fill(*source);
		CPtr<CMetadataEntry> copy(new CMetadataEntry(source.Ptr()));
		CPtr<CMetadata> a(new CMetadata());
		CPtr<CMetadata> b(new CMetadata());
		a->SetEntry(L"e", source);
		b->SetEntry(L"e", copy);
		const std::wstring before = describe(a);
		EXPECT_EQ(before, describe(b));
		source->SetInteger(42, Image::MET_Long);
		EXPECT_EQ(before, describe(b));
	}
	EXPECT_INTERNAL(CMetadataEntry copy(nullptr));
}

// ---------------------------------------------------------------------------------------------------------
// Paths

TEST(Metadata, SplitPaths)
{
	const struct {
		const wchar_t* Path;
		const wchar_t* First;
		const wchar_t* Rest;
	} cases[] = {{L"a/b/c", L"a", L"b/c"}, {L"/a/b", L"a", L"b"}, {L"name", L"", L"name"}, {L"/name", L"", L"name"},
				 {L"a//b", L"a", L"/b"},   {L"a/", L"a", L""},	  {L"//b", L"", L"b"},	   {L"", L"", L""}};
	for (const auto& c : cases) {
		ZObj::CUnicodeString first(L"x");
		ZObj::CUnicodeString rest(L"y");
		Image::SplitMetadataPath(c.Path, first, rest);
		EXPECT_TRUE(first == ZObj::CUnicodeString(c.First)) << c.Path;
		EXPECT_TRUE(rest == ZObj::CUnicodeString(c.Rest)) << c.Path;
	}
}

TEST(Metadata, PathsCreateAndFindNodes)
{
	CPtr<CMetadata> root(new CMetadata());
	root->SetEntry(L"a/b/c", integerEntry(1));
	EXPECT_EQ((std::vector<std::wstring>{L"a", L"a/b"}), childNames(root, true));
	EXPECT_EQ((std::vector<std::wstring>{L"a/b/c"}), entryNames(root, true));
	EXPECT_EQ(std::vector<std::wstring>(), entryNames(root, false));
	EXPECT_EQ(typeid(CMetadata), DynamicType(root->GetMetadata(L"a/b").Ptr()));

	// One leading "/" is dropped at every level.
	root->SetEntry(L"/ifd/exif/{id=37386}", integerEntry(35));
	const wchar_t* same[] = {L"/ifd/exif/{id=37386}", L"ifd/exif/{id=37386}", L"ifd//exif/{id=37386}",
							 L"/ifd//exif//{id=37386}"};
	for (const wchar_t* path : same) {
		EXPECT_EQ(35, integerAt(root, path)) << path;
	}
	EXPECT_EQ(root->GetMetadata(L"ifd/exif").Ptr(), root->GetMetadata(L"/ifd/exif").Ptr());
	EXPECT_EQ(root->GetMetadata(L"ifd/exif").Ptr(), root->GetMetadata(L"ifd").Ptr()->GetMetadata(L"exif").Ptr());

	// Missing nodes: the getters and DeleteEntry create nothing.
	EXPECT_TRUE(root->GetEntry(L"x/y").IsNull());
	EXPECT_TRUE(root->GetMetadata(L"x/y").IsNull());
	root->DeleteEntry(L"x/y");
	EXPECT_TRUE(root->GetMetadata(L"x").IsNull());
	EXPECT_TRUE(root->GetEntry(L"a/b").IsNull());

	// "a/" names the empty name in node a.
	root->SetEntry(L"a/", integerEntry(2));
	EXPECT_EQ(2, integerAt(root->GetMetadata(L"a"), L""));
	EXPECT_EQ((std::vector<std::wstring>{L"", L"b/c"}), entryNames(root->GetMetadata(L"a"), true));

	// Two leading slashes: the rest, slashes included, is one name of the node itself.
	root->SetEntry(L"//p/q", integerEntry(3));
	EXPECT_EQ(3, integerAt(root, L"//p/q"));
	EXPECT_TRUE(root->GetMetadata(L"p").IsNull());
	EXPECT_EQ((std::vector<std::wstring>{L"p/q"}), entryNames(root, false));
	root->DeleteEntry(L"//p/q");
	EXPECT_EQ(std::vector<std::wstring>(), entryNames(root, false));
	CPtr<IMetadata> odd(new CMetadata());
	root->SetMetadata(L"//r/s", odd);
	EXPECT_EQ((std::vector<std::wstring>{L"a", L"ifd", L"r/s"}), childNames(root, false));
	EXPECT_EQ(odd, root->GetMetadata(L"//r/s"));

	// Null references are refused.
	EXPECT_INTERNAL(root->SetEntry(L"n", nullptr));
	EXPECT_INTERNAL(root->SetMetadata(L"n/m", nullptr));
}

TEST(Metadata, EntriesAndChildrenAreSeparateAndCaseSensitive)
{
	CPtr<CMetadata> root(new CMetadata());
	root->SetEntry(L"x", integerEntry(1));
	root->SetEntry(L"x/inner", integerEntry(2));
	EXPECT_EQ(1, integerAt(root, L"x"));
	EXPECT_FALSE(root->GetMetadata(L"x").IsNull());
	root->DeleteEntry(L"x");
	EXPECT_TRUE(root->GetEntry(L"x").IsNull());
	EXPECT_EQ(2, integerAt(root, L"x/inner"));

	root->SetEntry(L"Tag", integerEntry(3));
	root->SetEntry(L"tag", integerEntry(4));
	EXPECT_EQ(3, integerAt(root, L"Tag"));
	EXPECT_EQ(4, integerAt(root, L"tag"));
	std::vector<std::wstring> names = entryNames(root, false);
	ASSERT_EQ(2u, names.size());
	EXPECT_TRUE((names == std::vector<std::wstring>{L"Tag", L"tag"}) ||
				(names == std::vector<std::wstring>{L"tag", L"Tag"}));

	// A setter replaces an entry of the same name; the node keeps the object itself.
	CPtr<IMetadataEntry> shared = integerEntry(5);
	root->SetEntry(L"tag", shared);
	shared->SetInteger(6, Image::MET_SLong);
	EXPECT_EQ(6, integerAt(root, L"tag"));
	EXPECT_EQ(shared.Ptr(), root->GetEntry(L"tag").Ptr());
	CPtr<IMetadata> child(new CMetadata());
	root->SetMetadata(L"x", child);
	EXPECT_EQ(child.Ptr(), root->GetMetadata(L"x").Ptr());
	EXPECT_TRUE(root->GetEntry(L"x/inner").IsNull());
}

TEST(Metadata, NamesAreListedInCaseInsensitiveOrder)
{
	CPtr<CMetadata> root(new CMetadata());
	for (const wchar_t* path : {L"z", L"B", L"a/k", L"a/b/m", L"a0/n", L"A1/o", L"a/C/p", L"a/b/M2"}) {
		root->SetEntry(path, integerEntry(0));
	}
	EXPECT_EQ((std::vector<std::wstring>{L"B", L"z"}), entryNames(root, false));
	EXPECT_EQ((std::vector<std::wstring>{L"B", L"z", L"a/k", L"a/b/m", L"a/b/M2", L"a/C/p", L"a0/n", L"A1/o"}),
			  entryNames(root, true));
	EXPECT_EQ((std::vector<std::wstring>{L"a", L"a0", L"A1"}), childNames(root, false));
	EXPECT_EQ((std::vector<std::wstring>{L"a", L"a/b", L"a/C", L"a0", L"A1"}), childNames(root, true));
}

// ---------------------------------------------------------------------------------------------------------
// Copies

TEST(Metadata, CopyFromMakesAnIndependentTree)
{
	CPtr<CMetadata> source(new CMetadata());
	source->SetEntry(L"a/b/c", integerEntry(5));
	source->SetEntry(L"top", integerEntry(1));
	CPtr<CMetadata> target(new CMetadata());
	target->SetEntry(L"old/entry", integerEntry(9));
	target->CopyFrom(source);
	EXPECT_EQ(describe(source), describe(target));
	EXPECT_TRUE(target->GetMetadata(L"old").IsNull());
	EXPECT_NE(source->GetEntry(L"a/b/c").Ptr(), target->GetEntry(L"a/b/c").Ptr());
	EXPECT_NE(source->GetMetadata(L"a").Ptr(), target->GetMetadata(L"a").Ptr());
	EXPECT_EQ(typeid(CMetadataEntry), DynamicType(target->GetEntry(L"a/b/c").Ptr()));
	source->GetEntry(L"a/b/c")->SetInteger(6, Image::MET_SLong);
	EXPECT_EQ(5, integerAt(target, L"a/b/c"));

	// Copying from itself, or from a tree that holds it, copies the content as it was.
	const std::wstring before = describe(target);
	target->CopyFrom(target);
	EXPECT_EQ(before, describe(target));
	CPtr<CMetadata> outer(new CMetadata());
	outer->SetMetadata(L"inner", target);
	outer->SetEntry(L"o", integerEntry(7));
	target->CopyFrom(outer);
	EXPECT_EQ(7, integerAt(target, L"o"));
	EXPECT_EQ(5, integerAt(target, L"inner/a/b/c"));
	EXPECT_TRUE(target->GetMetadata(L"inner/inner").IsNull());

	EXPECT_INTERNAL(target->CopyFrom(nullptr));
}

// ---------------------------------------------------------------------------------------------------------
// Stored form

TEST(MetadataStoredForm, ExactBytesOfANestedTree)
{
	CPtr<CMetadata> root(new CMetadata());
	CPtr<CMetadataEntry> entry(new CMetadataEntry());
	entry->SetIntegers(arrayOf<int64>({5, -7}), Image::MET_SShort);
	root->SetEntry(L"n", entry);
	entry = new CMetadataEntry();
	entry->SetRationals(arrayOf<rational>({rational(1, 2), rational(3, 4)}), Image::MET_Rational);
	root->SetEntry(L"c/r", entry);
	entry = new CMetadataEntry();
	entry->SetStrings(arrayOf<CUnicodeString>({L"\u00e9", L""}), Image::MET_Ascii);
	root->SetEntry(L"c/d/s", entry);
	const uint8 data[] = {0x00, 0xFF, 0x10};
	entry = new CMetadataEntry();
	entry->SetBytes(data, 3, Image::MET_Bytes);
	root->SetEntry(L"c/d/e/b", entry);
	entry = new CMetadataEntry();
	entry->SetDoubles(arrayOf<double>({1.5, -0.25}), Image::MET_Double);
	root->SetEntry(L"c/d/e/f/z", entry);
	root->SetEntry(L"c/d/e/f/g/0", CPtr<IMetadataEntry>(new CMetadataEntry()));

	// Each node: version, one entry (name, version, kind, value array), one child (name, node) or none.
	CRecord expected;
	expected.Small(0).Int(1).Str("n").Small(0).Small(8).Int(2).Int64(5).Int64(-7).Int(1).Str("c");
	expected.Small(0).Int(1).Str("r").Small(0).Small(5).Int(2).Int(1).Int(2).Int(3).Int(4).Int(1).Str("d");
	expected.Small(0).Int(1).Str("s").Small(0).Small(2).Int(2).Str("\xc3\xa9").Str("").Int(1).Str("e");
	expected.Small(0).Int(1).Str("b").Small(0).Small(7).Int(3).Byte(0x00).Byte(0xFF).Byte(0x10).Int(1).Str("f");
	expected.Small(0).Int(1).Str("z").Small(0).Small(12).Int(2).Double(1.5).Double(-0.25).Int(1).Str("g");
	expected.Small(0).Int(1).Str("0").Small(0).Small(0).Int(0);
	const std::vector<uint8> bytes = store(root);
	EXPECT_EQ(expected.Data, bytes);

	CPtr<CMetadata> back(new CMetadata());
	back->SetEntry(L"stale", integerEntry(1));
	load(bytes, back);
	EXPECT_EQ(describe(root), describe(back));
	EXPECT_EQ(bytes, store(back));
	EXPECT_EQ(0, back->GetEntry(L"c/d/e/b")->GetCount());
	EXPECT_EQ(Image::MET_None, back->GetEntry(L"c/d/e/f/g/0")->GetType());
	EXPECT_EQ(typeid(CMetadata), DynamicType(back->GetMetadata(L"c/d").Ptr()));
	EXPECT_EQ(typeid(CMetadataEntry), DynamicType(back->GetEntry(L"n").Ptr()));

	// Every cut of the record is refused as bad data.
	for (std::size_t size = 0; size < bytes.size(); size++) {
		CPtr<CMetadata> partial(new CMetadata());
		EXPECT_CHECK("ERR_BAD_ARCHIVE", load(std::vector<uint8>(bytes.begin(), bytes.begin() + size), partial)) << size;
	}
}

TEST(MetadataStoredForm, SmallRecords)
{
	CPtr<CMetadata> empty(new CMetadata());
	EXPECT_EQ(CRecord().Small(0).Int(0).Int(0).Data, store(empty));

	const struct {
		std::function<void(CMetadataEntry&)> Fill;
		CRecord Expected;
	} cases[] = {
		{[](CMetadataEntry&) {}, CRecord().Small(0).Small(0)},
		{[](CMetadataEntry& e) { e.SetInteger(300, Image::MET_Byte); }, CRecord().Small(0).Small(1).Int(1).Int64(300)},
		{[](CMetadataEntry& e) { e.SetInteger(-2, Image::MET_SLong); }, CRecord().Small(0).Small(9).Int(1).Int64(-2)},
		{[](CMetadataEntry& e) { e.SetDouble(0.1, Image::MET_Float); },
		 CRecord().Small(0).Small(11).Int(1).Double(0.1)},
		{[](CMetadataEntry& e) { e.SetRational(rational(-3, 2), Image::MET_SRational); },
		 CRecord().Small(0).Small(10).Int(1).Int(-3).Int(2)},
		{[](CMetadataEntry& e) { e.SetString(L"Canon", Image::MET_Ascii); },
		 CRecord().Small(0).Small(2).Int(1).Str("Canon")},
	};
	for (const auto& c : cases) {
		CPtr<CMetadataEntry> entry(new CMetadataEntry());
		c.Fill(*entry);
		const std::vector<uint8> bytes = store(entry);
		EXPECT_EQ(c.Expected.Data, bytes);
		CPtr<CMetadataEntry> back(new CMetadataEntry());
		back->SetInteger(1, Image::MET_Long);
		load(bytes, back);
		CPtr<CMetadata> a(new CMetadata());
		CPtr<CMetadata> b(new CMetadata());
		a->SetEntry(L"e", entry);
		b->SetEntry(L"e", back);
		EXPECT_EQ(describe(a), describe(b));
	}
}

TEST(MetadataStoredForm, LoadingRules)
{
	const CRecord entryRecord = CRecord().Small(0).Small(9).Int(1).Int64(1);
	// A negative entry count reads as no entries; the children still follow.
	CPtr<CMetadata> node(new CMetadata());
	load(CRecord().Small(0).Int(-5).Int(1).Str("c").Small(0).Int(0).Int(0).Data, node);
	EXPECT_EQ(std::vector<std::wstring>(), entryNames(node, false));
	EXPECT_EQ((std::vector<std::wstring>{L"c"}), childNames(node, false));
	// A repeated name: the later record wins.
	load(CRecord().Small(0).Int(2).Str("k").Append(entryRecord).Str("k").Small(0).Small(9).Int(1).Int64(2).Int(0).Data,
		 node);
	EXPECT_EQ(2, integerAt(node, L"k"));
	EXPECT_EQ(std::vector<std::wstring>(), childNames(node, false));

	// Refused records, each otherwise complete.
	auto nodeWith = [](const CRecord& entry) { return CRecord().Small(0).Int(1).Str("k").Append(entry).Int(0).Data; };
	const struct {
		std::vector<uint8> Bytes;
		const char* Error;
	} refused[] = {
		{nodeWith(CRecord().Small(0).Small(13).Int(1).Int64(1)), "ERR_BAD_ARCHIVE"},
		{nodeWith(CRecord().Small(0).Small(0xFFFFFFFF).Int(1).Int64(1)), "ERR_BAD_ARCHIVE"},
		{nodeWith(CRecord().Small(0).Small(9).Int(0)), "ERR_BAD_ARCHIVE"},
		{nodeWith(CRecord().Small(0).Small(9).Int(-1)), "ERR_BAD_ARCHIVE"},
		{nodeWith(CRecord().Small(0).Small(2).Int(0)), "ERR_BAD_ARCHIVE"},
		{nodeWith(CRecord().Small(1).Small(9).Int(1).Int64(1)), "ERR_BAD_ARCHIVE_VERSION"},
		{CRecord().Small(1).Int(0).Int(0).Data, "ERR_BAD_ARCHIVE_VERSION"},
		{CRecord().Small(0).Int(0).Int(1).Str("c").Small(1).Int(0).Int(0).Data, "ERR_BAD_ARCHIVE_VERSION"},
		// Forged counts larger than the bytes left are refused before anything is read or allocated.
		{CRecord().Small(0).Int(0x7FFFFFFF).Str("k").Append(entryRecord).Int(0).Data, "ERR_BAD_ARCHIVE"},
		{CRecord().Small(0).Int(0).Int(0x7FFFFFFF).Str("c").Small(0).Int(0).Int(0).Data, "ERR_BAD_ARCHIVE"},
		{nodeWith(CRecord().Small(0).Small(9).Int(0x7FFFFFFF).Int64(1)), "ERR_BAD_ARCHIVE"},
		{nodeWith(CRecord().Small(0).Small(2).Int(0x7FFFFFFF).Str("x")), "ERR_BAD_ARCHIVE"},
		{nodeWith(CRecord().Small(0).Small(7).Int(0x7FFFFFFF).Byte(1)), "ERR_BAD_ARCHIVE"},
		// Two 8-byte values announced where one and a half fit.
		{CRecord().Small(0).Int(1).Str("k").Small(0).Small(12).Int(2).Double(1.0).Int(0).Data, "ERR_BAD_ARCHIVE"},
		// A stored denominator below 1.
		{nodeWith(CRecord().Small(0).Small(10).Int(1).Int(1).Int(0)), "ERR_BAD_ARCHIVE"},
		// Names no path can reach: empty, or holding "/".
		{CRecord().Small(0).Int(1).Str("").Append(entryRecord).Int(0).Data, "ERR_BAD_ARCHIVE"},
		{CRecord().Small(0).Int(1).Str("a/b").Append(entryRecord).Int(0).Data, "ERR_BAD_ARCHIVE"},
		{CRecord().Small(0).Int(0).Int(1).Str("").Small(0).Int(0).Int(0).Data, "ERR_BAD_ARCHIVE"},
		{CRecord().Small(0).Int(0).Int(1).Str("/").Small(0).Int(0).Int(0).Data, "ERR_BAD_ARCHIVE"},
	};
	for (std::size_t i = 0; i < sizeof(refused) / sizeof(refused[0]); i++) {
		CPtr<CMetadata> target(new CMetadata());
		EXPECT_CHECK(refused[i].Error, load(refused[i].Bytes, target)) << i;
	}
	// A negative value of an unsigned kind (Byte, Short, Long, Rational) is forged data as well.
	CPtr<CMetadata> target(new CMetadata());
	for (const int kind : {1, 3, 4}) {
		EXPECT_CHECK("ERR_BAD_ARCHIVE",
					 load(nodeWith(CRecord().Small(0).Small(kind).Int(2).Int64(1).Int64(-1)), target))
			<< kind;
	}
	EXPECT_CHECK("ERR_BAD_ARCHIVE", load(nodeWith(CRecord().Small(0).Small(5).Int(1).Int(-1).Int(2)), target));
	// The signed kinds keep their negative values.
	load(nodeWith(CRecord().Small(0).Small(9).Int(1).Int64(-1)), target);
	EXPECT_EQ(-1, integerAt(target, L"k"));
}

TEST(MetadataStoredForm, EveryListedNameIsReachable)
{
	// Setters can make names a path cannot reach from above ("a/" names the entry "" of child "a", "//r/s"
	// the child "r/s"); storing refuses what loading refuses, so a stored tree always loads back.
	CPtr<CMetadata> built(new CMetadata());
	built->SetEntry(L"a/", integerEntry(1));
	EXPECT_CHECK("ERR_BAD_ARGUMENT", store(built));
	built->DeleteAll();
	built->SetMetadata(L"//r/s", new CMetadata());
	EXPECT_CHECK("ERR_BAD_ARGUMENT", store(built));
	CPtr<CMetadata> node(new CMetadata());
	node->SetEntry(L"a/b/c", integerEntry(2));
	// Every name the recursive listings report is found again.
	CPtr<CMetadata> back(new CMetadata());
	load(store(node), back);
	CArray<CUnicodeString> names;
	back->GetEntryNames(names, true);
	ASSERT_EQ(1, names.Size());
	EXPECT_FALSE(back->GetEntry(names[0]).IsNull());
	back->GetMetadataNames(names, true);
	ASSERT_EQ(2, names.Size());
	for (const CUnicodeString& name : names) {
		EXPECT_FALSE(back->GetMetadata(name).IsNull());
	}
}

TEST(MetadataStoredForm, NestingIsBounded)
{
	// A chain of nodes, each the only child of the one before.
	auto chain = [](int levels) {
		CRecord record;
		for (int level = 1; level < levels; level++) {
			record.Small(0).Int(0).Int(1).Str("c");
		}
		record.Small(0).Int(0).Int(0);
		return record.Data;
	};
	CPtr<CMetadata> node(new CMetadata());
	load(chain(CMetadata::MaxLoadedNodeDepth), node);
	std::wstring deepest;
	for (int level = 1; level < CMetadata::MaxLoadedNodeDepth; level++) {
		deepest += level == 1 ? L"c" : L"/c";
	}
	EXPECT_FALSE(node->GetMetadata(deepest.c_str()).IsNull());
	EXPECT_TRUE(node->GetMetadata((deepest + L"/c").c_str()).IsNull());
	EXPECT_CHECK("ERR_BAD_ARCHIVE", load(chain(CMetadata::MaxLoadedNodeDepth + 1), node));
	EXPECT_CHECK("ERR_BAD_ARCHIVE", load(chain(200000), node));

	// Storing keeps to the same bound, so a stored tree always loads back.
	CPtr<CMetadata> built(new CMetadata());
	built->SetMetadata(deepest.c_str(), new CMetadata());
	CPtr<CMetadata> back(new CMetadata());
	load(store(built), back);
	EXPECT_FALSE(back->GetMetadata(deepest.c_str()).IsNull());
	built->SetMetadata((deepest + L"/c").c_str(), new CMetadata());
	EXPECT_CHECK("ERR_BAD_ARGUMENT", store(built));
}

TEST(MetadataStoredForm, RandomTreesRoundTrip)
{
	std::mt19937 random(20261217);
	const wchar_t* names[] = {L"a", L"B", L"{id=274}", L"img", L"\u00e9t\u00e9", L"Img2", L"x y"};
	for (int round = 0; round < 40; round++) {
		CPtr<CMetadata> root(new CMetadata());
		const int entries = static_cast<int>(random() % 12);
		for (int i = 0; i < entries; i++) {
			std::wstring path;
			const int depth = static_cast<int>(random() % 4);
			for (int level = 0; level <= depth; level++) {
				path += (level == 0 ? L"" : L"/") + std::wstring(names[random() % 7]);
			}
			CPtr<CMetadataEntry> entry(new CMetadataEntry());
			const int values = 1 + static_cast<int>(random() % 3);
			switch (random() % 6) {
			case 0: {
				CArray<int64> list;
				for (int v = 0; v < values; v++) {
					list.Add(static_cast<int64>(random()) << (random() % 32));
				}
				entry->SetIntegers(list, Image::MET_Long);
				break;
			}
			case 1: {
				CArray<CUnicodeString> list;
				for (int v = 0; v < values; v++) {
					list.Add(names[random() % 7]);
				}
				entry->SetStrings(list, Image::MET_Ascii);
				break;
			}
			case 2: {
				CArray<rational> list;
				for (int v = 0; v < values; v++) {
					list.Add(rational(static_cast<int>(random() % 2001) - 1000, 1 + static_cast<int>(random() % 99)));
				}
				entry->SetRationals(list, Image::MET_SRational);
				break;
			}
			case 3: {
				CArray<double> list;
				for (int v = 0; v < values; v++) {
					list.Add(static_cast<double>(random()) / 7.0);
				}
				entry->SetDoubles(list, Image::MET_Double);
				break;
			}
			case 4: {
				std::vector<uint8> bytes(static_cast<std::size_t>(values) * 5);
				for (uint8& byte : bytes) {
					byte = static_cast<uint8>(random());
				}
				entry->SetBytes(bytes.data(), static_cast<int>(bytes.size()), Image::MET_Bytes);
				break;
			}
			default:
				break;
			}
			root->SetEntry(path.c_str(), entry);
		}
		const std::vector<uint8> bytes = store(root);
		CPtr<CMetadata> back(new CMetadata());
		load(bytes, back);
		EXPECT_EQ(describe(root), describe(back)) << round;
		EXPECT_EQ(bytes.size(), store(back).size()) << round;
	}
}
