// "Image.LzwServices": TIFF's LZW.

#include "../LzwCodec.h"

#include <Image/Libraries/ImageIO/src/CodecInput.h>

namespace Image {

namespace {

const int ClearCode = 256;
const int EndCode = 257;
const int FirstFreeCode = 258;
const int MinCodeWidth = 9;
const int MaxCodeWidth = 12;
const int TableSize = 1 << MaxCodeWidth;
// The encoder starts a new table before the decoder's last entries, as TIFF writers do.
const int EncoderTableLimit = TableSize - 2;

[[noreturn]] void failLzw(ZObj::IObject* callback, const wchar_t* text)
{
	ReportCodecError(callback, MsgInvalidImageFile(), text);
}

class CLzwDecoder : public ISimpleCodec {
public:
	CLzwDecoder(ZObj::IObject* _callback, bool _earlyChange) : callback(_callback), earlyChange(_earlyChange)
	{
		for (int i = 0; i < 256; i++) {
			prefix[i] = -1;
			suffix[i] = static_cast<unsigned char>(i);
			length[i] = 1;
		}
		reset();
	}
	void PutInput(ICodecBuffer* buffer) override { input.Append(buffer); }
	void EndOfInput() override { endOfInput = true; }
	int Process(ICodecBuffer* output) override;

private:
	ZObj::CPtr<ZObj::IObject> callback;
	bool earlyChange;
	CCodecInputQueue input;
	bool endOfInput = false;
	bool finished = false;
	uint32_t bits = 0;
	int bitCount = 0;
	int width = MinCodeWidth;
	int nextCode = FirstFreeCode;
	int previous = -1;
	int prefix[TableSize];
	unsigned char suffix[TableSize];
	int length[TableSize];
	std::vector<ZObj::uint8> pending;
	size_t position = 0;

	void reset()
	{
		width = MinCodeWidth;
		nextCode = FirstFreeCode;
		previous = -1;
	}
	// The next code, or -1 when the input holds too few bits.
	int readCode()
	{
		while (bitCount < width) {
			if (input.Size() == 0) {
				return -1;
			}
			bits = (bits << 8) | *input.Data();
			input.Consume(1);
			bitCount += 8;
		}
		bitCount -= width;
		return static_cast<int>((bits >> bitCount) & ((1u << width) - 1));
	}
	void emit(int code)
	{
		pending.resize(pending.size() + static_cast<size_t>(length[code]));
		for (size_t i = pending.size(); code >= 0; code = prefix[code]) {
			pending[--i] = suffix[code];
		}
	}
	void decodeCode(int code);
};

void CLzwDecoder::decodeCode(int code)
{
	if (code == ClearCode) {
		reset();
		return;
	}
	if (previous < 0) {
		if (code > 255) {
			failLzw(callback, L"LZW data starts with a table code");
		}
		emit(code);
		previous = code;
		return;
	}
	if (code > nextCode || (code == nextCode && nextCode >= TableSize)) {
		failLzw(callback, L"LZW code outside the table");
	}
	// The first byte of the new string: of the code itself, or of the previous string for the code that is
	// being defined by this very step.
	int first = code == nextCode ? previous : code;
	while (prefix[first] >= 0) {
		first = prefix[first];
	}
	if (nextCode < TableSize) {
		prefix[nextCode] = previous;
		suffix[nextCode] = suffix[first];
		length[nextCode] = length[previous] + 1;
		nextCode++;
		const int limit = earlyChange ? (1 << width) - 1 : (1 << width);
		if (nextCode >= limit && width < MaxCodeWidth) {
			width++;
		}
	}
	emit(code);
	previous = code;
}

int CLzwDecoder::Process(ICodecBuffer* output)
{
	ZOBJ_ASSERT(output != nullptr);
	for (;;) {
		CopyPendingOutput(pending, position, output);
		if (!pending.empty()) {
			return S_MoreOutput;
		}
		if (finished) {
			return S_Done;
		}
		if (output->GetDataLength() == output->GetCapacity()) {
			return S_MoreOutput;
		}
		const int code = readCode();
		if (code < 0) {
			if (!endOfInput) {
				return S_NeedInput;
			}
			// Writers may leave out the end code at the end of a strip.
			finished = true;
			continue;
		}
		if (code == EndCode) {
			finished = true;
			continue;
		}
		decodeCode(code);
	}
}

// Open-addressing table of (prefix code, byte) -> code.
class CLzwEncoder : public ISimpleCodec {
public:
	explicit CLzwEncoder(ZObj::IObject* _callback) : callback(_callback) { clearTable(); }
	void PutInput(ICodecBuffer* buffer) override { input.Append(buffer); }
	void EndOfInput() override { endOfInput = true; }
	int Process(ICodecBuffer* output) override;

private:
	static const int HashSize = 9029; // a prime above twice the table size
	ZObj::CPtr<ZObj::IObject> callback;
	CCodecInputQueue input;
	bool endOfInput = false;
	bool started = false;
	bool finished = false;
	int current = -1;
	int width = MinCodeWidth;
	int nextCode = FirstFreeCode;
	uint32_t bits = 0;
	int bitCount = 0;
	int keys[HashSize];
	short codes[HashSize];
	std::vector<ZObj::uint8> pending;
	size_t position = 0;

