#include "FilesTestSupport.h"

#include <ZObj/Archive.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace ZObj;
using namespace ZObjTest;

namespace {

// A serialisable class with a nested object, registered for the factory and for archives.
class CTestShape : public IObject {
public:
	CUnicodeString Name;
	int32 Sides = 0;
	CPtr<IObject> Child;

	void Serialize(CArchive& archive) override
	{
		archive.SerializeVersion(1);
		archive.Serialize(Name);
		archive.Serialize(Sides);
		archive.Serialize(Child);
	}
};
const CSerializableClassRegistration<CTestShape> shapeRegistration("ZObjTest.Archive.Shape");

// Serialisable but registered with the factory only, so archives cannot name it.
class CUnnamedShape : public CTestShape {};
const CClassRegistration<CUnnamedShape> unnamedRegistration("ZObjTest.Archive.Unnamed");
// A class the factory makes that has no stored form at all (a service, say).
class CService : public IObject {};
const CClassRegistration<CService> serviceRegistration("ZObjTest.Archive.Service");

std::string bytesOf(const CMemoryFile& file)
{
	return std::string(reinterpret_cast<const char*>(file.GetData()), static_cast<std::size_t>(file.GetSize()));
}

// Stores through `write` and returns the archive's bytes.
template <class F> std::string store(F&& write, int bufferSize = CArchive::DefaultBufferSize)
{
	CMemoryFile file;
	CArchive archive(&file, CArchive::D_Store, bufferSize);
	write(archive);
	archive.Close();
	return bytesOf(file);
}

// Loads `bytes` through `read`, from a block of exactly their size so that any read beyond them is seen by
// the address sanitizer.
template <class F> void load(const std::string& bytes, F&& read, int bufferSize = CArchive::DefaultBufferSize)
{
	std::unique_ptr<char[]> block(new char[bytes.size() + 1]);
	std::memcpy(block.get(), bytes.data(), bytes.size());
	CMemoryFile file(block.get(), static_cast<int>(bytes.size()));
	file.SetFileName(L"test.archive");
	CArchive archive(&file, CArchive::D_Load, bufferSize);
	read(archive);
	archive.Close();
}

std::string hex(const std::string& bytes)
{
	static const char digits[] = "0123456789ABCDEF";
	std::string result;
	for (unsigned char byte : bytes) {
		if (!result.empty()) {
			result += ' ';
		}
		result += digits[byte >> 4];
		result += digits[byte & 15];
	}
	return result;
}

// Unsigned LEB128 as its standard describes it, to judge the small-value form.
std::string leb128(uint64 value)
{
	std::string result;
	do {
		unsigned char byte = value & 0x7f;
		value >>= 7;
		result += static_cast<char>(value != 0 ? byte | 0x80 : byte);
	} while (value != 0);
	return result;
}

// One value of each kind the archive writes, with the check of what is read back.
struct CStep {
	const char* what;
	std::function<void(CArchive&)> write;
	std::function<void(CArchive&)> read;
};

template <class T> CStep simple(const char* what, T value)
{
	return CStep{what, [value](CArchive& a) { a << value; },
				 [value, what](CArchive& a) {
					 T read{};
					 a >> read;
					 EXPECT_EQ(std::memcmp(&read, &value, sizeof(T)), 0) << what;
				 }};
}

CStep smallValue(int value)
{
	return CStep{"small value", [value](CArchive& a) { a.WriteSmallValue(value); },
				 [value](CArchive& a) { EXPECT_EQ(a.ReadSmallValue(), value); }};
}

CStep wideText(const std::string& utf8)
{
	return CStep{"wide string", [utf8](CArchive& a) { a << Wide(utf8); },
				 [utf8](CArchive& a) {
					 CUnicodeString read;
					 a >> read;
					 EXPECT_EQ(Utf8(read), utf8);
				 }};
}

std::vector<CStep> everyKind()
{
	std::vector<CStep> steps = {
		simple<int8>("int8", -128),
		simple<uint8>("uint8", 255),
		simple<int16>("int16", -12345),
		simple<uint16>("uint16", 65535),
		simple<int32>("int32", INT_MIN),
		simple<uint32>("uint32", 0xDEADBEEFu),
		simple<int64>("int64", std::numeric_limits<int64>::min()),
		simple<uint64>("uint64", std::numeric_limits<uint64>::max()),
		simple<float>("float -0", -0.0f),
		simple<float>("float inf", std::numeric_limits<float>::infinity()),
		simple<float>("float nan", std::numeric_limits<float>::quiet_NaN()),
		simple<double>("double", 3.141592653589793),
		simple<double>("double denormal", std::numeric_limits<double>::denorm_min()),
		simple<bool>("true", true),
		simple<bool>("false", false),
		CStep{"version", [](CArchive& a) { a.SerializeVersion(7); },
			  [](CArchive& a) { EXPECT_EQ(a.SerializeVersion(9), 7); }},
		wideText(""),
		wideText("plain"),
		wideText("Gr\xC3\xBC\xC3\x9F"
				 "e \xE4\xB8\x96\xE7\x95\x8C \xF0\x9D\x84\x9E"),
		CStep{"narrow string", [](CArchive& a) { a << CString("a\0b\xFF", 4); },
			  [](CArchive& a) {
				  CString read;
				  a >> read;
				  EXPECT_EQ(std::string(read.Ptr(), static_cast<std::size_t>(read.Length())),
							std::string("a\0b\xFF", 4));
			  }},
		CStep{"geometry", [](CArchive& a) { a << CPoint(-1, 2) << CSize(3, 4) << CRect(5, 6, 7, 8); },
			  [](CArchive& a) {
				  CPoint point;
				  CSize size;
				  CRect rect;
				  a >> point >> size >> rect;
				  EXPECT_EQ(point, CPoint(-1, 2));
				  EXPECT_EQ(size, CSize(3, 4));
				  EXPECT_TRUE(rect.left == 5 && rect.top == 6 && rect.right == 7 && rect.bottom == 8);
			  }},
		CStep{"rational", [](CArchive& a) { a << rational(-3, 4); },
			  [](CArchive& a) {
				  rational read;
				  a >> read;
				  EXPECT_TRUE(read.IsSameRepresentation(rational(-3, 4)));
			  }},
		CStep{"int array",
			  [](CArchive& a) {
				  CArray<int32> values;
				  values.Add(1);
				  values.Add(-2);
				  values.Add(INT_MAX);
				  a << values;
			  },
			  [](CArchive& a) {
				  CArray<int32> values;
				  a >> values;
				  ASSERT_EQ(values.Size(), 3);
				  EXPECT_EQ(values[0], 1);
				  EXPECT_EQ(values[1], -2);
				  EXPECT_EQ(values[2], INT_MAX);
			  }},
		CStep{"long double array",
			  [](CArchive& a) {
				  CArray<double> values;
				  for (int i = 0; i < 3000; i++) {
					  values.Add(i * 0.5);
				  }
				  Serialize(a, values);
			  },
			  [](CArchive& a) {
				  CArray<double> values;
				  Serialize(a, values);
				  ASSERT_EQ(values.Size(), 3000);
				  for (int i = 0; i < 3000; i++) {
					  ASSERT_EQ(values[i], i * 0.5);
				  }
			  }},
		CStep{"string array",
			  [](CArchive& a) {
				  CArray<CUnicodeString> values;
				  values.Add(L"one");
				  values.Add(L"");
				  values.Add(L"three");
				  a << values;
			  },
			  [](CArchive& a) {
				  CArray<CUnicodeString> values;
				  a >> values;
				  ASSERT_EQ(values.Size(), 3);
				  EXPECT_EQ(Std(values[0]), L"one");
				  EXPECT_EQ(Std(values[1]), L"");
				  EXPECT_EQ(Std(values[2]), L"three");
			  }},
		CStep{"raw bytes",
			  [](CArchive& a) {
				  std::string bytes(10000, 'r');
				  bytes[9999] = 'z';
				  a.Write(bytes.data(), static_cast<int>(bytes.size()));
			  },
			  [](CArchive& a) {
				  std::string bytes(10000, '\0');
				  a.Read(bytes.data(), 10000);
				  EXPECT_EQ(bytes[0], 'r');
				  EXPECT_EQ(bytes[9999], 'z');
			  }},
		CStep{"objects",
			  [](CArchive& a) {
				  CPtr<CTestShape> shape = new CTestShape;
				  shape->Name = L"triangle";
				  shape->Sides = 3;
				  CPtr<CTestShape> inner = new CTestShape;
				  inner->Name = L"inner";
				  shape->Child = inner.Ptr();
				  a.WriteObject(shape);
				  a.WriteObject(nullptr);
			  },
			  [](CArchive& a) {
				  CPtr<CTestShape> shape;
				  a.ReadObject(shape);
				  ASSERT_FALSE(shape.IsNull());
				  EXPECT_EQ(Std(shape->Name), L"triangle");
				  EXPECT_EQ(shape->Sides, 3);
				  CPtr<CTestShape> inner = CastTo<CTestShape>(shape->Child);
				  ASSERT_FALSE(inner.IsNull());
				  EXPECT_EQ(Std(inner->Name), L"inner");
				  EXPECT_TRUE(a.ReadObject().IsNull());
			  }},
		simple<int32>("last value", 0x7a7a7a7a),
	};
	for (int value : {0, 1, 127, 128, 300, 16383, 16384, INT_MAX, -1, INT_MIN}) {
		steps.insert(steps.begin() + 5, smallValue(value));
	}
	return steps;
}

std::string storeEveryKind(int bufferSize)
{
	return store(
		[](CArchive& a) {
			for (const CStep& step : everyKind()) {
				step.write(a);
			}
		},
		bufferSize);
}

void readEveryKind(CArchive& a)
{
	for (const CStep& step : everyKind()) {
		step.read(a);
	}
}

} // namespace

