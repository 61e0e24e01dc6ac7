// The shared part of the lectra tool and its entry point.

#include "LectraTool.h"

#include <Image/ImageFileFormat.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Message.h>
#include <ZObj/Object.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace LectraTool {

namespace {

std::vector<CCommandEntry>& commands()
{
	static std::vector<CCommandEntry> entries;
	return entries;
}

void* allocate(int size)
{
	return std::malloc(static_cast<size_t>(size));
}

void release(void* block)
{
	std::free(block);
}

// The text of a failure of the imaging library: its message identifier and the file concerned.
std::string describe(ZObj::CException* exception, const std::string& path)
{
	std::string text;
	if (exception->Kind() == ZObj::EK_Check) {
		text = static_cast<ZObj::CCheckException*>(exception)->Message().Name();
	} else if (exception->Kind() == ZObj::EK_File) {
		text = "ERR_FILE: " + Utf8(exception->Text().Ptr());
	} else if (exception->Kind() == ZObj::EK_Memory) {
		text = "ERR_NOT_ENOUGH_MEMORY";
	} else {
		text = "ERR_INTERNAL: " + Utf8(exception->Text().Ptr());
	}
	exception->Delete();
	return text + " (" + path + ")";
}

ZObj::CUnicodeString unicodePath(const std::string& path)
{
	return ZObj::CUnicodeString(path.c_str(), static_cast<int>(path.size()), ZObj::CP_UTF8_);
}

} // namespace

CArguments::CArguments(int argc, char** argv, const std::vector<std::string>& valued,
					   const std::vector<std::string>& flags)
{
	for (int i = 0; i < argc; i++) {
		const std::string argument = argv[i];
		auto in = [&argument](const std::vector<std::string>& names) {
			for (const std::string& name : names) {
				if (name == argument) {
					return true;
				}
			}
			return false;
		};
		if (argument == "--json" || in(flags)) {
			values[argument] = "";
		} else if (in(valued)) {
			if (i + 1 >= argc) {
				throw CUsageError{argument + " needs a value"};
			}
			values[argument] = argv[++i];
		} else if (argument.size() > 1 && argument[0] == '-') {
			throw CUsageError{"unknown option " + argument};
		} else {
			inputs.push_back(argument);
		}
	}
}

std::string CArguments::Get(const std::string& name, const std::string& fallback) const
{
	auto found = values.find(name);
	return found == values.end() ? fallback : found->second;
}

int CArguments::GetInt(const std::string& name, int fallback, int minimum, int maximum) const
{
	if (!Has(name)) {
		return fallback;
	}
	const std::string text = Get(name);
	char* end = nullptr;
	const long value = std::strtol(text.c_str(), &end, 10);
	if (text.empty() || *end != 0 || value < minimum || value > maximum) {
		throw CUsageError{name + " must be a number from " + std::to_string(minimum) + " to " +
						  std::to_string(maximum)};
	}
	return static_cast<int>(value);
}

int CArguments::GetMask(const std::string& name, int fallback, int maximum) const
{
	if (!Has(name)) {
		return fallback;
	}
	const std::string text = Get(name);
	char* end = nullptr;
	errno = 0;
	// Hexadecimal after "0x", decimal otherwise: a leading zero alone does not mean octal here.
	const bool hexadecimal = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
	const long long value = std::strtoll(text.c_str(), &end, hexadecimal ? 16 : 10);
	if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0]))) || *end != 0 || errno != 0 || value < 0 ||
		value > maximum) {
		char range[32];
		std::snprintf(range, sizeof(range), "0x%X", static_cast<unsigned>(maximum));
		throw CUsageError{name + " must be a number from 0 to " + std::to_string(maximum) + " (" + range + ")"};
	}
	return static_cast<int>(value);
}

COutputLine::COutputLine(const std::string& file)
{
	Add("file", file);
}

void COutputLine::Add(const std::string& key, const std::string& value)
{
	fields.push_back({key, value, true, value});
	hasError = hasError || key == "error";
}

void COutputLine::Add(const std::string& key, long long value)
{
	fields.push_back({key, std::to_string(value), false, std::to_string(value)});
}

void COutputLine::AddJson(const std::string& key, const std::string& json, const std::string& readable)
{
	fields.push_back({key, json, false, readable});
}

void COutputLine::Print(bool json) const
{
	std::string line;
	for (const CField& field : fields) {
		if (json) {
			line += line.empty() ? "{" : ",";
			line += JsonString(field.Key) + ":" + (field.Text ? JsonString(field.Value) : field.Value);
		} else {
			line += (line.empty() ? "" : " ") +
					(field.Key == "file" ? field.Value + ":" : field.Key + "=" + field.Readable);
		}
	}
	if (json) {
		line += "}";
	}
	std::printf("%s\n", line.c_str());
}

std::string JsonString(const std::string& text)
{
	std::string result = "\"";
	for (unsigned char c : text) {
		switch (c) {
		case '"':
			result += "\\\"";
			break;
		case '\\':
			result += "\\\\";
			break;
		case '\n':
			result += "\\n";
			break;
		case '\r':
			result += "\\r";
			break;
		case '\t':
			result += "\\t";
			break;
		default:
			if (c < 0x20 || c == 0x7F) {
				char escape[8];
				std::snprintf(escape, sizeof(escape), "\\u%04x", c);
				result += escape;
			} else {
				result += static_cast<char>(c);
			}
		}
	}
	return result + "\"";
}

