#pragma once
// Network settings and the interface of input fillers.
//
// Settings are texts by layer, section and key, read from an INI-like text:
//   [layer/section]
//   key = value
// Lists are comma-separated. A reader has an optional specific name: a key is looked up first as
// "<specific name>.<key>", then as "<key>".

#include "DravonApi.h"
#include "MathEngine.h"

#include <ZObj/Array.h>
#include <ZObj/Object.h>
#include <ZObj/UnicodeString.h>

#include <map>
#include <string>

namespace Dravon {

class DRAVON_API CDnnSettingsReader {
public:
	CDnnSettingsReader();
	explicit CDnnSettingsReader(const ZObj::CUnicodeString& specificName);
	~CDnnSettingsReader();
	CDnnSettingsReader(const CDnnSettingsReader&) = delete;
	CDnnSettingsReader& operator=(const CDnnSettingsReader&) = delete;

	// Adds the settings of an INI-like text (later values replace earlier ones). A line that is neither a
	// section, a key with a value, a comment (';' or '#') nor empty raises ERR_INVALID_STRING_VALUE.
	void Parse(const ZObj::CUnicodeString& text);
	void SetValue(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
				  const ZObj::CUnicodeString& key, const ZObj::CUnicodeString& value);

	bool HasNetworkLayerParam(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
							  const ZObj::CUnicodeString& key) const;
	// The value, or the default when the key is absent; a value that does not parse raises
	// ERR_INVALID_STRING_VALUE with the text.
	int GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
								  const ZObj::CUnicodeString& key, int defaultValue) const;
	double GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
									 const ZObj::CUnicodeString& key, double defaultValue) const;
	float GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
									const ZObj::CUnicodeString& key, float defaultValue) const;
	bool GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
								   const ZObj::CUnicodeString& key, bool defaultValue) const;
	ZObj::CUnicodeString GetNetworkLayerParamValue(const ZObj::CUnicodeString& layer,
												   const ZObj::CUnicodeString& section, const ZObj::CUnicodeString& key,
												   const ZObj::CUnicodeString& defaultValue) const;
	// The comma-separated items, trimmed; appended to `items`.
	void GetNetworkLayerParamStringsArray(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
										  const ZObj::CUnicodeString& key,
										  ZObj::CArray<ZObj::CUnicodeString>& items) const;

private:
	std::wstring specificName;
	std::map<std::wstring, std::wstring> values;

	const std::wstring* find(const ZObj::CUnicodeString& layer, const ZObj::CUnicodeString& section,
							 const ZObj::CUnicodeString& key) const;
};

// An object that prepares the input of one source layer of a network.
class DRAVON_API IDnnSourceBlobFiller : public virtual ZObj::IObject {
public:
	virtual void Initialize(const CDnnSettingsReader& reader, const ZObj::CUnicodeString& layerName) = 0;
	virtual void SetMathEngine(IMathEngine& engine) = 0;
	~IDnnSourceBlobFiller() override;
};

} // namespace Dravon