	void clearTable()
	{
		for (int& key : keys) {
			key = -1;
		}
		width = MinCodeWidth;
		nextCode = FirstFreeCode;
	}
	int slot(int key) const
	{
		int index = key % HashSize;
		while (keys[index] != -1 && keys[index] != key) {
			index = index + 1 == HashSize ? 0 : index + 1;
		}
		return index;
	}
	void put(int code)
	{
		bits = (bits << width) | static_cast<uint32_t>(code);
		bitCount += width;
		while (bitCount >= 8) {
			bitCount -= 8;
			pending.push_back(static_cast<ZObj::uint8>(bits >> bitCount));
		}
	}
	void encodeByte(int byte);
};

void CLzwEncoder::encodeByte(int byte)
{
	if (current < 0) {
		current = byte;
		return;
	}
	const int key = (current << 8) | byte;
	const int index = slot(key);
	if (keys[index] == key) {
		current = codes[index];
		return;
	}
	put(current);
	keys[index] = key;
	codes[index] = static_cast<short>(nextCode);
	nextCode++;
	if (nextCode == EncoderTableLimit) {
		put(ClearCode);
		clearTable();
	} else if (nextCode == (1 << width) && width < MaxCodeWidth) {
		width++;
	}
	current = byte;
}

int CLzwEncoder::Process(ICodecBuffer* output)
{
	ZOBJ_ASSERT(output != nullptr);
	if (!started) {
		put(ClearCode);
		started = true;
	}
	while (input.Size() > 0 && pending.size() < (1u << 16)) {
		encodeByte(*input.Data());
		input.Consume(1);
	}
	if (input.Size() == 0 && endOfInput && !finished) {
		if (current >= 0) {
			put(current);
			// The decoder adds an entry for this code too and may widen its codes before the end code.
			nextCode++;
			if (nextCode == EncoderTableLimit) {
				put(ClearCode);
				clearTable();
			} else if (nextCode == (1 << width) && width < MaxCodeWidth) {
				width++;
			}
		}
		put(EndCode);
		if (bitCount > 0) {
			pending.push_back(static_cast<ZObj::uint8>(bits << (8 - bitCount)));
			bitCount = 0;
		}
		finished = true;
	}
	CopyPendingOutput(pending, position, output);
	if (!pending.empty() || input.Size() > 0) {
		return S_MoreOutput;
	}
	return finished ? S_Done : S_NeedInput;
}

class CLzwServices : public ILzwServices {
public:
	ZObj::CPtr<ISimpleCodec> CreateEncoder(ZObj::IObject* first) override { return new CLzwEncoder(first); }
	ZObj::CPtr<ISimpleCodec> CreateDecoder(ZObj::IObject* first, ZObj::IObject* second) override
	{
		ILzwParameters* parameters = dynamic_cast<ILzwParameters*>(second);
		return new CLzwDecoder(first, parameters == nullptr || parameters->IsEarlyChange());
	}
};

const ZObj::CClassRegistration<CLzwServices> lzwServicesRegistration("Image.LzwServices");

} // namespace

} // namespace Image
