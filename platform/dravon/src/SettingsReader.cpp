// Network settings and the filler interface.

#include <Dravon/SourceBlobFiller.h>

#include <cwctype>

namespace Dravon {

IDnnSourceBlobFiller::~IDnnSourceBlobFiller() = default;

namespace {

std::wstring Trimmed(const std::wstring& text)
{
	std::size_t first = 0;
	std::size_t last = text.size();
	while (first < last && std::iswspace(text[first])) {
		first++;
	}
	while (last > first && std::iswspace(text[last - 1])) {
		last--;
	}
	return text.substr(first, last - first);
}

std::wstring Key(const std::wstring& layer, const std::wstring& section, const std::wstring& key)
{
	// A zero character cannot occur in settings text, so it separates the parts unambiguously.
	return layer + L'\0' + section + L'\0' + key;
}

std::wstring Text(const ZObj::CUnicodeString& text)
{
	return std::wstring(text.Ptr(), text.Length());
}

[[noreturn]] void ThrowInvalid(const std::wstring& text)
{
	ZObj::GenerateCheck(ERR_INVALID_STRING_VALUE, L"Invalid setting value: %1", text.c_str());
}

} // namespace

CDnnSettingsReader::CDnnSettingsReader() = default;

CDnnSettingsReader::CDnnSettingsReader(const ZObj::CUnicodeString& name) : specificName(Text(name)) {}

CDnnSettingsReader::~CDnnSettingsReader() = default;

void CDnnSettingsReader::Parse(const ZObj::CUnicodeString& text)
{
	const std::wstring all = Text(text);
	std::wstring layer;
	std::wstring section;
	std::size_t start = 0;
	while (start <= all.size()) {
		std::size_t end = all.find(L'\n', start);
		if (end == std::wstring::npos) {
			end = all.size();
		}
		const std::wstring line = Trimmed(all.substr(start, end - start));
		start = end + 1;
		if (line.empty() || line[0] == L';' || line[0] == L'#') {
			continue;
		}
		if (line[0] == L'[') {
			const std::size_t slash = line.rfind(L'/');
			if (line.back() != L']' || slash == std::wstring::npos) {
				ThrowInvalid(line);
			}
			layer = Trimmed(line.substr(1, slash - 1));
			section = Trimmed(line.substr(slash + 1, line.size() - slash - 2));
			continue;
		}
		const std::size_t equal = line.find(L'=');
		if (equal == std::wstring::npos || equal == 0) {
			ThrowInvalid(line);
		}
		values[Key(layer, section, Trimmed(line.substr(0, equal)))] = Trimmed(line.substr(equal + 1));
	}
}

void CDnnSettingsReader::SetValue(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
								  const ZObj::CUnicodeString& key, const ZObj::CUnicodeString& value)
{
	values[Key(Text(layer), Text(section), Text(key))] = Text(value);
}

const std::wstring* CDnnSettingsReader::find(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
											 const ZObj::CUnicodeString& key) const
{
	if (!specificName.empty()) {
		const auto specific = values.find(Key(Text(layer), Text(section), specificName + L"." + Text(key)));
		if (specific != values.end()) {
			return &specific->second;
		}
	}
	const auto plain = values.find(Key(Text(layer), Text(section), Text(key)));
	return plain != values.end() ? &plain->second : nullptr;
}

bool CDnnSettingsReader::HasNetworkLayerParam(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
											  const ZObj::CUnicodeString& key) const
{
	return find(layer, section, key) != nullptr;
}

int CDnnSettingsReader::GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer,
												  const ZObj::CUnicodeString& section, const ZObj::CUnicodeString& key,
												  int defaultValue) const
{
	const std::wstring* text = find(layer, section, key);
	if (text == nullptr) {
		return defaultValue;
	}
	int result;
	if (!ZObj::CUnicodeString(text->c_str()).Value(result)) {
		ThrowInvalid(*text);
	}
	return result;
}

double CDnnSettingsReader::GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer,
													 const ZObj::CUnicodeString& section,
													 const ZObj::CUnicodeString& key, double defaultValue) const
{
	const std::wstring* text = find(layer, section, key);
	if (text == nullptr) {
		return defaultValue;
	}
	double result;
	if (!ZObj::CUnicodeString(text->c_str()).Value(result)) {
		ThrowInvalid(*text);
	}
	return result;
}

float CDnnSettingsReader::GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer,
													const ZObj::CUnicodeString& section,
													const ZObj::CUnicodeString& key, float defaultValue) const
{
	return static_cast<float>(GetNetworkLayerParamValue(layer, section, key, static_cast<double>(defaultValue)));
}

bool CDnnSettingsReader::GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer,
												   const ZObj::CUnicodeString& section, const ZObj::CUnicodeString& key,
												   bool defaultValue) const
{
	const std::wstring* text = find(layer, section, key);
	if (text == nullptr) {
		return defaultValue;
	}
	bool result;
	if (!ZObj::CUnicodeString(text->c_str()).Value(result)) {
		ThrowInvalid(*text);
	}
	return result;
}

ZObj::CUnicodeString CDnnSettingsReader::GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer,
																   const ZObj::CUnicodeString& section,
																   const ZObj::CUnicodeString& key,
																   const ZObj::CUnicodeString& defaultValue) const
{
	const std::wstring* text = find(layer, section, key);
	return text == nullptr ? defaultValue : ZObj::CUnicodeString(text->c_str());
}

void CDnnSettingsReader::GetNetworkLayerParamStringsArray(const ZObj::CUnicodeString& layer,
														  const ZObj::CUnicodeString& section,
														  const ZObj::CUnicodeString& key,
														  ZObj::CArray<ZObj::CUnicodeString>& items) const
{
	const std::wstring* text = find(layer, section, key);
	if (text == nullptr) {
		return;
	}
	std::size_t start = 0;
	while (true) {
		const std::size_t comma = text->find(L',', start);
		const std::wstring item =
			Trimmed(text->substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
		items.Add(ZObj::CUnicodeString(item.c_str()));
		if (comma == std::wstring::npos) {
			break;
		}
		start = comma + 1;
	}
}

} // namespace Dravon
