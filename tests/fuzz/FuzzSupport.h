#pragma once
// What every fuzz target shares: running a reader on forged bytes, where the only acceptable failures are
// the clean refusals the reader promises, and a small cursor that takes numbers off the front of an input.

#include <ZObj/Exceptions.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace LectraFuzz {

// Stops the run with the reason: libFuzzer keeps the input that got here.
[[noreturn]] inline void Fail(const char* what)
{
	std::fprintf(stderr, "fuzz target failed: %s\n", what);
	std::abort();
}

inline void Require(bool condition, const char* what)
{
	if (!condition) {
		Fail(what);
	}
}

// Runs the call; a check error (or, where the reader works on files, a file error) is a refusal of the
// input, anything else (an internal error above all) a fault.
template <class TCall> bool RunRefusingCleanly(TCall call, bool fileErrorsAllowed = false)
{
	try {
		call();
		return true;
	} catch (ZObj::CException* exception) {
		const ZObj::TExceptionKind kind = exception->Kind();
		if (kind != ZObj::EK_Check && !(fileErrorsAllowed && kind == ZObj::EK_File)) {
			std::fprintf(stderr, "unexpected failure of kind %d: %ls\n", static_cast<int>(kind),
						 exception->Text().Ptr());
			std::abort();
		}
		exception->Delete();
		return false;
	}
}

// Takes little-endian numbers off the front of the input; past its end every number is 0.
class CInputCursor {
public:
	CInputCursor(const std::uint8_t* data, std::size_t size) : data(data), size(size), position(0) {}

	std::uint32_t Take(int bytes)
	{
		std::uint32_t value = 0;
		for (int i = 0; i < bytes; i++) {
			const std::uint32_t byte = position < size ? data[position] : 0;
			value |= byte << (8 * i);
			position++;
		}
		return value;
	}
	// A number in [low, high].
	int TakeIn(int low, int high, int bytes = 2)
	{
		return low + static_cast<int>(Take(bytes) % static_cast<std::uint32_t>(high - low + 1));
	}
	const std::uint8_t* Rest() const { return data + (position < size ? position : size); }
	std::size_t RestSize() const { return position < size ? size - position : 0; }

private:
	const std::uint8_t* data;
	std::size_t size;
	std::size_t position;
};

} // namespace LectraFuzz
