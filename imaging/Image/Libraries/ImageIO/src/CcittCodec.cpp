// "Image.CcittServices": the CCITT Group 4 coder (T.6, two-dimensional coding with an all-white imaginary
// first reference row, ended by the end-of-facsimile-block code), the form TIFF files call compression 4.
//
// Rows are packed, first pixel in the most significant bit, ceil(width / 8) bytes each; the parameter
// object says the width and which bit value is black. Both directions work on lists of changing
// positions: position x is in a list when pixel x differs from pixel x - 1 (pixel -1 is white).

#include "CodecInput.h"

#include <vector>

namespace Image {

namespace {

using ZObj::uint8;

// Modified Huffman run codes, written as bit strings: terminating codes for runs 0 to 63, make-up codes
// for 64 to 1728 in steps of 64, and the make-up codes 1792 to 2560 that both colours share.
const char* const WhiteTerminating[64] = {
	"00110101", "000111",	"0111",		"1000",		"1011",		"1100",		"1110",		"1111",
	"10011",	"10100",	"00111",	"01000",	"001000",	"000011",	"110100",	"110101",
	"101010",	"101011",	"0100111",	"0001100",	"0001000",	"0010111",	"0000011",	"0000100",
	"0101000",	"0101011",	"0010011",	"0100100",	"0011000",	"00000010", "00000011", "00011010",
	"00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
	"00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
	"00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
	"01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};
const char* const WhiteMakeUp[27] = {"11011",	  "10010",	   "010111",	"0110111",	 "00110110",  "00110111",
									 "01100100",  "01100101",  "01101000",	"01100111",	 "011001100", "011001101",
									 "011010010", "011010011", "011010100", "011010101", "011010110", "011010111",
									 "011011000", "011011001", "011011010", "011011011", "010011000", "010011001",
									 "010011010", "011000",	   "010011011"};
const char* const BlackTerminating[64] = {
	"0000110111",	"010",			"11",			"10",			"011",			"0011",			"0010",
	"00011",		"000101",		"000100",		"0000100",		"0000101",		"0000111",		"00000100",
	"00000111",		"000011000",	"0000010111",	"0000011000",	"0000001000",	"00001100111",	"00001101000",
	"00001101100",	"00000110111",	"00000101000",	"00000010111",	"00000011000",	"000011001010", "000011001011",
	"000011001100", "000011001101", "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
	"000011010011", "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
	"000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111", "000001100100",
	"000001100101", "000001010010", "000001010011", "000000100100", "000000110111", "000000111000", "000000100111",
	"000000101000", "000001011000", "000001011001", "000000101011", "000000101100", "000001011010", "000001100110",
	"000001100111"};
const char* const BlackMakeUp[27] = {
	"0000001111",	 "000011001000",  "000011001001",  "000001011011",	"000000110011",	 "000000110100",
	"000000110101",	 "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
	"0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
	"0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
	"0000001011011", "0000001100100", "0000001100101"};
const char* const SharedMakeUp[13] = {"00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
									  "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
									  "000000011101", "000000011110", "000000011111"};

const int MaxCodeLength = 13;
const int RunStep = 64;
const int LargestMakeUp = 2560;
// Runs from here on are written with repeated make-up codes of 2560.
const int RepeatedMakeUpFrom = LargestMakeUp + RunStep;
const int White = 0;
// End of line: eleven zeros and a one; two of them end the data.
const unsigned EndOfLineCode = 1;
const int EndOfLineLength = 12;

struct CCode {
	unsigned Bits;
	int Length;
};

CCode parseCode(const char* text)
{
	CCode code = {0, 0};
	for (; text[code.Length] != 0; code.Length++) {
		code.Bits = (code.Bits << 1) | (text[code.Length] == '1' ? 1u : 0u);
	}
	return code;
}

// Run codes of one colour for writing (by run) and reading (by length and bits).
struct CColorCodes {
	CCode Terminating[64];
	CCode MakeUp[LargestMakeUp / RunStep]; // index run / 64 - 1
	std::vector<int> RunsByLength[MaxCodeLength + 1];

	CColorCodes(const char* const* terminating, const char* const* makeUp)
	{
		for (int length = 1; length <= MaxCodeLength; length++) {
			RunsByLength[length].assign(static_cast<size_t>(1) << length, -1);
		}
		for (int run = 0; run < 64; run++) {
			add(Terminating[run] = parseCode(terminating[run]), run);
		}
		for (int i = 0; i < 27; i++) {
			add(MakeUp[i] = parseCode(makeUp[i]), (i + 1) * RunStep);
		}
		for (int i = 0; i < 13; i++) {
			add(MakeUp[27 + i] = parseCode(SharedMakeUp[i]), (28 + i) * RunStep);
		}
	}

private:
	void add(const CCode& code, int run)
	{
		ZOBJ_ASSERT(code.Length >= 1 && code.Length <= MaxCodeLength);
		ZOBJ_ASSERT(RunsByLength[code.Length][code.Bits] == -1);
		RunsByLength[code.Length][code.Bits] = run;
	}
};

const CColorCodes& colorCodes(int color)
{
	static const CColorCodes white(WhiteTerminating, WhiteMakeUp);
	static const CColorCodes black(BlackTerminating, BlackMakeUp);
	return color == White ? white : black;
}

// The changing positions of a packed row, ascending.
void findChanges(const uint8* row, int width, bool blackOne, std::vector<int>& changes)
{
	changes.clear();
	const uint8 whiteByte = blackOne ? 0x00 : 0xFF;
	int color = White;
	for (int x = 0; x < width;) {
		const uint8 byte = row[x >> 3];
		if ((x & 7) == 0 && x + 8 <= width && byte == (color == White ? whiteByte : static_cast<uint8>(~whiteByte))) {
			x += 8;
			continue;
		}
		const int bit = (byte >> (7 - (x & 7))) & 1;
		const int pixel = blackOne ? bit : 1 - bit;
		if (pixel != color) {
			changes.push_back(x);
			color = pixel;
		}
		x++;
	}
}

// Paints the span [start, end) black in a packed row.
void paintSpan(uint8* row, int start, int end, bool blackOne)
{
	if (start >= end) {
		return;
	}
	const int first = start >> 3;
	const int last = (end - 1) >> 3;
	const uint8 head = static_cast<uint8>(0xFF >> (start & 7));
	const uint8 tail = static_cast<uint8>(0xFF << (7 - ((end - 1) & 7)));
	auto paint = [&](int index, uint8 mask) {
		if (blackOne) {
			row[index] |= mask;
		} else {
			row[index] &= static_cast<uint8>(~mask);
		}
	};
	if (first == last) {
		paint(first, static_cast<uint8>(head & tail));
		return;
	}
	paint(first, head);
	std::memset(row + first + 1, blackOne ? 0xFF : 0x00, last - first - 1);
	paint(last, tail);
}

// Paints the runs between changing positions into a packed row. Bits past the width stay white, so a row
// reads the same whatever the padding convention.
void paintRow(const std::vector<int>& changes, int width, bool blackOne, uint8* row, int rowBytes)
{
	std::memset(row, blackOne ? 0x00 : 0xFF, rowBytes);
	for (size_t i = 0; i < changes.size(); i += 2) {
		paintSpan(row, changes[i], i + 1 < changes.size() ? changes[i + 1] : width, blackOne);
	}
}

// b1 and b2 of the reference row: b1 is the first change right of a0 whose new colour is the opposite of
// `color`; changes at even places turn black.
void findReference(const std::vector<int>& reference, size_t& from, int a0, int color, int width, int& b1, int& b2)
{
	while (from < reference.size() && reference[from] <= a0) {
		from++;
	}
	size_t i = from;
	if (i < reference.size() && static_cast<int>(i & 1) != color) {
		i++;
	}
	b1 = i < reference.size() ? reference[i] : width;
	b2 = i + 1 < reference.size() ? reference[i + 1] : width;
}

class CBitWriter {
public:
	explicit CBitWriter(std::vector<uint8>& _bytes) : bytes(_bytes), accumulator(0), count(0) {}
	void Put(unsigned bits, int length)
	{
		for (int i = length - 1; i >= 0; i--) {
			accumulator = (accumulator << 1) | ((bits >> i) & 1);
			if (++count == 8) {
				bytes.push_back(static_cast<uint8>(accumulator));
				accumulator = 0;
				count = 0;
			}
		}
	}
	void Put(const CCode& code) { Put(code.Bits, code.Length); }
	void Flush()
	{
		if (count > 0) {
			Put(0, 8 - count);
		}
	}

private:
	std::vector<uint8>& bytes;
	unsigned accumulator;
	int count;
};

class CCcittEncoder : public ISimpleCodec {
public:
	CCcittEncoder(ZObj::IObject* callback, const ICcittParameters& parameters);
	void PutInput(ICodecBuffer* buffer) override;
	void EndOfInput() override;
	int Process(ICodecBuffer* output) override;

private:
	ZObj::CPtr<ZObj::IObject> callback;
	int width;
	bool blackOne;
	int rowBytes;
	std::vector<uint8> row;
	std::vector<int> reference;
	std::vector<int> changes;
	std::vector<uint8> pending;
	size_t pendingPosition;
	// Rows follow each other bit by bit; only the end of the data is padded to a byte.
	CBitWriter writer;
	bool ended;

	void encodeRow();
	void putRun(int color, int run);
};

CCcittEncoder::CCcittEncoder(ZObj::IObject* _callback, const ICcittParameters& parameters)
	: callback(_callback), width(parameters.GetWidth()), blackOne(parameters.IsBlackOne()), rowBytes((width + 7) / 8),
	  pendingPosition(0), writer(pending), ended(false)
{
	ZOBJ_ASSERT(width >= 1);
	row.reserve(rowBytes);
}

void CCcittEncoder::PutInput(ICodecBuffer* buffer)
{
	ZOBJ_ASSERT(buffer != nullptr && !ended);
	const uint8* data = buffer->GetBuffer();
	int left = buffer->GetDataLength();
	while (left > 0) {
		const int take = std::min(left, rowBytes - static_cast<int>(row.size()));
		row.insert(row.end(), data, data + take);
		data += take;
		left -= take;
		if (static_cast<int>(row.size()) == rowBytes) {
			encodeRow();
			row.clear();
		}
	}
}

void CCcittEncoder::EndOfInput()
{
	if (ended) {
		return;
	}
	if (!row.empty()) {
		ReportCodecError(callback, MsgCcittCodecError(), L"the data ends inside a row");
	}
	ended = true;
	writer.Put(EndOfLineCode, EndOfLineLength);
	writer.Put(EndOfLineCode, EndOfLineLength);
	writer.Flush();
}

void CCcittEncoder::putRun(int color, int run)
{
	const CColorCodes& codes = colorCodes(color);
	while (run >= RepeatedMakeUpFrom) {
		writer.Put(codes.MakeUp[LargestMakeUp / RunStep - 1]);
		run -= LargestMakeUp;
	}
	if (run >= RunStep) {
		writer.Put(codes.MakeUp[run / RunStep - 1]);
		run %= RunStep;
	}
	writer.Put(codes.Terminating[run]);
}

void CCcittEncoder::encodeRow()
{
	static const CCode Pass = {1, 4};
	static const CCode Horizontal = {1, 3};
	// Vertical codes for a1 - b1 from -3 to 3.
	static const CCode Vertical[7] = {{2, 7}, {2, 6}, {2, 3}, {1, 1}, {3, 3}, {3, 6}, {3, 7}};
	findChanges(row.data(), width, blackOne, changes);
	int a0 = -1;
	int color = White;
	size_t codingFrom = 0;
	size_t referenceFrom = 0;
	for (;;) {
		while (codingFrom < changes.size() && changes[codingFrom] <= a0) {
			codingFrom++;
		}
		const int a1 = codingFrom < changes.size() ? changes[codingFrom] : width;
		int b1 = 0;
		int b2 = 0;
		findReference(reference, referenceFrom, a0, color, width, b1, b2);
		if (b2 < a1) {
			writer.Put(Pass);
			a0 = b2;
		} else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
			writer.Put(Vertical[a1 - b1 + 3]);
			a0 = a1;
			color = 1 - color;
		} else {
			const int a2 = codingFrom + 1 < changes.size() ? changes[codingFrom + 1] : width;
			writer.Put(Horizontal);
			putRun(color, a1 - std::max(a0, 0));
			putRun(1 - color, a2 - a1);
			a0 = a2;
		}
		if (a0 >= width) {
			break;
		}
	}
	// Every row is coded against the one before it.
	reference.swap(changes);
}

int CCcittEncoder::Process(ICodecBuffer* output)
{
	ZOBJ_ASSERT(output != nullptr);
	CopyPendingOutput(pending, pendingPosition, output);
	if (!pending.empty()) {
		return S_MoreOutput;
	}
	return ended ? S_Done : S_NeedInput;
}

class CCcittDecoder : public ISimpleCodec {
public:
	CCcittDecoder(ZObj::IObject* callback, const ICcittParameters& parameters);
	void PutInput(ICodecBuffer* buffer) override { input.Append(buffer); }
	void EndOfInput() override { endOfInput = true; }
	int Process(ICodecBuffer* output) override;

private:
	enum TRowResult { RR_Row, RR_NeedInput, RR_EndOfData };
	ZObj::CPtr<ZObj::IObject> callback;
	int width;
	bool blackOne;
	int rowBytes;
	CCodecInputQueue input;
	// Bit position inside the queue's first byte.
	int bitOffset;
	bool endOfInput;
	bool finished;
	std::vector<int> reference;
	std::vector<int> changes;
	std::vector<int> normal;
	std::vector<uint8> pending;
	size_t pendingPosition;