std::string Utf8(const wchar_t* text)
{
	std::string result;
	for (; text != nullptr && *text != 0; text++) {
		const unsigned long c = static_cast<unsigned long>(*text);
		if (c < 0x80) {
			result += static_cast<char>(c);
		} else if (c < 0x800) {
			result += static_cast<char>(0xC0 | (c >> 6));
			result += static_cast<char>(0x80 | (c & 0x3F));
		} else if (c < 0x10000) {
			result += static_cast<char>(0xE0 | (c >> 12));
			result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			result += static_cast<char>(0x80 | (c & 0x3F));
		} else {
			result += static_cast<char>(0xF0 | (c >> 18));
			result += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
			result += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			result += static_cast<char>(0x80 | (c & 0x3F));
		}
	}
	return result;
}

bool LoadImageFile(const std::string& path, CLoadedImage& image, std::string& error)
{
	try {
		const ZObj::CUnicodeString name = unicodePath(path);
		// The registered formats in the library's order, asked by their content checks.
		ZObj::CPtr<Image::IImageFileFormat> chosen;
		int chosenPriority = 0;
		for (const char* formatName : Image::ImageFileFormatNames) {
			if (!ZObj::IsRegisteredClassName(formatName)) {
				continue;
			}
			ZObj::CPtr<Image::IImageFileFormat> format = ZObj::CreateObject<Image::IImageFileFormat>(formatName);
			if (format->IsAvailable() && format->IsSupported(0) &&
				(chosen == nullptr || format->GetPriority() > chosenPriority) && format->CheckFile(name)) {
				chosen = format;
				chosenPriority = format->GetPriority();
			}
		}
		if (chosen == nullptr) {
			// The file may be missing rather than of another format: opening it as TIFF says which.
			std::FILE* probe = std::fopen(path.c_str(), "rb");
			if (probe == nullptr) {
				error = "ERR_FILE: cannot open (" + path + ")";
				return false;
			}
			std::fclose(probe);
			error = "ERR_IMAGE_UNRECOGNIZED_IMAGE_FILE_FORMAT (" + path + ")";
			return false;
		}
		ZObj::CPtr<Image::IImageFile> file = chosen->OpenFile(name);
		const Image::CImageFilePageInfo info = file->GetPageInfo(0);
		image.Format = Utf8(chosen->GetFormatName().Ptr());
		image.Pages = file->GetPageCount();
		image.HorizontalResolution = info.HorizontalResolution;
		image.VerticalResolution = info.VerticalResolution;
		// Engine rows are padded to 4 bytes.
		const long long packed = (static_cast<long long>(info.Width) * info.BitsPerPixel + 7) / 8;
		const int stride = static_cast<int>((packed + 3) / 4 * 4);
		image.Rows.assign(static_cast<size_t>(stride) * static_cast<size_t>(info.Height), 0);
		file->LoadPage(0, image.Rows.data(), stride);
		image.Record.ImageWidth = info.Width;
		image.Record.ImageHeight = info.Height;
		image.Record.ImageByteWidth = stride;
		image.Record.BitsPerPixel = info.BitsPerPixel;
		image.Record.Resolution = info.HorizontalResolution;
		image.Record.Image = image.Rows.data();
		return true;
	} catch (ZObj::CException* exception) {
		error = describe(exception, path);
		return false;
	}
}

bool WritePngFile(const std::string& path, const CZeltImage& image, std::string& error)
{
	try {
		const Image::CImageFileRows page = {image.ImageWidth,
											image.ImageHeight,
											image.BitsPerPixel,
											image.Resolution,
											image.Resolution,
											image.ImageByteWidth,
											static_cast<unsigned char*>(image.Image)};
		ZObj::CPtr<Image::IImageFileWriter> writer = ZObj::CheckedCast<Image::IImageFileWriter>(
			ZObj::CreateObject<Image::IImageFileFormat>("Image.Format.PngImageFileFormat"));
		writer->WriteFile(unicodePath(path), page);
		return true;
	} catch (ZObj::CException* exception) {
		error = describe(exception, path);
		return false;
	}
}

CSession::CSession()
{
	const int result = PavoCreateSession(&allocate, &release, nullptr, &session);
	if (result != PAVO_RESULT_OK) {
		std::fprintf(stderr, "lectra: the engine session could not be created (code %d)\n", result);
		std::exit(ExitUnreadable);
	}
}

CSession::~CSession()
{
	PavoDestroySession(&session);
}

std::string CSession::LastError() const
{
	const wchar_t* text = nullptr;
	if (PavoGetLastErrorMessage(session, &text) != PAVO_RESULT_OK || text == nullptr) {
		return "unknown error";
	}
	return Utf8(text);
}

CCommandRegistration::CCommandRegistration(const char* name, const char* usage, TCommand run)
{
	commands().push_back({name, usage, run});
}

} // namespace LectraTool

namespace {

void printUsage()
{
	std::fprintf(stderr, "usage: lectra COMMAND [--json] ARGUMENTS...\ncommands:\n");
	for (const LectraTool::CCommandEntry& entry : LectraTool::commands()) {
		std::fprintf(stderr, "  lectra %s\n", entry.Usage);
	}
}

} // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		printUsage();
		return LectraTool::ExitUsage;
	}
	for (const LectraTool::CCommandEntry& entry : LectraTool::commands()) {
		if (std::strcmp(entry.Name, argv[1]) != 0) {
			continue;
		}
		try {
			return entry.Run(argc - 2, argv + 2);
		} catch (const LectraTool::CUsageError& error) {
			std::fprintf(stderr, "lectra %s: %s\nusage: lectra %s\n", entry.Name, error.Text.c_str(), entry.Usage);
			return LectraTool::ExitUsage;
		}
	}
	printUsage();
	return LectraTool::ExitUsage;
}
