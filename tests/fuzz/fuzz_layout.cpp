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

// Whether two exports of one layout agree, word by word: a word agrees when both hold the same value (data,
// which a character record may carry verbatim whatever it looks like) or both point into their own buffer
// at the same offset.
bool sameExport(const void* first, int firstSize, const void* second, int secondSize)
{
	if (firstSize != secondSize) {
		return false;
	}
	const auto* a = static_cast<const std::uint8_t*>(first);
	const auto* b = static_cast<const std::uint8_t*>(second);
	const auto baseA = reinterpret_cast<std::uintptr_t>(first);
	const auto baseB = reinterpret_cast<std::uintptr_t>(second);
	const auto size = static_cast<std::uint64_t>(firstSize);
	std::size_t at = 0;
	for (; at + 8 <= static_cast<std::size_t>(firstSize); at += 8) {
		std::uint64_t wordA;
		std::uint64_t wordB;
		std::memcpy(&wordA, a + at, 8);
		std::memcpy(&wordB, b + at, 8);
		const bool pointsInA = wordA >= baseA && wordA <= baseA + size;
		const bool pointsInB = wordB >= baseB && wordB <= baseB + size;
		if (wordA != wordB && !(pointsInA && pointsInB && wordA - baseA == wordB - baseB)) {
			return false;
		}
	}
	return std::memcmp(a + at, b + at, static_cast<std::size_t>(firstSize) - at) == 0;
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
		Require(sameExport(first.Buffer(), first.Size(), second.Buffer(), second.Size()),
				"an exported layout exports differently after an import");
	});
	Require(result == PAVO_RESULT_OK, "the import's frame failed");
	return 0;
}
