#pragma once
// Helpers of the file, archive, setup and file-system tests: a temporary folder per test and the
// identification of raised foundation exceptions.

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>
#include <ZObj/UnicodeString.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ZObjTest {

inline ZObj::CUnicodeString Wide(const std::string& utf8)
{
	return ZObj::CUnicodeString(utf8.data(), static_cast<int>(utf8.size()), ZObj::CP_UTF8_);
}

inline std::string Utf8(const ZObj::CUnicodeString& text)
{
	const ZObj::CString bytes = text.ToUtf8();
	return std::string(bytes.Ptr(), static_cast<std::size_t>(bytes.Length()));
}

inline std::wstring Std(const ZObj::CUnicodeString& text)
{
	return std::wstring(text.Ptr(), static_cast<std::size_t>(text.Length()));
}

// What a call raised: the exception kind, the file kind of a file exception and the message name of a
// check error. `raised` is false when the call returned.
struct CRaised {
	bool raised = false;
	ZObj::TExceptionKind kind = ZObj::EK_Internal;
	int fileKind = -1;
	std::string message;
};

inline CRaised Raised(const std::function<void()>& call)
{
	CRaised result;
	try {
		call();
	} catch (ZObj::CException* exception) {
		result.raised = true;
		result.kind = exception->Kind();
		if (const auto* file = dynamic_cast<const ZObj::CFileException*>(exception)) {
			result.fileKind = file->FileKind();
		}
		if (const auto* check = dynamic_cast<const ZObj::CCheckException*>(exception)) {
			result.message = check->Message().Name();
		}
		exception->Delete();
	}
	return result;
}

inline ::testing::AssertionResult RaisesFileError(const std::function<void()>& call, int fileKind)
{
	const CRaised raised = Raised(call);
	if (!raised.raised) {
		return ::testing::AssertionFailure() << "nothing raised";
	}
	if (raised.kind != ZObj::EK_File || raised.fileKind != fileKind) {
		return ::testing::AssertionFailure() << "raised kind " << raised.kind << ", file kind " << raised.fileKind;
	}
	return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult RaisesCheck(const std::function<void()>& call, const std::string& message)
{
	const CRaised raised = Raised(call);
	if (!raised.raised) {
		return ::testing::AssertionFailure() << "nothing raised";
	}
	if (raised.kind != ZObj::EK_Check || raised.message != message) {
		return ::testing::AssertionFailure() << "raised kind " << raised.kind << " \"" << raised.message << "\"";
	}
	return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult RaisesInternalError(const std::function<void()>& call)
{
	const CRaised raised = Raised(call);
	if (!raised.raised || raised.kind != ZObj::EK_Internal) {
		return ::testing::AssertionFailure() << (raised.raised ? "another kind raised" : "nothing raised");
	}
	return ::testing::AssertionSuccess();
}

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class CTempFolder {
public:
	CTempFolder()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "zobj-files-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		if (::mkdtemp(buffer.data()) == nullptr) {
			throw std::runtime_error("mkdtemp failed");
		}
		path = buffer.data();
	}
	~CTempFolder()
	{
		std::error_code ignored;
		std::filesystem::remove_all(path, ignored);
	}
	CTempFolder(const CTempFolder&) = delete;
	CTempFolder& operator=(const CTempFolder&) = delete;

	const std::string& Path() const { return path; }
	std::string Child(const std::string& name) const { return path + "/" + name; }
	ZObj::CUnicodeString WideChild(const std::string& name) const { return Wide(Child(name)); }

	void WriteFile(const std::string& name, const std::string& bytes) const
	{
		std::filesystem::create_directories(std::filesystem::path(Child(name)).parent_path());
		std::ofstream out(Child(name), std::ios::binary);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	}
	std::string ReadFile(const std::string& name) const
	{
		std::ifstream in(Child(name), std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

private:
	std::string path;
};

// A manager that remembers the largest block asked of it, to show that a reader allocated nothing big.
class CLargestBlockManager : public ZObj::IMemoryManager {
public:
	std::atomic<int> largest{0};

	void* Alloc(int size) override
	{
		if (size > largest) {
			largest = size;
		}
		void* block =
			std::aligned_alloc(ZObj::BlockAlignment, (static_cast<std::size_t>(size) + ZObj::BlockAlignment - 1) /
														 ZObj::BlockAlignment * ZObj::BlockAlignment);
		if (block == nullptr) {
			ZObj::ThrowMemoryException();
		}
		return block;
	}
	void Free(void* block) override { std::free(block); }
};

} // namespace ZObjTest
