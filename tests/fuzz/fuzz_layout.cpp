// Fuzz target of the flat layout import (CTextLayout::ImportFromBuffer): a forged buffer is imported or
// refused with a check error, and a layout that was imported exports to a buffer that imports back and
// exports to the same bytes.
//
// A flat layout holds pointers into its own buffer. The input stands for such a buffer with every pointer
// written as an offset: an 8-byte word whose upper half is PointerTag becomes the buffer's address plus
// the lower half. Any other word stays as it is, so forged pointers outside the buffer are tried as well.

#include "FuzzSession.h"
#include "FuzzSupport.h"

#include <Session/CallFrame.h>
#include <Session/OutputBufferHolder.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <cstring>
#include <vector>

using LectraFuzz::Require;
using PAVO4::CTextLayout;

namespace {

const std::uint64_t PointerTag = 0x4C41594FULL; // "OYAL" read little-endian: "LAYO"
const std::size_t MaxInput = 1 << 16;

// The buffer as the pointer-free form: each word that points into the buffer becomes a tagged offset.
std::vector<std::uint8_t> asOffsets(const void* buffer, int size)
{
	std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(buffer),
		static_cast<const std::uint8_t*>(buffer) + size);
	const auto base = reinterpret_cast<std::uintptr_t>(buffer);
	for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
		std::uint64_t word;
		std::memcpy(&word, bytes.data() + at, 8);
		if (word >= base && word <= base + static_cast<std::uint64_t>(size)) {
			word = PointerTag << 32 | (word - base);
			std::memcpy(bytes.data() + at, &word, 8);
		}
	}
	return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size > MaxInput) {
		return 0;
	}
	// Words of the input in an aligned block of exactly its size, with the tagged offsets resolved.
	std::vector<std::uint64_t> words((size + 7) / 8);
	if (size > 0) {
		std::memcpy(words.data(), data, size);
	}
	const auto base = reinterpret_cast<std::uintptr_t>(words.data());
	for (std::uint64_t& word : words) {
		if (word >> 32 == PointerTag) {
			word = base + (word & 0xFFFFFFFFu);
		}
	}
	const int result = RunInCallFrame(LectraFuzz::FuzzSession(), "Fuzz", [&] {
		CTextLayout layout;
		if (!LectraFuzz::RunRefusingCleanly([&] { layout.ImportFromBuffer(words.data(), static_cast<int>(size)); })) {
			return;
		}
		COutputBufferHolder first;
		layout.ExportToBuffer(first);
		CTextLayout again;
		const bool reimported =
			LectraFuzz::RunRefusingCleanly([&] { again.ImportFromBuffer(first.Buffer(), first.Size()); });
		Require(reimported, "an exported layout is refused by the import");
		Require(again.GetText() == layout.GetText(), "an exported layout imports with other text");
		COutputBufferHolder second;
		again.ExportToBuffer(second);
		Require(asOffsets(first.Buffer(), first.Size()) == asOffsets(second.Buffer(), second.Size()),
			"an exported layout exports differently after an import");
	});
	Require(result == PAVO_RESULT_OK, "the import's frame failed");
	return 0;
}