TEST(ArchiveTest, EveryKindOfValueComesBack)
{
	for (const int bufferSize : {64, 100, CArchive::DefaultBufferSize}) {
		const std::string bytes = storeEveryKind(bufferSize);
		// The form does not depend on the buffer.
		EXPECT_EQ(bytes, storeEveryKind(CArchive::DefaultBufferSize));
		load(
			bytes,
			[](CArchive& a) {
				readEveryKind(a);
				EXPECT_EQ(a.GetBytesLeft(), 0);
				EXPECT_EQ(a.GetPosition(), a.GetFile()->GetLength());
			},
			bufferSize);
	}
}

TEST(ArchiveTest, FileArchivesRoundTrip)
{
	CTempFolder folder;
	const CUnicodeString name = folder.WideChild("every.archive");
	{
		CFile file(name, CFile::CreateForWriting);
		CArchive archive(&file, CArchive::D_Store, 64);
		for (const CStep& step : everyKind()) {
			step.write(archive);
		}
		EXPECT_EQ(Std(archive.GetName()), Std(name));
		archive.Close();
	}
	CFile file(name, CFile::OpenForReading);
	CArchive archive(&file, CArchive::D_Load, 64);
	readEveryKind(archive);
	EXPECT_EQ(archive.GetBytesLeft(), 0);
}

