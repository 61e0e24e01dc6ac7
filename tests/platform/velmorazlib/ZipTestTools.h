#pragma once
// Shared helpers of the zip wrapper tests: a scratch folder, python3 as the independent zip writer, and
// catching foundation exceptions.

#include <ZObj/Exceptions.h>
#include <ZObj/Message.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace ZipTest {

// A fresh folder under the temporary directory, removed with everything in it at the end.
class CScratchFolder {
public:
	CScratchFolder()
	{
		char pattern[] = "/tmp/velmorazlib_testXXXXXX";
		const char* made = mkdtemp(pattern);
		EXPECT_NE(made, nullptr);
		path = made != nullptr ? made : "/tmp";
	}
	~CScratchFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
	const std::string& Path() const { return path; }
	std::string File(const std::string& name) const { return path + "/" + name; }

private:
	std::string path;
};

inline ZObj::CUnicodeString Wide(const std::string& text)
{
	return ZObj::CUnicodeString(text.c_str(), static_cast<int>(text.size()), ZObj::CP_UTF8_);
}

inline std::string ReadBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
	std::ofstream out(path, std::ios::binary);
	out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a python3 program with the folder as its argument; true when it exits with 0.
inline bool RunPython(const std::string& program, const std::string& folder)
{
	const std::string script = folder + "/script.py";
	WriteBytes(script, program);
	return std::system(("/usr/bin/python3 '" + script + "' '" + folder + "'").c_str()) == 0;
}

// The message id of a check error raised by the call, or an empty text when none was raised; other
// exceptions are reported by kind.
inline std::string CheckErrorOf(const std::function<void()>& call)
{
	try {
		call();
	} catch (ZObj::CException* exception) {
		std::string result;
		if (exception->Kind() == ZObj::EK_Check) {
			result = static_cast<ZObj::CCheckException*>(exception)->Message().Name();
		} else {
			result = "kind " + std::to_string(static_cast<int>(exception->Kind()));
		}
		exception->Delete();
		return result;
	}
	return std::string();
}

} // namespace ZipTest
