#include "ZeltTools/Src/Base64Coder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

const CBase64Coder& standardCoder()
{
	static const CBase64Coder coder(CBase64Coder::StandardAlphabet(), '=');
	return coder;
}

std::string encode(const CBase64Coder& coder, const std::string& bytes)
{
	ZObj::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
	const ZObj::CString text = coder.Encode(file);
	return std::string(text.Ptr(), static_cast<size_t>(text.Length()));
}

// The decoded bytes, or "<false>" followed by the bytes written before the bad unit.
std::string decode(const CBase64Coder& coder, const std::string& text)
{
	ZObj::CMemoryFile file;
	const bool ok = coder.Decode(ZObj::CString(text.data(), static_cast<int>(text.size())), file);
	const std::string bytes(reinterpret_cast<const char*>(file.GetData()), static_cast<size_t>(file.GetSize()));
	return ok ? bytes : "<false>" + bytes;
}

std::string runTool(const std::string& command)
{
	FILE* pipe = popen(command.c_str(), "r");
	std::string output;
	char buffer[4096];
	for (size_t read = std::fread(buffer, 1, sizeof(buffer), pipe); read > 0;
		 read = std::fread(buffer, 1, sizeof(buffer), pipe)) {
		output.append(buffer, read);
	}
	pclose(pipe);
	return output;
}

TEST(Base64CoderTest, Rfc4648Vectors)
{
	const std::pair<std::string, std::string> vectors[] = {{"", ""},
														   {"f", "Zg=="},
														   {"fo", "Zm8="},
														   {"foo", "Zm9v"},
														   {"foob", "Zm9vYg=="},
														   {"fooba", "Zm9vYmE="},
														   {"foobar", "Zm9vYmFy"}};
	for (const auto& vector : vectors) {
		EXPECT_EQ(encode(standardCoder(), vector.first), vector.second);
		EXPECT_EQ(decode(standardCoder(), vector.second), vector.first);
		EXPECT_TRUE(standardCoder().IsValid(vector.second.c_str()));
	}
}

TEST(Base64CoderTest, AgreesWithTheBase64Tool)
{
	std::mt19937 generator(9);
	for (size_t size :
		 {size_t(1), size_t(2), size_t(3), size_t(1000), size_t(3071), size_t(3072), size_t(3073), size_t(50000)}) {
		std::string bytes(size, '\0');
		for (char& byte : bytes) {
			byte = static_cast<char>(generator());
		}
		const std::string path = "/tmp/zelttools_base64_" + std::to_string(size);
		FILE* file = std::fopen(path.c_str(), "wb");
		std::fwrite(bytes.data(), 1, bytes.size(), file);
		std::fclose(file);
		const std::string theirs = runTool("base64 -w 0 '" + path + "'");
		std::remove(path.c_str());
		EXPECT_EQ(encode(standardCoder(), bytes), theirs) << size;
		EXPECT_EQ(decode(standardCoder(), theirs), bytes) << size;
	}
}

TEST(Base64CoderTest, UnpaddedCoderWritesAndReadsShortUnits)
{
	const CBase64Coder unpadded(CBase64Coder::StandardAlphabet(), 0);
	EXPECT_EQ(encode(unpadded, "f"), "Zg");
	EXPECT_EQ(encode(unpadded, "fo"), "Zm8");
	EXPECT_EQ(decode(unpadded, "Zg"), "f");
	EXPECT_EQ(decode(unpadded, "Zm9vYmE"), "fooba");
	EXPECT_EQ(decode(standardCoder(), "Zm8"), "<false>");
	EXPECT_TRUE(unpadded.IsValid("Zm8"));
	EXPECT_FALSE(standardCoder().IsValid("Zm8"));
}

TEST(Base64CoderTest, BadTextDecodesToFalse)
{
	const std::pair<std::string, std::string> cases[] = {
		{"Zm9vY", "<false>"},			  // length 5
		{"Zm9=v", "<false>"},			  // length 5 as well
		{"Zm9vZm=v", "<false>foo"},		  // third character padding, fourth not
		{"Zm9vZ m9", "<false>foo"},		  // a space
		{"Zm9vZm9v\n", "<false>"},		  // a line break makes the length wrong
		{"Zm==Zm9v", "<false>"},		  // padding inside a unit that is not the last
		{"Zm9vZm9vZ!9v", "<false>foofoo"} // a character outside the alphabet
	};
	for (const auto& item : cases) {
		EXPECT_EQ(decode(standardCoder(), item.first), item.second) << item.first;
		EXPECT_FALSE(standardCoder().IsValid(ZObj::CString(item.first.c_str()))) << item.first;
	}
	// The low bits of the last character are not tested.
	EXPECT_EQ(decode(standardCoder(), "Zh=="), decode(standardCoder(), "Zg=="));
	EXPECT_TRUE(CBase64Coder::IsValidString(""));
	EXPECT_FALSE(CBase64Coder::IsValidString("abc"));
	EXPECT_TRUE(CBase64Coder::IsValidString("QQ=="));
}

TEST(Base64CoderTest, StringFunctions)
{
	EXPECT_EQ(std::string(CBase64Coder::EncodeString(ZObj::CString("foobar")).Ptr()), "Zm9vYmFy");
	EXPECT_EQ(std::string(CBase64Coder::DecodeString("Zm9vYmFy").Ptr()), "foobar");
	// Decoded data is cut at its first zero byte.
	EXPECT_EQ(CBase64Coder::DecodeString("YQBi").Length(), 1);
	EXPECT_EQ(CBase64Coder::EncodeString(ZObj::CString("a\0b", 3)), ZObj::CString("YQBi"));
	try {
		CBase64Coder::DecodeString("Zm9");
		ADD_FAILURE();
	} catch (ZObj::CException* exception) {
		EXPECT_EQ(exception->Kind(), ZObj::EK_Internal);
		exception->Delete();
	}
}

TEST(Base64CoderTest, AlphabetsAreChecked)
{
	const char* const alphabets[] = {"ABC", "AACDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"};
	for (const char* alphabet : alphabets) {
		try {
			CBase64Coder coder(alphabet, '=');
			ADD_FAILURE() << alphabet;
		} catch (ZObj::CException* exception) {
			EXPECT_EQ(exception->Kind(), ZObj::EK_Internal);
			exception->Delete();
		}
	}
	try {
		CBase64Coder coder(CBase64Coder::StandardAlphabet(), 'A');
		ADD_FAILURE();
	} catch (ZObj::CException* exception) {
		exception->Delete();
	}
	// A URL-safe alphabet works like any other.
	const CBase64Coder urlSafe("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 0);
	EXPECT_EQ(encode(urlSafe, "\xfb\xff"), "-_8");
	EXPECT_EQ(decode(urlSafe, "-_8"), "\xfb\xff");
}

} // namespace