TEST(ArchiveTest, ByteFormsAreLittleEndianAndCompact)
{
	const struct {
		const char* what;
		std::function<void(CArchive&)> write;
		std::string expected;
	} cases[] = {
		{"int32", [](CArchive& a) { a << int32(0x01020304); }, "04 03 02 01"},
		{"int16", [](CArchive& a) { a << int16(-2); }, "FE FF"},
		{"double 1", [](CArchive& a) { a << 1.0; }, "00 00 00 00 00 00 F0 3F"},
		{"bool", [](CArchive& a) { a << true << false; }, "01 00"},
		{"version 2", [](CArchive& a) { a.SerializeVersion(2); }, "02"},
		{"wide string", [](CArchive& a) { a << CUnicodeString(L"\u00e9"); }, "02 C3 A9"},
		{"array",
		 [](CArchive& a) {
			 CArray<int16> values;
			 values.Add(1);
			 values.Add(2);
			 a << values;
		 },
		 "02 00 00 00 01 00 02 00"},
		{"null object", [](CArchive& a) { a.WriteObject(nullptr); }, "00"},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(hex(store(c.write)), c.expected) << c.what;
	}
}

TEST(ArchiveTest, SmallValuesBelow128TakeOneByte)
{
	for (int value = 0; value < 128; value++) {
		EXPECT_EQ(store([value](CArchive& a) { a.WriteSmallValue(value); }).size(), 1u) << value;
	}
	// Every other value: the standard unsigned LEB128 form of its 32 (or 64) bits.
	for (const int value : {128, 255, 300, 16383, 16384, 2097151, 2097152, INT_MAX, -1, -128, INT_MIN}) {
		const std::string bytes = store([value](CArchive& a) { a.WriteSmallValue(value); });
		EXPECT_EQ(hex(bytes), hex(leb128(static_cast<uint32>(value)))) << value;
		load(bytes, [value](CArchive& a) { EXPECT_EQ(a.ReadSmallValue(), value); });
	}
	for (const int64 value : {int64(0), int64(1) << 40, std::numeric_limits<int64>::max(), int64(-1)}) {
		const std::string bytes = store([value](CArchive& a) { a.WriteSmallValue64(value); });
		EXPECT_EQ(hex(bytes), hex(leb128(static_cast<uint64>(value)))) << value;
		load(bytes, [value](CArchive& a) { EXPECT_EQ(a.ReadSmallValue64(), value); });
	}
}