	TRowResult decodeRow();
	[[noreturn]] void fail(const wchar_t* text) { ReportCodecError(callback, MsgCcittCodecError(), text); }
	bool onlyPaddingLeft() const;
};

CCcittDecoder::CCcittDecoder(ZObj::IObject* _callback, const ICcittParameters& parameters)
	: callback(_callback), width(parameters.GetWidth()), blackOne(parameters.IsBlackOne()), rowBytes((width + 7) / 8),
	  bitOffset(0), endOfInput(false), finished(false), pendingPosition(0)
{
	ZOBJ_ASSERT(width >= 1);
}

// Reads bits from a snapshot of the queue; running out is reported, not raised, so that a row can be
// tried again when more input has come.
class CBitReader {
public:
	CBitReader(const uint8* _data, size_t size, int offset)
		: data(_data), limit(size * 8), position(static_cast<size_t>(offset))
	{}
	bool Bit(int& bit)
	{
		if (position >= limit) {
			return false;
		}
		bit = (data[position >> 3] >> (7 - (position & 7))) & 1;
		position++;
		return true;
	}
	size_t Position() const { return position; }

private:
	const uint8* data;
	size_t limit;
	size_t position;
};

bool CCcittDecoder::onlyPaddingLeft() const
{
	CBitReader reader(input.Data(), input.Size(), bitOffset);
	int bit = 0;
	while (reader.Bit(bit)) {
		if (bit != 0) {
			return false;
		}
	}
	return true;
}

CCcittDecoder::TRowResult CCcittDecoder::decodeRow()
{
	enum TMode { M_Pass, M_Horizontal, M_Vertical, M_EndOfLine };
	CBitReader reader(input.Data(), input.Size(), bitOffset);
	// Reads one mode code; false when the input ran out.
	auto readMode = [&](TMode& mode, int& shift) -> bool {
		int bit = 0;
		int zeros = 0;
		for (;;) {
			if (!reader.Bit(bit)) {
				return false;
			}
			if (bit == 1) {
				break;
			}
			if (++zeros > EndOfLineLength - 1) {
				fail(L"bad end-of-line code");
			}
		}
		int next = 0;
		switch (zeros) {
		case 0:
			mode = M_Vertical;
			shift = 0;
			return true;
		case 1:
		case 4:
		case 5:
			if (!reader.Bit(next)) {
				return false;
			}
			mode = M_Vertical;
			shift = (zeros == 1 ? 1 : zeros == 4 ? 2 : 3) * (next == 1 ? 1 : -1);
			return true;
		case 2:
			mode = M_Horizontal;
			return true;
		case 3:
			mode = M_Pass;
			return true;
		case 6:
			fail(L"uncompressed mode is not supported");
		case 11:
			mode = M_EndOfLine;
			return true;
		default:
			fail(L"bad mode code");
		}
	};
	// Reads a run of the colour, make-up codes included; false when the input ran out.
	auto readRun = [&](int color, int& run) -> bool {
		const CColorCodes& codes = colorCodes(color);
		run = 0;
		for (;;) {
			unsigned bits = 0;
			int value = -1;
			int length = 0;
			while (value < 0) {
				int bit = 0;
				if (!reader.Bit(bit)) {
					return false;
				}
				bits = (bits << 1) | static_cast<unsigned>(bit);
				if (++length > MaxCodeLength) {
					fail(L"bad run code");
				}
				value = codes.RunsByLength[length][bits];
			}
			run += value;
			if (run > width) {
				fail(L"run beyond the row");
			}
			if (value < RunStep) {
				return true;
			}
		}
	};

	changes.clear();
	int a0 = -1;
	int color = White;
	size_t referenceFrom = 0;
	while (a0 < width) {
		int b1 = 0;
		int b2 = 0;
		findReference(reference, referenceFrom, a0, color, width, b1, b2);
		TMode mode = M_Pass;
		int shift = 0;
		if (!readMode(mode, shift)) {
			return RR_NeedInput;
		}
		switch (mode) {
		case M_EndOfLine:
			if (a0 != -1 || !changes.empty()) {
				fail(L"end of line inside a row");
			}
			bitOffset = 0;
			return RR_EndOfData;
		case M_Pass:
			a0 = b2;
			break;
		case M_Horizontal: {
			int first = 0;
			int second = 0;
			if (!readRun(color, first) || !readRun(1 - color, second)) {
				return RR_NeedInput;
			}
			const int a1 = std::max(a0, 0) + first;
			const int a2 = a1 + second;
			if (a2 > width) {
				fail(L"run beyond the row");
			}
			changes.push_back(a1);
			changes.push_back(a2);
			a0 = a2;
			break;
		}
		case M_Vertical: {
			const int a1 = b1 + shift;
			if (a1 < std::max(a0, 0) || a1 > width) {
				fail(L"vertical code outside the row");
			}
			changes.push_back(a1);
			a0 = a1;
			color = 1 - color;
			break;
		}
		}
		if (changes.size() > static_cast<size_t>(2 * width + 4)) {
			fail(L"too many changes in a row");
		}
	}
	// Equal neighbours are empty runs and changes at the width change nothing.
	normal.clear();
	for (int change : changes) {
		if (!normal.empty() && normal.back() == change) {
			normal.pop_back();
		} else {
			normal.push_back(change);
		}
	}
	while (!normal.empty() && normal.back() >= width) {
		normal.pop_back();
	}
	reference.swap(normal);
	const size_t consumed = reader.Position();
	input.Consume(consumed >> 3);
	bitOffset = static_cast<int>(consumed & 7);
	return RR_Row;
}

int CCcittDecoder::Process(ICodecBuffer* output)
{
	ZOBJ_ASSERT(output != nullptr);
	for (;;) {
		CopyPendingOutput(pending, pendingPosition, output);
		if (!pending.empty()) {
			return S_MoreOutput;
		}
		if (finished) {
			return S_Done;
		}
		if (output->GetDataLength() == output->GetCapacity()) {
			return S_MoreOutput;
		}
		switch (decodeRow()) {
		case RR_Row:
			pending.resize(rowBytes);
			paintRow(reference, width, blackOne, pending.data(), rowBytes);
			break;
		case RR_EndOfData:
			finished = true;
			break;
		case RR_NeedInput:
			if (!endOfInput) {
				return S_NeedInput;
			}
			// Data without the end-of-block code ends at the last whole row.
			if (!onlyPaddingLeft()) {
				fail(L"the data ends inside a row");
			}
			finished = true;
			break;
		}
	}
}

const ICcittParameters& checkedParameters(ZObj::IObject* object)
{
	const ICcittParameters* parameters = dynamic_cast<const ICcittParameters*>(object);
	ZOBJ_ASSERT(parameters != nullptr);
	return *parameters;
}

class CCcittServices : public ICcittServices {
public:
	ZObj::CPtr<ISimpleCodec> CreateEncoder(ZObj::IObject* first, ZObj::IObject* second) override
	{
		return new CCcittEncoder(first, checkedParameters(second));
	}
	ZObj::CPtr<ISimpleCodec> CreateDecoder(ZObj::IObject* first, ZObj::IObject* second) override
	{
		return new CCcittDecoder(first, checkedParameters(second));
	}
};

const ZObj::CClassRegistration<CCcittServices> ccittServicesRegistration("Image.CcittServices");
const ZObj::CClassRegistration<CCcittParameters> ccittParametersRegistration("Image.CcittParameters");

} // namespace

} // namespace Image
