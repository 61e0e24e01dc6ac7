#pragma once
// The lectra command-line tool: one source file per subcommand (Cmd<Name>.cpp) over this shared part:
// argument parsing, one JSON object per input line, and loading image files into CZeltImage records.
//
// Exit status: 0 when every input was processed, 1 on a usage error, 2 when an input could not be read.

#include <Lectra/PavoApi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LectraTool {

const int ExitOk = 0;
const int ExitUsage = 1;
const int ExitUnreadable = 2;

// A usage error: its text goes to stderr with the subcommand's usage.
struct CUsageError {
	std::string Text;
};

// Options of the form --name [value] and -o value, and the plain arguments, in order.
class CArguments {
public:
	// `valued` lists the options that take a value ("--size", "-o"); others are flags. An option not in
	// `valued` or `flags` is a usage error.
	CArguments(int argc, char** argv, const std::vector<std::string>& valued, const std::vector<std::string>& flags);
	bool Has(const std::string& name) const { return values.count(name) != 0; }
	// The value, or `fallback` when the option is absent.
	std::string Get(const std::string& name, const std::string& fallback = "") const;
	int GetInt(const std::string& name, int fallback, int minimum, int maximum) const;
	// A bit mask or count written in decimal or with a 0x prefix in hexadecimal, from 0 to `maximum`.
	int GetMask(const std::string& name, int fallback, int maximum) const;
	const std::vector<std::string>& Inputs() const { return inputs; }
	bool Json() const { return Has("--json"); }

private:
	std::map<std::string, std::string> values;
	std::vector<std::string> inputs;
};

// One output line: a JSON object with its fields in the order added, or a readable "key=value" line.
class COutputLine {
public:
	explicit COutputLine(const std::string& file);
	void Add(const std::string& key, const std::string& value);
	void Add(const std::string& key, long long value);
	// A value already in JSON notation (a number, a list, an object), printed as `readable` in a readable
	// line.
	void AddJson(const std::string& key, const std::string& json, const std::string& readable);
	void SetError(const std::string& text) { Add("error", text); }
	bool HasError() const { return hasError; }
	// Prints the line to stdout.
	void Print(bool json) const;

private:
	struct CField {
		std::string Key;
		std::string Value;
		bool Text;
		std::string Readable;
	};
	std::vector<CField> fields;
	bool hasError = false;
};

// A JSON string literal of UTF-8 text, with quotes and escapes.
std::string JsonString(const std::string& text);
std::string Utf8(const wchar_t* text);

// An image file's first page as an engine image record owning its rows.
struct CLoadedImage {
	std::string Format;
	int Pages = 0;
	int HorizontalResolution = 0;
	int VerticalResolution = 0;
	CZeltImage Record{};
	std::vector<unsigned char> Rows;
};

// Loads the first page (8-bit grey, 24-bit colour or 1-bit); false with the error text on failure.
bool LoadImageFile(const std::string& path, CLoadedImage& image, std::string& error);
// Writes an engine image record as a PNG file; false with the error text on failure.
bool WritePngFile(const std::string& path, const CZeltImage& image, std::string& error);

// An engine session for the duration of a subcommand.
class CSession {
public:
	CSession();
	~CSession();
	CSession(const CSession&) = delete;
	CSession& operator=(const CSession&) = delete;
	CEngineSession* Get() const { return session; }
	// The engine's last-error text.
	std::string LastError() const;

private:
	CEngineSession* session = nullptr;
};

// Subcommands: each gets the arguments after its name and returns the exit status; a CUsageError thrown
// from it is exit status 1.
typedef int (*TCommand)(int argc, char** argv);
struct CCommandEntry {
	const char* Name;
	const char* Usage;
	TCommand Run;
};
// Registers a subcommand for the lifetime of the program (a static object in its file).
struct CCommandRegistration {
	CCommandRegistration(const char* name, const char* usage, TCommand run);
};

} // namespace LectraTool