TEST(ArchiveTest, VersionsNewerThanTheReaderAreRefused)
{
	const std::string stored = store([](CArchive& a) { a.SerializeVersion(3); });
	const struct {
		int current;
		int expected; // -1: refused
	} cases[] = {{3, 3}, {5, 3}, {2, -1}, {0, -1}};
	for (const auto& c : cases) {
		if (c.expected >= 0) {
			load(stored, [&](CArchive& a) { EXPECT_EQ(a.SerializeVersion(c.current), c.expected); });
		} else {
			EXPECT_TRUE(RaisesCheck([&] { load(stored, [&](CArchive& a) { a.SerializeVersion(c.current); }); },
									"ERR_BAD_ARCHIVE_VERSION"))
				<< c.current;
		}
	}
	// A negative version is no version at all.
	EXPECT_TRUE(RaisesCheck(
		[&] { load(store([](CArchive& a) { a.WriteSmallValue(-1); }), [](CArchive& a) { a.SerializeVersion(1); }); },
		"ERR_BAD_ARCHIVE"));
}

TEST(ArchiveTest, TruncationAtEveryOffsetIsABadArchive)
{
	const std::string bytes = storeEveryKind(CArchive::DefaultBufferSize);
	ASSERT_GT(bytes.size(), 10000u);
	for (std::size_t cut = 0; cut < bytes.size(); cut++) {
		// Inside the long raw block every cut fails the same way; a stride keeps the loop quick there.
		if (cut > 200 && cut + 200 < bytes.size() && cut % 97 != 0) {
			continue;
		}
		const std::string prefix = bytes.substr(0, cut);
		ASSERT_TRUE(RaisesCheck([&] { load(prefix, readEveryKind, 64); }, "ERR_BAD_ARCHIVE")) << "cut at " << cut;
	}
}

TEST(ArchiveTest, ForgedValuesAreRefused)
{
	const std::string hugeLength = leb128(0x7fffffff) + "abc";
	const std::string hugeCount = std::string("\xff\xff\xff\x7f", 4) + std::string(64, 'x');
	const struct {
		const char* what;
		std::string bytes;
		std::function<void(CArchive&)> read;
	} cases[] = {
		{"bool byte 2", "\x02", [](CArchive& a) { a.ReadBool(); }},
		{"bool byte 255", "\xff", [](CArchive& a) { a.ReadBool(); }},
		{"wide string longer than the archive", hugeLength, [](CArchive& a) { a.ReadUnicodeString(); }},
		{"narrow string longer than the archive", hugeLength, [](CArchive& a) { a.ReadString(); }},
		{"negative string length", leb128(0xffffffffu), [](CArchive& a) { a.ReadString(); }},
		{"array count beyond the archive", hugeCount,
		 [](CArchive& a) {
			 CArray<int64> values;
			 a >> values;
		 }},
		{"string array count beyond the archive", hugeCount,
		 [](CArchive& a) {
			 CArray<CUnicodeString> values;
			 a >> values;
		 }},
		{"negative array count", std::string("\xff\xff\xff\xff", 4),
		 [](CArchive& a) {
			 CArray<int32> values;
			 a >> values;
		 }},
		{"small value in a longer form", std::string("\x80\x00", 2), [](CArchive& a) { a.ReadSmallValue(); }},
		{"small value of six bytes", "\x80\x80\x80\x80\x80\x01", [](CArchive& a) { a.ReadSmallValue(); }},
		{"small value beyond 32 bits", "\xff\xff\xff\xff\x10", [](CArchive& a) { a.ReadSmallValue(); }},
		{"zero denominator", std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8),
		 [](CArchive& a) {
			 rational value;
			 a >> value;
		 }},
		{"unknown class", "\x07Unknown", [](CArchive& a) { a.ReadObject(); }},
		{"class without a stored form", "\x18ZObjTest.Archive.Service", [](CArchive& a) { a.ReadObject(); }},
		{"class registered for the factory only", "\x18ZObjTest.Archive.Unnamed" + std::string(16, '\0'),
		 [](CArchive& a) { a.ReadObject(); }},
		{"object of another kind", "\x16ZObjTest.Archive.Shape" + std::string(16, '\0'),
		 [](CArchive& a) {
			 CPtr<CUnnamedShape> wanted;
			 a.ReadObject(wanted);
		 }},
		{"skip beyond the end", "abc", [](CArchive& a) { a.Skip(4); }},
	};
	for (const auto& c : cases) {
		CLargestBlockManager manager;
		{
			CMemoryManagerSwitcher switcher(&manager);
			EXPECT_TRUE(RaisesCheck([&] { load(c.bytes, c.read); }, "ERR_BAD_ARCHIVE")) << c.what;
		}
		// Nothing near the forged sizes was asked for.
		EXPECT_LT(manager.largest, 1 << 16) << c.what;
	}
}

