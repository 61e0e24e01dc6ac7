// Fuzz target of packed data archives through PavoUnpackDataFromMemory: an archive unpacks, or the call
// answers with the documented refusals ("not packed data", "damaged", no memory for the recorded size).
// What unpacks equals what the engine's own buffer unpacker gives.

#include "FuzzSession.h"
#include "FuzzSupport.h"

#include <ZREmbed/archiving/PackedData.h>

#include <cstring>
#include <cwchar>
#include <vector>

using LectraFuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size == 0) {
		return 0;
	}
	// The bytes in a block of their own, so that a read past the end is seen.
	std::vector<std::uint8_t> archive(data, data + size);
	void* output = nullptr;
	const int result =
		PavoUnpackDataFromMemory(LectraFuzz::FuzzSession(), archive.data(), static_cast<int>(size), &output);
	switch (result) {
	case PAVO_RESULT_OK: {
		CMemoryBuffer buffer(ZObj::DefaultManager(), 0, false);
		Require(UnpackDataToBuffer(archive.data(), static_cast<int>(size), buffer), "the buffer unpacker refuses");
		Require(buffer.Length() == 0 ? output == nullptr
									 : output != nullptr && std::memcmp(buffer.Data(), output,
																		static_cast<std::size_t>(buffer.Length())) == 0,
				"the two unpackers disagree");
		PavoFreeMemory(LectraFuzz::FuzzSession(), output);
		break;
	}
	case PAVO_RESULT_INVALID_ARGUMENTS:
	case PAVO_RESULT_NOT_ENOUGH_MEMORY:
		Require(output == nullptr, "a refused call hands out a block");
		break;
	case PAVO_RESULT_INTERNAL_ERROR:
		// The documented answer to a damaged archive; any other internal error is a fault.
		Require(output == nullptr, "a refused call hands out a block");
		Require(std::wcsstr(LectraFuzz::LastError(), L"Packed data is damaged.") != nullptr, "internal error");
		break;
	default:
		LectraFuzz::Fail("unexpected result code");
	}
	return 0;
}
