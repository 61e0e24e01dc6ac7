#include "Morvane/src/Sha1HashAlgorithm.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

std::string hex(const Morvane::CSha1HashAlgorithm& hash)
{
	ZObj::CArray<ZObj::uint8> digest;
	hash.GetHash(digest);
	EXPECT_EQ(digest.Size(), 20);
	std::string text;
	char pair[3];
	for (int i = 0; i < digest.Size(); i++) {
		std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
		text += pair;
	}
	return text;
}

std::string sha1Of(const std::string& data)
{
	Morvane::CSha1HashAlgorithm hash;
	hash.AddData(data.data(), static_cast<int>(data.size()));
	return hex(hash);
}

// The SHA-1 examples published with FIPS 180 and the vectors of its validation suite.
TEST(Sha1HashAlgorithmTest, PublishedVectors)
{
	const struct {
		std::string message;
		const char* digest;
	} vectors[] = {
		{"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
		{"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
		{"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
		{"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopq"
		 "rstu",
		 "a49b2446a02c645bf419f995b67091253a04a259"},
		{std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
	};
	for (const auto& vector : vectors) {
		EXPECT_EQ(sha1Of(vector.message), vector.digest) << vector.message.size();
	}
}

TEST(Sha1HashAlgorithmTest, PiecesOfAnySizeGiveTheSameDigest)
{
	std::mt19937 generator(1);
	std::string data(1000, '\0');
	for (char& byte : data) {
		byte = static_cast<char>(generator());
	}
	const std::string whole = sha1Of(data);
	for (int piece : {1, 63, 64, 65, 999}) {
		Morvane::CSha1HashAlgorithm hash;
		for (size_t at = 0; at < data.size(); at += static_cast<size_t>(piece)) {
			const size_t size = std::min(data.size() - at, static_cast<size_t>(piece));
			hash.AddData(data.data() + at, static_cast<int>(size));
		}
		EXPECT_EQ(hex(hash), whole) << piece;
	}
}

TEST(Sha1HashAlgorithmTest, ReadingTheDigestKeepsTheRunningState)
{
	Morvane::CSha1HashAlgorithm hash;
	hash.AddData("ab", 2);
	EXPECT_EQ(hex(hash), sha1Of("ab"));
	EXPECT_EQ(hex(hash), sha1Of("ab"));
	hash.AddData(nullptr, 0);
	hash.AddData("c", 1);
	EXPECT_EQ(hex(hash), "a9993e364706816aba3e25717850c26c9cd0d89d");
	const Morvane::TSha1Hash value = hash.GetHashValue();
	EXPECT_EQ(value.Bytes[0], 0xa9);
	EXPECT_EQ(value.Bytes[19], 0x9d);
	hash.Reset();
	EXPECT_EQ(hex(hash), "da39a3ee5e6b4b0d3255bfef95601890afd80709");

	ZObj::CArray<ZObj::uint8> digest;
	digest.SetSize(40);
	hash.GetHash(digest);
	EXPECT_EQ(digest.Size(), 20);
}

// Lengths around the padding boundaries: 55 bytes fit one block with their padding, 56 need two.
TEST(Sha1HashAlgorithmTest, AgreesWithSha1sum)
{
	std::mt19937 generator(42);
	for (size_t size : {size_t(55), size_t(56), size_t(63), size_t(64), size_t(65), size_t(4097), size_t(100003)}) {
		std::string data(size, '\0');
		for (char& byte : data) {
			byte = static_cast<char>(generator());
		}
		const std::string path = "/tmp/morvane_sha1_" + std::to_string(size);
		FILE* file = std::fopen(path.c_str(), "wb");
		ASSERT_NE(file, nullptr);
		std::fwrite(data.data(), 1, data.size(), file);
		std::fclose(file);
		FILE* tool = popen(("sha1sum '" + path + "'").c_str(), "r");
		ASSERT_NE(tool, nullptr);
		char output[41] = {0};
		ASSERT_EQ(std::fread(output, 1, 40, tool), 40u);
		pclose(tool);
		std::remove(path.c_str());
		EXPECT_EQ(sha1Of(data), std::string(output, 40)) << size;
	}
}

TEST(Sha1HashAlgorithmTest, BadArgumentsAreInternalErrors)
{
	Morvane::CSha1HashAlgorithm hash;
	for (int length : {-1, 5}) {
		try {
			hash.AddData(length < 0 ? "x" : nullptr, length);
			ADD_FAILURE() << length;
		} catch (ZObj::CException* exception) {
			EXPECT_EQ(exception->Kind(), ZObj::EK_Internal);
			exception->Delete();
		}
	}
}

} // namespace
