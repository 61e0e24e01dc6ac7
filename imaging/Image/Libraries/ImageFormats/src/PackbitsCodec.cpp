// "Image.PackbitsServices": TIFF's PackBits. A header byte n of 0 to 127 is followed by n + 1 literal
// bytes, -1 to -127 by one byte repeated 1 - n times; -128 is skipped.

#include "../LzwCodec.h"

#include <Image/Libraries/ImageIO/src/CodecInput.h>

namespace Image {

namespace {

// Longest literal or run of one header.
const int MaxRun = 128;

class CPackbitsDecoder : public ISimpleCodec {
public:
	void PutInput(ICodecBuffer* buffer) override { input.Append(buffer); }
	void EndOfInput() override { endOfInput = true; }
	int Process(ICodecBuffer* output) override
	{
		ZOBJ_ASSERT(output != nullptr);
		for (;;) {
			CopyPendingOutput(pending, position, output);
			if (!pending.empty() || output->GetDataLength() == output->GetCapacity()) {
				return pending.empty() && finished ? S_Done : S_MoreOutput;
			}
			if (finished) {
				return S_Done;
			}
			if (input.Size() == 0) {
				if (!endOfInput) {
					return S_NeedInput;
				}
				finished = true;
				continue;
			}
			const signed char header = static_cast<signed char>(*input.Data());
			if (header == -128) {
				input.Consume(1);
			} else if (header >= 0) {
				const size_t count = static_cast<size_t>(header) + 1;
				if (input.Size() < count + 1) {
					if (endOfInput) {
						ReportCodecError(nullptr, MsgInvalidImageFile(), L"PackBits literal ends early");
					}
					return S_NeedInput;
				}
				pending.insert(pending.end(), input.Data() + 1, input.Data() + 1 + count);
				input.Consume(count + 1);
			} else {
				if (input.Size() < 2) {
					if (endOfInput) {
						ReportCodecError(nullptr, MsgInvalidImageFile(), L"PackBits run ends early");
					}
					return S_NeedInput;
				}
				pending.insert(pending.end(), static_cast<size_t>(1 - header), input.Data()[1]);
				input.Consume(2);
			}
		}
	}

private:
	CCodecInputQueue input;
	bool endOfInput = false;
	bool finished = false;
	std::vector<ZObj::uint8> pending;
	size_t position = 0;
};

class CPackbitsEncoder : public IPackbitsEncoder {
public:
	void SetRowBytes(int value) override
	{
		ZOBJ_ASSERT(value >= 0);
		rowBytes = static_cast<size_t>(value);
	}
	void PutInput(ICodecBuffer* buffer) override { input.Append(buffer); }
	void EndOfInput() override { endOfInput = true; }
	int Process(ICodecBuffer* output) override
	{
		ZOBJ_ASSERT(output != nullptr);
		// Without the end of input a run may go on in the next block: keep the last MaxRun bytes back.
		while (input.Size() > (endOfInput ? 0u : static_cast<size_t>(MaxRun))) {
			encodeOne();
		}
		CopyPendingOutput(pending, position, output);
		if (!pending.empty()) {
			return S_MoreOutput;
		}
		return endOfInput ? S_Done : S_NeedInput;
	}

private:
	CCodecInputQueue input;
	bool endOfInput = false;
	std::vector<ZObj::uint8> pending;
	size_t position = 0;
	size_t rowBytes = 0;
	// Bytes coded in the current row.
	size_t column = 0;

	// Codes one run of three or more equal bytes, or the literal up to the next such run.
	void encodeOne()
	{
		const ZObj::uint8* data = input.Data();
		size_t available = std::min(input.Size(), static_cast<size_t>(MaxRun));
		if (rowBytes > 0) {
			available = std::min(available, rowBytes - column);
		}
		size_t run = 1;
		while (run < available && data[run] == data[0]) {
			run++;
		}
		if (run >= 3 || (run == 2 && available == 2)) {
			pending.push_back(static_cast<ZObj::uint8>(1 - static_cast<int>(run)));
			pending.push_back(data[0]);
			consume(run);
			return;
		}
		size_t literal = 1;
		while (literal < available &&
			   !(literal + 2 < available && data[literal] == data[literal + 1] && data[literal] == data[literal + 2])) {
			literal++;
		}
		pending.push_back(static_cast<ZObj::uint8>(literal - 1));
		pending.insert(pending.end(), data, data + literal);
		consume(literal);
	}
	void consume(size_t count)
	{
		input.Consume(count);
		column += count;
		if (column == rowBytes) {
			column = 0;
		}
	}
};

class CPackbitsServices : public IPackbitsServices {
public:
	ZObj::CPtr<ISimpleCodec> CreateEncoder() override { return new CPackbitsEncoder; }
	ZObj::CPtr<ISimpleCodec> CreateDecoder() override { return new CPackbitsDecoder; }
};

const ZObj::CClassRegistration<CPackbitsServices> packbitsServicesRegistration("Image.PackbitsServices");

} // namespace

} // namespace Image
