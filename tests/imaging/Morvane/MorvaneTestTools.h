#pragma once
// Helpers of the support-library tests: scratch folders, files, and the id of a raised exception.

#include <ZObj/Exceptions.h>
#include <ZObj/Message.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace MorvaneTest {

class CScratchFolder {
public:
	CScratchFolder()
	{
		char pattern[] = "/tmp/morvane_testXXXXXX";
		const char* made = mkdtemp(pattern);
		EXPECT_NE(made, nullptr);
		path = made != nullptr ? made : "/tmp";
	}
	~CScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
	const std::string& Path() const { return path; }
	std::string File(const std::string& name) const { return path + "/" + name; }
	// Writes a file below the folder (folders on the way must exist) and returns its path.
	std::string Write(const std::string& name, const std::string& bytes) const
	{
		std::ofstream out(File(name), std::ios::binary);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
		return File(name);
	}

private:
	std::string path;
};

inline ZObj::CUnicodeString Wide(const std::string& text)
{
	return ZObj::CUnicodeString(text.c_str(), static_cast<int>(text.size()), ZObj::CP_UTF8_);
}

inline std::string Narrow(const ZObj::CUnicodeString& text)
{
	const ZObj::CString bytes = text.ToUtf8();
	return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

inline std::string ReadBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "" when the call raised nothing; the message id of a check error; "internal", "file <kind>",
// "lasterror <code>" or "kind <n>" for the others.
inline std::string ErrorOf(const std::function<void()>& call)
{
	try {
		call();
	} catch (ZObj::CException* exception) {
		std::string result;
		switch (exception->Kind()) {
		case ZObj::EK_Check:
			result = static_cast<ZObj::CCheckException*>(exception)->Message().Name();
			break;
		case ZObj::EK_Internal:
			result = "internal";
			break;
		case ZObj::EK_File:
			result = "file " + std::to_string(static_cast<ZObj::CFileException*>(exception)->FileKind());
			break;
		case ZObj::EK_LastError:
			result = "lasterror " + std::to_string(static_cast<ZObj::CLastErrorException*>(exception)->SystemCode());
			break;
		default:
			result = "kind " + std::to_string(static_cast<int>(exception->Kind()));
		}
		exception->Delete();
		return result;
	}
	return std::string();
}

// The text of the exception the call raised.
inline std::string ErrorTextOf(const std::function<void()>& call)
{
	try {
		call();
	} catch (ZObj::CException* exception) {
		const std::string text = Narrow(exception->Text());
		exception->Delete();
		return text;
	}
	return std::string();
}

} // namespace MorvaneTest