TEST(ArchiveTest, ObjectsTravelByClassName)
{
	CPtr<CTestShape> square = new CTestShape;
	square->Name = L"square";
	square->Sides = 4;
	EXPECT_EQ(std::string(GetObjectClassName(*square).Ptr()), "ZObjTest.Archive.Shape");

	const std::string bytes = store([&](CArchive& a) { a.WriteObject(square); });
	EXPECT_EQ(bytes.substr(0, 23), "\x16ZObjTest.Archive.Shape");
	load(bytes, [](CArchive& a) {
		CPtr<IObject> object = a.ReadObject();
		CPtr<CTestShape> shape = CastTo<CTestShape>(object);
		ASSERT_FALSE(shape.IsNull());
		EXPECT_EQ(Std(shape->Name), L"square");
		EXPECT_EQ(shape->Sides, 4);
	});

	// A class without an archive name cannot be written: it could never be read back.
	CPtr<CUnnamedShape> unnamed = new CUnnamedShape;
	EXPECT_TRUE(GetObjectClassName(*unnamed).IsEmpty());
	EXPECT_TRUE(RaisesInternalError([&] { store([&](CArchive& a) { a.WriteObject(unnamed); }); }));
	EXPECT_TRUE(RaisesInternalError([&] { DuplicateObject(unnamed.Ptr()); }));
}

TEST(ArchiveTest, CopyAndDuplicateGoThroughTheArchive)
{
	CPtr<CTestShape> source = new CTestShape;
	source->Name = L"hexagon";
	source->Sides = 6;
	CPtr<CTestShape> child = new CTestShape;
	child->Sides = 1;
	source->Child = child.Ptr();

	CPtr<CTestShape> copy = DuplicateObject(source.Ptr());
	ASSERT_FALSE(copy.IsNull());
	EXPECT_NE(copy.Ptr(), source.Ptr());
	EXPECT_EQ(Std(copy->Name), L"hexagon");
	EXPECT_EQ(copy->Sides, 6);
	CPtr<CTestShape> copiedChild = CastTo<CTestShape>(copy->Child);
	ASSERT_FALSE(copiedChild.IsNull());
	EXPECT_NE(copiedChild.Ptr(), child.Ptr());
	EXPECT_EQ(copiedChild->Sides, 1);

	CPtr<CTestShape> existing = new CTestShape;
	existing->Name = L"old";
	CopyObject(source, existing);
	EXPECT_EQ(Std(existing->Name), L"hexagon");
	EXPECT_EQ(existing->Sides, 6);
}

TEST(ArchiveTest, DirectionPositionAndFlushing)
{
	CMemoryFile file;
	{
		CArchive archive(&file, CArchive::D_Store, 64);
		EXPECT_TRUE(archive.IsStoring());
		archive << int32(1) << int64(2);
		EXPECT_EQ(archive.GetPosition(), 12);
		EXPECT_EQ(file.GetLength(), 0); // still buffered
		EXPECT_TRUE(RaisesInternalError([&] { archive.ReadSmallValue(); }));
		EXPECT_TRUE(RaisesInternalError([&] {
			int32 value;
			archive >> value;
		}));
		// Destroyed without Close: the buffered bytes still reach the file.
	}
	EXPECT_EQ(file.GetLength(), 12);

	file.SeekToBegin();
	CArchive archive(&file, CArchive::D_Load, 64);
	EXPECT_TRUE(archive.IsLoading());
	EXPECT_TRUE(RaisesInternalError([&] { archive.WriteSmallValue(1); }));
	EXPECT_TRUE(RaisesInternalError([&] { archive << int32(1); }));
	EXPECT_EQ(archive.readSimpleType<int32>(), 1);
	EXPECT_EQ(archive.GetPosition(), 4);
	archive.Skip(4);
	EXPECT_EQ(archive.GetBytesLeft(), 4);
	char rest[8];
	EXPECT_EQ(archive.ReadSome(rest, 8), 4);
	EXPECT_EQ(archive.ReadSome(rest, 8), 0);
}
